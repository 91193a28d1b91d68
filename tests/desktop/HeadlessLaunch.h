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

namespace desktop_test {

struct HeadlessLaunch {
    std::unique_ptr<engine::Application> app;
    std::unique_ptr<desktop::RequestedGame> game;
};

// False with the reason in `error` when the command line is refused or the
// application does not launch. The launch options stay set for the run.
bool launchHeadless(std::vector<std::string> args, const std::string& web, HeadlessLaunch& out, std::string& error);

}  // namespace desktop_test
