#pragma once
// The program's start-up in this process, headless: the command line parsed
// and checked as the program does, the application object made and launched,
// and the game asked for ready to start after the first frame. The web
// service and site are at `web` (a closed port in the tests).

#include <memory>
#include <string>
#include <vector>

#include "desktop/SystemLink.h"
#include "engine/platform/Application.h"
#include "support/ClosedPort.h"

namespace desktop_test {

struct HeadlessLaunch {
    std::unique_ptr<engine::Application> app;
    std::unique_ptr<desktop::RequestedGame> game;
};

// False with the reason in `error` when the command line is refused or the
// application does not launch. The launch options stay set for the run.
bool launchHeadless(std::vector<std::string> args, const std::string& web, HeadlessLaunch& out, std::string& error);

// A fixture's launched program: its web addresses at a closed port, the
// application and the game it was asked for.
class HeadlessProgram {
public:
    // A fixture's set-up: the package, a fresh director with a 768 x 1024
    // view, no sound device. tearDown() ends the game and clears all of it.
    void setUp();
    void tearDown();
    // False with the reason in `error`, as launchHeadless.
    bool launch(std::vector<std::string> args, std::string& error);
    // The application and its game are gone.
    void reset() { launched_ = HeadlessLaunch{}; }
    // Valid after a launch that succeeded.
    desktop::RequestedGame& game() { return *launched_.game; }

private:
    testsupport::ClosedPort web_;
    HeadlessLaunch launched_;
};

}  // namespace desktop_test
