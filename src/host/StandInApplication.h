#pragma once
// The application object of libviduv.so until the game's AppShell is built:
// at launch it runs an empty scene and asks the piano connector to connect
// automatically, which is enough for a Java host to drive the piano link and
// the engine's frames. Going to the background stops the frame loop, coming
// back starts it.

#include "engine/platform/Application.h"

class StandInApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
