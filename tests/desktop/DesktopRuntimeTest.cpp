// How long a headless run lasts and whether its frames are paced in real
// time, from its command line: nothing may spin at full CPU without end, and
// runs that tests and benchmarks time (frame counts, autoplayed games) go as
// fast as the machine goes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/DesktopRuntime.h"
#include "desktop/LaunchOptions.h"

namespace {

TEST(HeadlessRun, FramesArePacedOnlyWhenNothingEndsTheRunOrIsTimed) {
    struct Case {
        std::vector<std::string> args;
        std::optional<long> limit;
        bool paced;
        bool showcase = false;  // as tools/showcase runs it
    };
    const Case cases[] = {
        {{"--headless"}, std::nullopt, true},                                   // the home scene waits for input
        {{"--headless", "--song", "1"}, std::nullopt, true},                    // a classic game nobody plays
        {{"--headless", "--song", "1", "--mode", "speed"}, std::nullopt, true}, // ends when a row passes the line
        {{"--headless", "--song", "1", "--autoplay"}, std::nullopt, false},
        {{"--headless", "--song", "3", "--mode", "speed", "--autoplay"}, std::nullopt, true},  // a demo without end
        {{"--headless", "--song", "3", "--mode", "speed", "--autoplay", "--frames", "900"}, 900, false},
        {{"--headless", "--frames", "5"}, 5, false},
        {{"--headless", "--song", "1", "--frames", "600"}, 600, false},
        {{"--headless"}, 30, false, true},
        {{"--song", "1"}, 30, false, true},
        {{"--screenshot", "shot.png"}, 30, false},  // run headless when there is no display
        {{"--screenshot", "shot.png", "--frames", "2"}, 2, false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line + (c.showcase ? "(showcase)" : ""));
        desktop::ParseResult parsed = desktop::parseLaunchOptions(c.args);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        parsed.options.showcase = c.showcase;
        EXPECT_EQ(desktop::headlessFrameLimit(parsed.options), c.limit);
        EXPECT_EQ(desktop::pacesHeadlessFrames(parsed.options), c.paced);
    }
}

}  // namespace
