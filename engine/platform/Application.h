#pragma once
// The process-wide application object. The game derives from it; the
// constructor registers the instance (one per process), and the platform
// calls it: launch() once the GL view can be made, then the background and
// foreground notices as the host application leaves and comes back.

namespace engine {

class Application {
public:
    enum class Platform { LINUX, ANDROID, WINDOWS, MAC, IOS };

    // The registered instance, or null.
    static Application* getInstance();

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The engine is ready: set up the screen model and run the first scene.
    // Returns false when the application cannot start.
    virtual bool applicationDidFinishLaunching() = 0;
    // The host application went to the background / came back.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Asked before the GL view exists; sets GLView::setGLContextAttrs. The
    // base asks for 8/8/8/8 colour bits, depth 24 and stencil 8.
    virtual void initGLContextAttrs();

    // initGLContextAttrs(), then applicationDidFinishLaunching(); its result.
    bool launch();

    // The platform the program runs on as the application sees it: LINUX by
    // default; the Android library sets ANDROID, tests may set any.
    static Platform getTargetPlatform();
    static void setTargetPlatform(Platform platform);
};

}  // namespace engine
