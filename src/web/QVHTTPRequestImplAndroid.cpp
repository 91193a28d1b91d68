/*
 * Passes GET, POST and cache removal to static methods of the Java host and takes the answers back
 * through two JNI entry points. A start stores the URL, looks up the host method and calls it
 * inside startOnHost, which records the id the host returns. The address token goes out with the
 * call and comes back with the reply, so QVHTTPReplyDispatch is given a token and an id, not a
 * pointer to a request that may be gone.
 */
#include "web/QVHTTPRequestImplAndroid.h"

#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/jni/JniHelper.h"
#include "host/JavaHostContract.h"
#include "web/QVHTTPReplyDispatch.h"
#include "web/QVHTTPRequest.h"

using engine::JniHelper;
using engine::JniMethodInfo;

namespace {

// Fills `info` for a later callStatic. It must not be used when this returns false, so each caller
// tests the result first.
bool findHostMethod(JniMethodInfo& info, const JavaHost::Method& method) {
    return JniHelper::findStaticMethod(info, method.className, method.name, method.signature);
}

// The fixed arguments after the tag; their meaning lies with the host.
constexpr const char* kEmptyText = "";
constexpr const char* kVersionArgument = "1.0";
constexpr const char* kKindArgument = "4";

// Building a std::string from a null pointer is undefined, so null becomes the empty string here.
std::string text(const char* s) { return s != nullptr ? s : ""; }

// Gives the text "0". The buffer has room for any 32-bit int: "-2147483648" takes 11 characters
// and the terminator.
std::string zeroArgument() {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", 0);
    return buffer;
}

}  // namespace

// The caller owns the result; the facade keeps it in a unique_ptr.
QVHTTPRequestImpl* __createQVHTTPRequest(QVHTTPRequestDelegate* delegate, const char* tag) {
    return new QVHTTPRequestImplAndroid(delegate, tag);
}

QVHTTPRequestImplAndroid::QVHTTPRequestImplAndroid(QVHTTPRequestDelegate* delegate, const char* tag)
    : QVHTTPRequestImplBase(delegate, tag) {}

void QVHTTPRequestImplAndroid::startGetRequest(const char* url) {
    engine::log("QVHTTPRequestImplAndroid::startGetRequest(const char *url)");
    // The literal false selects the bool overload, not the policy one, so this start ends up with
    // kNoCache. That overload also stores the URL.
    startGetRequest(url, false);
}

void QVHTTPRequestImplAndroid::startGetRequest(const char* url, bool useCache) {
    setUrl(url);
    engine::log("QVHTTPRequestImplAndroid::startGetRequest(const char *url, bool useCache)");
    sendGet(url, useCache ? QVRequestCache::kUseCache : QVRequestCache::kNoCache, QVRequestCache::kDefaultStorage,
            true, false);
}

void QVHTTPRequestImplAndroid::startGetRequest(const char* url, QVRequestCachePolicy cachePolicy) {
    setUrl(url);
    engine::log("QVHTTPRequestImplAndroid::startGetRequest(const char *url, QVRequestCachePolicy cachePolicy)");
    sendGet(url, cachePolicy, QVRequestCache::kDefaultStorage, false, true);
}

void QVHTTPRequestImplAndroid::startGetRequest(const char* url, QVRequestCachePolicy cachePolicy,
                                               QVRequestCacheStoragePolicy storagePolicy) {
    setUrl(url);
    sendGet(url, cachePolicy, storagePolicy, false, true);
}

void QVHTTPRequestImplAndroid::sendGet(const char* url, QVRequestCachePolicy cachePolicy,
                                       QVRequestCacheStoragePolicy storagePolicy, bool isHave, bool logAddress) {
    JniMethodInfo method;
    if (!findHostMethod(method, JavaHost::kStartGetRequest)) return;
    if (isHave) engine::log("isHave");
    if (logAddress) engine::log("address = %s", getAddressToken().c_str());
    // The host may answer before callStatic returns the id, so the call has to run inside
    // startOnHost, which holds such early replies. Capturing by reference is fine because the
    // lambda runs before startOnHost returns. The argument order must match the signature in
    // JavaHost::kStartGetRequest.
    startOnHost([&] {
        return JniHelper::callStatic<int>(method, text(url), cachePolicy, storagePolicy, std::string(getTag()),
                                          zeroArgument(), kEmptyText, kVersionArgument, kKindArgument,
                                          getRequestCacheSeconds(), getAddressToken());
    });
}

void QVHTTPRequestImplAndroid::startPostRequest(const char* url, const char* json) {
    setUrl(url);
    engine::log("startPostRequest %s %s", text(url).c_str(), text(json).c_str());
    JniMethodInfo method;
    const bool found = findHostMethod(method, JavaHost::kStartPostRequest);
    engine::log("startPostRequest  ");
    if (!found) {
        // Without a host method no reply can ever come, so the delegate hears of the failure at
        // once, before startPostRequest returns. getUrl() is used because it is never null, even
        // when `url` is.
        if (getRequestDelegate() != nullptr) getRequestDelegate()->qvRequestDidFailed(this, getUrl());
        return;
    }
    engine::log("startPostRequest  have");
    engine::log("address = %s", getAddressToken().c_str());
    // The body takes the second place here, and the policies and cache seconds of the GET call are
    // absent.
    startOnHost([&] {
        return JniHelper::callStatic<int>(method, text(url), text(json), std::string(getTag()), zeroArgument(),
                                          kEmptyText, kVersionArgument, kKindArgument, getAddressToken());
    });
}

void QVHTTPRequestImplAndroid::removeRequestCacheData(const char* url) {
    JniMethodInfo method;
    if (!findHostMethod(method, JavaHost::kRemoveDataFromCache)) return;
    JniHelper::callStatic(method, text(url));
}

extern "C" {

// The Java runtime finds this function by its exported name, which spells out package, class and
// method, so renaming either side breaks the link. The strings are copied first because the
// jstring references are only valid during this call.
JNIEXPORT void JNICALL Java_com_orbelune_jni_NativeHelper_onRequestSuccess(JNIEnv* env, jobject, jint requestId,
                                                                           jstring json, jstring url,
                                                                           jstring address, jint) {
    engine::log("Java_com_orbelune_jni_NativeHelper_onRequestSuccess");
    const std::string msgChar = JniHelper::toUtf8(env, json);
    const std::string urlChar = JniHelper::toUtf8(env, url);
    const std::string addressStr = JniHelper::toUtf8(env, address);
    engine::log("msgChar = %s", msgChar.c_str());
    engine::log("urlChar = %s", urlChar.c_str());
    engine::log("addressStr = %s", addressStr.c_str());
    engine::log("address 3");
    QVHTTPReplyDispatch::deliverSuccess(requestId, msgChar, urlChar, addressStr);
}

// Counterpart of onRequestSuccess without a body; token and id name the request in the same way.
JNIEXPORT void JNICALL Java_com_orbelune_jni_NativeHelper_onRequestFailed(JNIEnv* env, jobject, jint requestId,
                                                                          jstring url, jstring address, jint) {
    engine::log("Java_com_orbelune_jni_NativeHelper_onRequestFailed");
    const std::string urlChar = JniHelper::toUtf8(env, url);
    const std::string addressChar = JniHelper::toUtf8(env, address);
    engine::log("urlChar = %s", urlChar.c_str());
    engine::log("addressChar = %s", addressChar.c_str());
    engine::log("urlChar = %s", urlChar.c_str());
    engine::log("addressStr = %s", addressChar.c_str());
    engine::log("address 1");
    engine::log("address 2");
    QVHTTPReplyDispatch::deliverFailure(requestId, urlChar, addressChar);
}

}  // extern "C"
