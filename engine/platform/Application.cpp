/*
 * Keeps a pointer to the current application object and the target platform in globals, and starts
 * the application through launch().
 */
#include "engine/platform/Application.h"

#include "engine/base/Log.h"
#include "engine/platform/GLView.h"

namespace engine {

namespace {
Application* gApplication = nullptr;
Application::Platform gPlatform = Application::Platform::LINUX;
}  // namespace

Application* Application::getInstance() { return gApplication; }

Application::Application() {
    if (gApplication) log("Application: a second application object replaces the first");
    gApplication = this;
}

Application::~Application() {
    // Clears the pointer only if it is still this object's, so destroying a replaced application
    // leaves its successor registered.
    if (gApplication == this) gApplication = nullptr;
}

void Application::initGLContextAttrs() { GLView::setGLContextAttrs(GLContextAttrs{}); }

bool Application::launch() {
    // Goes first, so the attributes are set before the launch callback runs.
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

Application::Platform Application::getTargetPlatform() { return gPlatform; }

void Application::setTargetPlatform(Platform platform) { gPlatform = platform; }

}  // namespace engine
