#pragma once
// The request service on Android: requests go to the host's static methods
// startGetRequest, startPostRequest and removeDataFromCache (named with their
// class and signatures in host/JavaHostContract.h), which answer later through
// the two JNI entry points below, on the engine thread. Part of the JNI
// library only.

#include <jni.h>

#include "web/QVHTTPRequestImplBase.h"

class QVHTTPRequestImplAndroid : public QVHTTPRequestImplBase {
public:
    QVHTTPRequestImplAndroid(QVHTTPRequestDelegate* delegate, const char* tag);

    using QVHTTPRequestImplBase::startGetRequest;
    void startGetRequest(const char* url) override;
    void startGetRequest(const char* url, bool useCache) override;
    void startGetRequest(const char* url, QVRequestCachePolicy cachePolicy) override;
    void startGetRequest(const char* url, QVRequestCachePolicy cachePolicy,
                         QVRequestCacheStoragePolicy storagePolicy) override;
    void startPostRequest(const char* url, const char* json) override;
    void removeRequestCacheData(const char* url) override;

private:
    // Sends a GET through the host. `isHave` logs "isHave" once the host
    // method is found; `logAddress` logs the address token.
    void sendGet(const char* url, QVRequestCachePolicy cachePolicy, QVRequestCacheStoragePolicy storagePolicy,
                 bool isHave, bool logAddress);
};

// The host's replies. Argument 2 (object or class) and the last value are
// ignored.
extern "C" {
JNIEXPORT void JNICALL Java_com_orbelune_jni_NativeHelper_onRequestSuccess(JNIEnv* env, jobject thiz,
                                                                           jint requestId, jstring json,
                                                                           jstring url, jstring address,
                                                                           jint ignored);
JNIEXPORT void JNICALL Java_com_orbelune_jni_NativeHelper_onRequestFailed(JNIEnv* env, jobject thiz,
                                                                          jint requestId, jstring url,
                                                                          jstring address, jint ignored);
}
