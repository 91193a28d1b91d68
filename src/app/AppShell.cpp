/*
 * Brings the application up in a fixed order: view and design size, search paths, settings, first
 * scene, then the piano connection. The scenes are made after the earlier steps because they rely
 * on the window size and on resources found by bare file name. Later background and foreground
 * calls only pause and resume the director.
 */
#include "app/AppShell.h"

#include "app/LoadingScene.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "home/HelloWorld.h"
#include "piano/BlePianoConnector.h"

using namespace engine;

namespace {

const char* const kSearchPaths[] = {"res/GameScene/character", "res/GameScene/result", "res/GameScene/ui",
                                    "res/MainScene", "res/MainScene/help", "Audio", "fonts", "Midi"};

}  // namespace

AppShell::~AppShell() = default;

void AppShell::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    GLView::setGLContextAttrs(attrs);
}

// Divides the larger of the two frame-to-design ratios by the smaller. A 1080 × 1920 frame gives
// 1.40625 and 1.875, so 1.333. Both sides of the frame must be above 0.
float AppShell::designScaleFor(const Size& frameSize) {
    const float sx = frameSize.width / kDesignWidth;
    const float sy = frameSize.height / kDesignHeight;
    return sx > sy ? sx / sy : sy / sx;
}

bool AppShell::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    // A view the host has already set is kept; one is created only when there is none.
    if (view == nullptr) {
        view = GLView::create("My Game");
        director->setOpenGLView(view);
    }

    const Size frame = view->getFrameSize();
    const float sy = frame.height / kDesignHeight;
    const float scale = designScaleFor(frame);
    engine::log("x:; y: %f; scale: %f", static_cast<double>(sy), static_cast<double>(scale));
    // Both sides grow by the same factor, so the design keeps its 3:4 shape and NO_BORDER crops
    // the excess. At 1080 × 1920 the design is 1024 × 1365, of which 768 × 1365 stays visible.
    view->setDesignResolutionSize(kDesignWidth * scale, kDesignHeight * scale, ResolutionPolicy::NO_BORDER);

    FileUtils* files = FileUtils::getInstance();
    for (const char* path : kSearchPaths) files->addSearchPath(path);

    SettingsStore* settings = SettingsStore::getInstance();
    // Written at every launch, so a value left by an earlier run is replaced before the home scene
    // is made.
    settings->setFloat(HelloWorld::kTableOffsetKey, 1.0f);
    settings->flush();

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);

    Scene* first = getTargetPlatform() == Platform::ANDROID ? LoadingScene::scene() : HelloWorld::createScene();
    // Returning here leaves no scene running and skips the piano connection.
    if (first == nullptr) {
        engine::log("AppShell: the first scene cannot be made (is the application package complete?)");
        return false;
    }
    director->runWithScene(first);

    BlePianoConnector::getInstance()->autoConnect();
    return true;
}

void AppShell::applicationDidEnterBackground() { Director::getInstance()->stopAnimation(); }

void AppShell::applicationWillEnterForeground() { Director::getInstance()->startAnimation(); }
