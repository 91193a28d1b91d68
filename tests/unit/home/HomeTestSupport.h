#pragma once
// A headless home scene for tests, on the game tests' fixture (real package,
// recording audio, headless piano, fresh settings), with the web service
// pointed at a local HTTP server that answers nothing but what a test routes
// (404 otherwise), an empty reply cache, and the page opener switched off.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "home/HelloWorld.h"
#include "home/HomeHost.h"
#include "support/LocalHttpServer.h"

namespace engine {
class Node;
class TableViewCell;
}  // namespace engine

namespace hometest {

// The home host's calls, one line each: "title|details|link|bvrs|required".
class RecordingHomeHost : public HomeHost {
public:
    std::vector<std::string> calls;
    void showUpdateAppTips(const std::string& title, const std::string& details, const std::string& link,
                           const std::string& bvrs, const std::string& required) override {
        calls.push_back(title + "|" + details + "|" + link + "|" + bvrs + "|" + required);
    }
};

class HomeTest : public gametest::GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the home scene, runs it and enters it (one frame of 0 s).
    HelloWorld* startHome();
    // A new home scene in place of the running one, entered (as at the start
    // of a later run, or a home scene made again).
    HelloWorld* replaceHome();
    // The home layer startHome made (alive while its scene is on the stack).
    HelloWorld* home() const { return homeLayer; }

    // A tap on the middle of a node (any anchor), in world coordinates.
    void tapNode(const engine::Node* node);
    // A tap on a row of the list that is in view.
    void tapRow(int row);
    // A drag of the list by `dy` points (up > 0), in small steps.
    void dragList(float dy);
    // Runs frames until the main-thread queue has delivered every transfer.
    bool settleRequests();
    // Routes `path` (any query) to a 200 JSON reply with this body.
    void routeJson(const std::string& path, const std::string& body,
                   std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    std::unique_ptr<testsupport::LocalHttpServer> server;
    HelloWorld* homeLayer = nullptr;
};

}  // namespace hometest
