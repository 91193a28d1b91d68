// Test-only natives of com.cindraval.viduv.test.ViduvTestProbe: they look into
// libviduv.so (linked, not copied: the singletons are the library's) and
// report what the system saw. Never part of libviduv.so itself.

#include <jni.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/NotificationCenter.h"
#include "engine/event/Touch.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/jni/JniHelper.h"
#include "engine/scene/Scene.h"
#include "host/AndroidLog.h"
#include "host/JavaHostContract.h"
#include "piano/BlePianoConnector.h"
#include "tests/jvm/common/probe/ProbeLines.h"

using engine::JniHelper;
using probe::take;

namespace {

// Each list is filled by callbacks and emptied by its own take native, so a test reads only what
// happened since its last read.
std::vector<std::string> gLog;
std::vector<std::string> gAndroidLog;
std::vector<std::string> gEvents;
std::vector<std::string> gInput;

// Adds nothing to Ref; it exists to give the notification centre an observer object to register.
struct Observer : engine::Ref {};

// Records piano callbacks in the list that the notification observers also use, so the order
// between the two kinds can be seen. Numbers are written in decimal: onCommand(1, 2, 3) becomes
// "onCommand 1 2 3".
class RecordingDelegate : public BlePianoConnectorDelegate {
public:
    void onConnected() override { gEvents.emplace_back("onConnected"); }
    void onDisconnected(BlePianoErrorType error) override {
        gEvents.push_back("onDisconnected " + std::to_string(static_cast<int>(error)));
    }
    void onPause() override { gEvents.emplace_back("onPause"); }
    void onResume() override { gEvents.emplace_back("onResume"); }
    void onCommand(unsigned command, unsigned value, unsigned state) override {
        gEvents.push_back("onCommand " + std::to_string(command) + " " + std::to_string(value) + " " +
                          std::to_string(state));
    }
};

RecordingDelegate gDelegate;

BlePianoConnector* connector() { return BlePianoConnector::getInstance(); }

// Only the two keys the tests tell apart get a name; the rest all read "other".
const char* keyName(engine::EventKeyboard::KeyCode code) {
    switch (code) {
        case engine::EventKeyboard::KeyCode::KEY_BACK: return "back";
        case engine::EventKeyboard::KeyCode::KEY_MENU: return "menu";
        default: return "other";
    }
}

}  // namespace

// Forms the JNI export name from the Java package, class and method, so these must change
// together.
#define PROBE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_cindraval_viduv_test_ViduvTestProbe_##name

PROBE(void, captureLogs)(JNIEnv*, jclass) {
    // The two sinks fill separate lists: engine lines are stored as they come, Android lines with
    // their tag in front, as "tag: text".
    engine::setLogSink([](const std::string& line) { gLog.push_back(line); });
    AndroidLog::setSink([](const std::string& tag, const std::string& text) { gAndroidLog.push_back(tag + ": " + text); });
}

PROBE(jobjectArray, takeLog)(JNIEnv* env, jclass) { return take(env, gLog); }
PROBE(jobjectArray, takeAndroidLog)(JNIEnv* env, jclass) { return take(env, gAndroidLog); }

PROBE(jboolean, connectorExists)(JNIEnv*, jclass) {
    // Asks existingInstance rather than connector(), so the question does not go through
    // getInstance, the accessor the other natives use.
    return BlePianoConnector::existingInstance() != nullptr ? JNI_TRUE : JNI_FALSE;
}

PROBE(void, watchPiano)(JNIEnv*, jclass) {
    BlePianoConnector::getInstance(&gDelegate);
    // Created on the first call and kept for the life of the process, so the pointer registered
    // with the notification centre stays valid.
    static Observer* observer = new Observer;
    for (const char* name : {BlePiano::kConnectNotification, BlePiano::kDisconnectNotification,
                             BlePiano::kModeNotification, BlePiano::kSelectNotification,
                             BlePiano::kBlackDownNotification, BlePiano::kWhiteDownNotification}) {
        // The lambda holds its own copy of the name, which becomes the recorded line; the object
        // sent with the notification is ignored.
        engine::NotificationCenter::getInstance()->addObserver(
            observer, name, [n = std::string(name)](engine::Ref*) { gEvents.push_back(n); });
    }
}

PROBE(jobjectArray, takeEvents)(JNIEnv* env, jclass) { return take(env, gEvents); }

PROBE(void, start)(JNIEnv*, jclass) { connector()->start(); }
PROBE(void, stop)(JNIEnv*, jclass) { connector()->stop(); }
PROBE(void, pause)(JNIEnv*, jclass) { connector()->pause(); }
PROBE(void, resume)(JNIEnv*, jclass) { connector()->resume(); }
PROBE(void, autoConnect)(JNIEnv*, jclass) { connector()->autoConnect(); }
PROBE(void, autoDisconnect)(JNIEnv*, jclass) { connector()->autoDisconnect(); }
PROBE(jboolean, isConnected)(JNIEnv*, jclass) { return connector()->isConnected() ? JNI_TRUE : JNI_FALSE; }
PROBE(jfloat, standardWaterflowLightOnTime)(JNIEnv*, jclass) { return connector()->standardWaterflowLightOnTime(); }
PROBE(jint, getTotalKeyNum)(JNIEnv*, jclass) { return connector()->getTotalKeyNum(); }
PROBE(void, writeAllLightOn)(JNIEnv*, jclass, jboolean on) { connector()->writeAllLightOn(on != JNI_FALSE); }
PROBE(void, writeLightOn)(JNIEnv*, jclass, jint key, jboolean on) {
    // The cast wraps a negative key to a large unsigned number, so -1 reaches the connector as
    // 4294967295 where unsigned has 32 bits.
    connector()->writeLightOn(static_cast<unsigned>(key), on != JNI_FALSE);
}

// Looks up each Java method that the native code expects and returns those not found as
// "class.name signature". An empty array means the contract holds.
PROBE(jobjectArray, missingContractMethods)(JNIEnv* env, jclass) {
    std::vector<std::string> missing;
    for (const JavaHost::Method& m : JavaHost::kAllMethods) {
        engine::JniMethodInfo info;
        // Static and instance methods need different JNI lookups, so isStatic has to match the
        // Java declaration as well as the name and signature.
        const bool found = m.isStatic ? JniHelper::findStaticMethod(info, m.className, m.name, m.signature)
                                      : JniHelper::findMethod(info, m.className, m.name, m.signature);
        if (!found) missing.push_back(std::string(m.className) + "." + m.name + " " + m.signature);
    }
    // The list is local, so having take empty it makes no difference here.
    return take(env, missing);
}

PROBE(jlong, totalFrames)(JNIEnv*, jclass) {
    return static_cast<jlong>(engine::Director::getInstance()->getTotalFrames());
}

PROBE(jfloatArray, frameSize)(JNIEnv* env, jclass) {
    // Java gets width, height and DPI in that order, and all three stay 0 while there is no GL
    // view.
    float values[4] = {0, 0, 0, 0};
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
        values[0] = view->getFrameSize().width;
        values[1] = view->getFrameSize().height;
        values[2] = static_cast<float>(view->getDPI());
    }
    jfloatArray array = env->NewFloatArray(3);
    env->SetFloatArrayRegion(array, 0, 3, values);
    return array;
}

PROBE(jboolean, hasRunningScene)(JNIEnv*, jclass) {
    return engine::Director::getInstance()->getRunningScene() != nullptr ? JNI_TRUE : JNI_FALSE;
}

// Attaches recording listeners to the scene running at the time of the call. With no scene it
// returns without adding any, so a test should first wait until hasRunningScene is true.
PROBE(void, recordInput)(JNIEnv*, jclass) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return;
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Captures nothing and writes to a global list, so the listeners can keep copies of it after
    // this function has returned. Coordinates are cut towards zero: a touch at 10.9, 20.2 is
    // recorded as "began 10 20".
    auto where = [](const char* phase, engine::Touch* touch) {
        const engine::Vec2 p = touch->getLocation();
        gInput.push_back(std::string(phase) + " " + std::to_string(static_cast<int>(p.x)) + " " +
                         std::to_string(static_cast<int>(p.y)));
    };
    engine::EventListenerTouchOneByOne* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [where](engine::Touch* t, engine::Event*) {
        where("began", t);
        // True accepts the touch, so that its later phases are delivered to this listener too.
        return true;
    };
    touches->onTouchMoved = [where](engine::Touch* t, engine::Event*) { where("moved", t); };
    touches->onTouchEnded = [where](engine::Touch* t, engine::Event*) { where("ended", t); };
    touches->onTouchCancelled = [where](engine::Touch* t, engine::Event*) { where("cancelled", t); };
    dispatcher->addEventListenerWithSceneGraphPriority(touches, scene);
    engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
    // Only the release is recorded, so one key press and release adds a single line.
    keys->onKeyReleased = [](engine::EventKeyboard::KeyCode code, engine::Event*) {
        gInput.push_back(std::string("released ") + keyName(code));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, scene);
}

PROBE(jobjectArray, takeInput)(JNIEnv* env, jclass) { return take(env, gInput); }
