/*
 * Prepares the director at launch, then builds the showcase scene and runs it; background and
 * foreground calls stop and restart the animation. The view and its design resolution come before
 * the scene, which is laid out from the visible area, and so do the search paths, since its
 * pictures are named without folders.
 */
#include "tools/showcase/ShowcaseApp.h"

#include "tools/showcase/PortraitScreenModel.h"
#include "tools/showcase/ShowcaseScene.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"

namespace desktop {

void addResourceSearchPaths() {
    static const char* const kFolders[] = {"res/GameScene/character", "res/GameScene/result", "res/GameScene/ui",
                                           "res/MainScene", "res/MainScene/help", "Audio", "fonts", "Midi"};
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const char* folder : kFolders) files->addSearchPath(folder);
}

bool ShowcaseApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // A view that is already set is kept and only gets the new design resolution.
    if (!director->getOpenGLView()) director->setOpenGLView(engine::GLView::create("viduv"));
    applyPortraitScreenModel(director->getOpenGLView());
    addResourceSearchPaths();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);

    engine::Scene* scene = createShowcaseScene();
    // Null means a required node could not be built, so no scene is run.
    if (!scene) return false;
    director->runWithScene(scene);
    return true;
}

void ShowcaseApp::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void ShowcaseApp::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

}  // namespace desktop
