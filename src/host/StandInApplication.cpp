/*
 * Launch gives the director a view, then an empty scene, and only then starts the piano link; the
 * other callbacks stop and restart the frame loop.
 */
#include "host/StandInApplication.h"

#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"
#include "piano/BlePianoConnector.h"

bool StandInApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // A view already set by the host, with its frame size, is kept.
    if (director->getOpenGLView() == nullptr) director->setOpenGLView(engine::GLView::create("My Game"));
    director->runWithScene(engine::Scene::create());
    BlePianoConnector::getInstance()->autoConnect();
    return true;
}

void StandInApplication::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void StandInApplication::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }
