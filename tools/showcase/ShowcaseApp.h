#pragma once
// The showcase tool's application object: it launches the way the game does
// (portrait screen model, resource search paths, 1/60 s frames) and runs the
// engine showcase scene.

#include "engine/platform/Application.h"

namespace desktop {

class ShowcaseApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// The resource folders below the package root, in search order.
void addResourceSearchPaths();

}  // namespace desktop
