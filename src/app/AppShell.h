#pragma once
// The application object: the engine calls it at launch and when the host
// application goes to the background or comes back. One per process, made by
// the library's start-up entry function (or the desktop program) and never
// freed. Launch sets up the screen model (a portrait visible area of at least
// 768 × 1024 points), the resource search paths and the list position
// setting, runs the first scene (the loading scene on Android, else the home
// scene) and lets the piano reconnect by itself. Main thread only.

#include "engine/base/Geometry.h"
#include "engine/platform/Application.h"

class AppShell : public engine::Application {
public:
    static constexpr float kDesignWidth = 768.f;
    static constexpr float kDesignHeight = 1024.f;

    AppShell() = default;
    ~AppShell() override;

    // False (with a log line) only when the first scene cannot be made.
    bool applicationDidFinishLaunching() override;
    // Stop and restart the director's frame loop; nothing else.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // 8 bits per colour and alpha, depth 24, stencil 8.
    void initGLContextAttrs() override;

    // The factor (≥ 1) by which the 768 × 1024 design grows along the longer
    // side of a frame of this shape; 1 for equal ratios.
    static float designScaleFor(const engine::Size& frameSize);
};
