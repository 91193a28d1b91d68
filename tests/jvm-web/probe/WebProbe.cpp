// Test-only natives of com.cindraval.viduv.webtest.WebProbe: requests with a
// recording delegate, and a look at the scenes, sounds and log of the system
// inside libviduv.so (linked, not copied). Never part of libviduv.so.

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/LoadingScene.h"
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "engine/platform/jni/JniHelper.h"
#include "engine/scene/Scene.h"
#include "home/HelloWorld.h"
#include "home/HomeHost.h"
#include "tests/jvm/common/probe/ProbeLines.h"
#include "web/QVHTTPRequest.h"
#include "web/QVHTTPRequestImplBase.h"
#include "web/QVJsonReply.h"
#include "web/QVPageTransControl.h"

using engine::JniHelper;
using probe::take;
using probe::toJava;

namespace {

// Both lists grow until their take native copies them to Java and empties them, so each take
// returns only what came in since the last one.
std::vector<std::string> gLog;
std::vector<std::string> gCalls;

// Writes one line per callback, in the order they arrive: the outcome, the tag, the url and, on
// success, the reply as compact JSON. A failed request tagged "ads" gives "failed ads " followed
// by its url.
class RecordingDelegate : public QVHTTPRequestDelegate {
public:
    void qvRequestDidFinished(QVHTTPRequestImpl* request, rapidjson::Document& json, const char* url) override {
        gCalls.push_back(std::string("finished ") + request->getTag() + " " + url + " " + QVJsonReply::compact(json));
    }
    void qvRequestDidFailed(QVHTTPRequestImpl* request, const char* url) override {
        gCalls.push_back(std::string("failed ") + request->getTag() + " " + url);
    }
};

// One delegate with static lifetime serves the requests made here, so it outlives them, and the
// tag in each line tells which request it belongs to.
RecordingDelegate gDelegate;

// Undoes the cast in newRequest. The number is the object's address, so Java must hand it back
// unchanged and must not use it after deleteRequest.
QVHTTPRequest* requestOf(jlong handle) { return reinterpret_cast<QVHTTPRequest*>(static_cast<std::intptr_t>(handle)); }

std::string text(JNIEnv* env, jstring s) { return JniHelper::toUtf8(env, s); }

}  // namespace

// Builds the exported name by which the JVM finds a native method, so renaming the Java class or
// its package means changing this prefix too. The jclass parameter that follows JNIEnv marks the
// natives as static methods.
#define PROBE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_cindraval_viduv_webtest_WebProbe_##name

PROBE(void, captureLog)(JNIEnv*, jclass) {
    engine::setLogSink([](const std::string& line) { gLog.push_back(line); });
}
PROBE(jobjectArray, takeLog)(JNIEnv* env, jclass) { return take(env, gLog); }

PROBE(jstring, runningLayer)(JNIEnv* env, jclass) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // "none" means no scene is running and "other" that no direct child is one of the two known
    // layers. Deeper nodes are not searched, and with several matches the last child decides.
    std::string name = scene == nullptr ? "none" : "other";
    if (scene != nullptr) {
        for (engine::Node* child : scene->getChildren()) {
            if (dynamic_cast<LoadingScene*>(child) != nullptr) name = "LoadingScene";
            if (dynamic_cast<HelloWorld*>(child) != nullptr) name = "HelloWorld";
        }
    }
    return JniHelper::newString(env, name);
}

PROBE(jobjectArray, preloadedEffects)(JNIEnv* env, jclass) {
    // The cast gives null when another backend is installed; the placeholder line then keeps that
    // case apart from a recording backend that has preloaded nothing.
    auto* recording = dynamic_cast<engine::RecordingAudioBackend*>(engine::AudioEngine::getInstance()->getBackend());
    return toJava(env, recording != nullptr ? recording->preloaded() : std::vector<std::string>{"<no recording>"});
}

PROBE(jboolean, directorEnded)(JNIEnv*, jclass) {
    return engine::Director::getInstance()->isEnded() ? JNI_TRUE : JNI_FALSE;
}

// The caller owns the request until deleteRequest. The tag's characters live only until the
// constructor returns.
PROBE(jlong, newRequest)(JNIEnv* env, jclass, jstring tag) {
    auto* request = new QVHTTPRequest(&gDelegate, text(env, tag).c_str());
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(request));
}

PROBE(void, startGet)(JNIEnv* env, jclass, jlong handle, jint variant, jstring url, jint policy, jint storage) {
    QVHTTPRequest* request = requestOf(handle);
    const std::string u = text(env, url);
    // The variant picks the form of the call: url alone, url with true, url with false, url with
    // policy, and for other numbers url with policy and storage. So `policy` is ignored below 3
    // and `storage` in 0 to 3; variant 3 with policy 2 and storage 5 passes only the 2.
    switch (variant) {
        case 0: request->startGetRequest(u.c_str()); break;
        case 1: request->startGetRequest(u.c_str(), true); break;
        case 2: request->startGetRequest(u.c_str(), false); break;
        case 3: request->startGetRequest(u.c_str(), static_cast<int>(policy)); break;
        default: request->startGetRequest(u.c_str(), policy, storage); break;
    }
}

PROBE(void, startPost)(JNIEnv* env, jclass, jlong handle, jstring url, jstring json) {
    requestOf(handle)->startPostRequest(text(env, url).c_str(), text(env, json).c_str());
}

PROBE(void, setCacheSeconds)(JNIEnv*, jclass, jlong handle, jfloat seconds) {
    requestOf(handle)->setRequestCacheSeconds(seconds);
}

PROBE(void, removeCache)(JNIEnv* env, jclass, jlong handle, jstring url) {
    requestOf(handle)->removeRequestCacheData(text(env, url).c_str());
}

PROBE(void, setDelegate)(JNIEnv*, jclass, jlong handle, jboolean attached) {
    // False sets a null delegate, and true puts the shared recorder back.
    requestOf(handle)->setRequestDelegate(attached != JNI_FALSE ? &gDelegate : nullptr);
}

PROBE(void, deleteRequest)(JNIEnv*, jclass, jlong handle) { delete requestOf(handle); }

PROBE(jstring, token)(JNIEnv* env, jclass, jlong handle) {
    // This cast is not checked at run time, so it holds only while the implementation object
    // really derives from QVHTTPRequestImplBase; requestId relies on the same.
    auto* impl = static_cast<QVHTTPRequestImplBase*>(requestOf(handle)->getImpl());
    return JniHelper::newString(env, impl->getAddressToken());
}

PROBE(jint, requestId)(JNIEnv*, jclass, jlong handle) {
    return static_cast<QVHTTPRequestImplBase*>(requestOf(handle)->getImpl())->getRequestId();
}

PROBE(jobjectArray, takeCalls)(JNIEnv* env, jclass) { return take(env, gCalls); }

PROBE(void, openPage)(JNIEnv* env, jclass, jstring url) {
    QVPageTransControl::sharedInstance()->transWithUrl(text(env, url));
}

PROBE(void, offerUpdate)(JNIEnv* env, jclass, jstring title, jstring details, jstring link, jstring bvrs,
                         jstring required) {
    HomeHost::getInstance()->showUpdateAppTips(text(env, title), text(env, details), text(env, link), text(env, bvrs),
                                               text(env, required));
}
