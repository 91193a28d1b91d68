// Our stand-in for the engine's Android glue: the static natives of
// com.cindraval.viduv.ViduvEngine, through which a Java host starts the
// system, steps its frames, pauses and resumes it with its activity and
// hands it touches and keys. All on the thread
// that called nativeInit (the engine's main thread).

#include <jni.h>

#include <cmath>
#include <string>

#include "engine/event/EventKeyboard.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/jni/JniHelper.h"
#include "engine/render/NullRenderer.h"
#include "host/AppEntry.h"

using engine::JniHelper;

namespace {

bool gLaunched = false;

engine::NullRenderer& renderer() {
    static engine::NullRenderer instance;
    return instance;
}

// Android key codes the system reacts to.
constexpr jint kAndroidKeyBack = 4;
constexpr jint kAndroidKeyMenu = 82;

}  // namespace

extern "C" {

// The first call starts the system: resource and writable directories, the
// start-up entry function, a GL view of the frame size, and the launch. Later
// calls (a new surface) only change the frame size.
JNIEXPORT void JNICALL Java_com_cindraval_viduv_ViduvEngine_nativeInit(JNIEnv* env, jclass, jint width, jint height,
                                                                       jfloat dpi, jstring resourceRoot,
                                                                       jstring writableDir) {
    engine::Director* director = engine::Director::getInstance();
    if (gLaunched) {
        if (engine::GLView* view = director->getOpenGLView()) {
            view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        }
        return;
    }
    gLaunched = true;
    engine::Application::setTargetPlatform(engine::Application::Platform::ANDROID);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string root = JniHelper::toUtf8(env, resourceRoot);
    const std::string writable = JniHelper::toUtf8(env, writableDir);
    if (!root.empty()) files->setResourceRoot(root);
    if (!writable.empty()) files->setWritablePath(writable);

    viduv_app_init(env);
    engine::Application* app = engine::Application::getInstance();
    if (app != nullptr) app->initGLContextAttrs();

    engine::GLView* view = engine::GLView::createWithFrameSize(
        "viduv", engine::Size(static_cast<float>(width), static_cast<float>(height)));
    if (std::isfinite(dpi) && dpi >= 1.f && dpi <= 10000.f) view->setDPI(static_cast<int>(dpi + 0.5f));
    director->setOpenGLView(view);
    director->setRenderer(&renderer());
    if (app != nullptr) app->applicationDidFinishLaunching();
}

// One frame. True while the director runs (a paused one included), false
// before the launch and once the director has ended (the home scene's back
// key), so that the host can finish its activity.
JNIEXPORT jboolean JNICALL Java_com_cindraval_viduv_ViduvEngine_nativeStep(JNIEnv*, jclass, jdouble dt) {
    if (!gLaunched) return JNI_FALSE;
    engine::Director* director = engine::Director::getInstance();
    director->mainLoop(dt);
    return director->isEnded() ? JNI_FALSE : JNI_TRUE;
}

// The activity's pause and resume: the application's background and
// foreground callbacks (nothing before the launch).
JNIEXPORT void JNICALL Java_com_cindraval_viduv_ViduvEngine_nativePause(JNIEnv*, jclass) {
    engine::Application* app = gLaunched ? engine::Application::getInstance() : nullptr;
    if (app != nullptr) app->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL Java_com_cindraval_viduv_ViduvEngine_nativeResume(JNIEnv*, jclass) {
    engine::Application* app = gLaunched ? engine::Application::getInstance() : nullptr;
    if (app != nullptr) app->applicationWillEnterForeground();
}

// phase: 0 began, 1 moved, 2 ended, 3 cancelled; window pixels, origin top-left.
JNIEXPORT void JNICALL Java_com_cindraval_viduv_ViduvEngine_nativeTouch(JNIEnv*, jclass, jint phase, jfloat x,
                                                                        jfloat y) {
    engine::GLView* view = gLaunched ? engine::Director::getInstance()->getOpenGLView() : nullptr;
    if (view == nullptr) return;
    switch (phase) {
        case 0: view->handleTouchesBegin(0, x, y); break;
        case 1: view->handleTouchesMove(0, x, y); break;
        case 2: view->handleTouchesEnd(0, x, y); break;
        case 3: view->handleTouchesCancel(0, x, y); break;
        default: break;
    }
}

// A key released, by Android key code; keys the system does not use are ignored.
JNIEXPORT void JNICALL Java_com_cindraval_viduv_ViduvEngine_nativeKey(JNIEnv*, jclass, jint keyCode) {
    engine::GLView* view = gLaunched ? engine::Director::getInstance()->getOpenGLView() : nullptr;
    if (view == nullptr) return;
    if (keyCode == kAndroidKeyBack) view->handleKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
    else if (keyCode == kAndroidKeyMenu) view->handleKeyReleased(engine::EventKeyboard::KeyCode::KEY_MENU);
}

}  // extern "C"
