/*
 * Checks where log lines go and which of them get through. A line goes to the installed sink if
 * there is one, whatever the threshold, and otherwise to stderr if its level passes the threshold.
 * Sink and threshold are process-wide state, so tests that change them put the old value back at
 * the end, and LogCapture does so when its scope closes. The stderr tests redirect file descriptor
 * 2 to a temporary file while a lambda logs, then compare the text read back.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

TEST(Log, CaptureReceivesFormattedLinesAndRestoresThePreviousSink) {
    std::vector<std::string> outer;
    auto previous = engine::setLogSink([&](const std::string& l) { outer.push_back(l); });
    {
        engine::LogCapture capture;
        engine::log("filePathName:%s", "/tmp/x/test.mid");
        engine::log("%d-%d", 1, 2);
        EXPECT_TRUE(capture.contains("filePathName:/tmp/x/test.mid"));
        EXPECT_TRUE(capture.contains("1-2"));
        EXPECT_TRUE(capture.containsPart("test.mid"));
        // contains compares whole lines, so a mere beginning such as "1-" doesn't match;
        // containsPart is the one that looks inside a line.
        EXPECT_FALSE(capture.contains("1-"));
    }
    engine::log("after");
    // A single line here proves two things: the captured lines never reached the outer sink, and
    // the outer sink was back once the capture ended.
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0], "after");
    engine::setLogSink(std::move(previous));
}

TEST(Log, LongLinesAreNotCut) {
    engine::LogCapture capture;
    const std::string big(5000, 'x');
    engine::log("<%s>", big.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    // The two extra characters are the angle brackets: 5000 + 2 = 5002.
    EXPECT_EQ(capture.lines()[0].size(), big.size() + 2);
}

namespace {

// What the default sink (stderr) writes while `body` runs.
template <typename Body>
std::string stderrOf(Body body) {
    // Text still buffered from earlier must leave before the switch, or it would land in the
    // temporary file.
    std::fflush(stderr);
    FILE* file = std::tmpfile();
    const int saved = ::dup(2);
    ::dup2(::fileno(file), 2);
    body();
    // This flush must come before descriptor 2 is restored, or buffered output of the body would
    // go to the terminal and be missing from the result.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Writing through the duplicated descriptor moved the shared file offset to the end, so
    // reading has to start over.
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

}  // namespace

TEST(Log, TheTerminalShowsLinesUpToTheThresholdAndThePlainFormIsDebug) {
    const engine::LogLevel before = engine::getLogLevel();
    engine::setLogLevel(engine::LogLevel::Info);
    const std::string shown = stderrOf([] {
        engine::log("address = %d", 7);
        engine::log(engine::LogLevel::Debug, "a debug line");
        engine::log(engine::LogLevel::Info, "viduv: resources from %s", "/usr/share/viduv/assets/");
        engine::log(engine::LogLevel::Warning, "a warning");
        engine::log(engine::LogLevel::Error, "an error");
    });
    // The first two lines are missing: the form without a level counts as Debug, which lies beyond
    // the Info threshold. The sink ends each line with a newline.
    EXPECT_EQ(shown, "viduv: resources from /usr/share/viduv/assets/\na warning\nan error\n");
    EXPECT_FALSE(engine::isLogged(engine::LogLevel::Debug));

    engine::setLogLevel(engine::LogLevel::Error);
    EXPECT_EQ(stderrOf([] {
                  engine::log(engine::LogLevel::Warning, "a warning");
                  engine::log(engine::LogLevel::Error, "an error");
              }),
              "an error\n");

    engine::setLogLevel(engine::LogLevel::Debug);
    EXPECT_EQ(stderrOf([] { engine::log("x:%s; y: %f", "", 1.0); }), "x:; y: 1.000000\n");
    engine::setLogLevel(before);
}

TEST(Log, ACaptureSeesDebugLinesWhateverTheThreshold) {
    const engine::LogLevel before = engine::getLogLevel();
    engine::setLogLevel(engine::LogLevel::Error);
    {
        engine::LogCapture capture;
        // An installed sink makes isLogged true even for Debug under an Error threshold, so code
        // that asks first still produces its line for a capture.
        EXPECT_TRUE(engine::isLogged(engine::LogLevel::Debug));
        const std::string shown = stderrOf([] {
            engine::log("tempo = %d", 500000);
            engine::log(engine::LogLevel::Info, "an info line");
        });
        EXPECT_EQ(shown, "") << "an installed sink takes the place of stderr";
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"tempo = 500000", "an info line"}));
    }
    engine::setLogLevel(before);
}

TEST(Log, LevelNamesAreTheFourLowerCaseWords) {
    const struct {
        const char* name;
        std::optional<engine::LogLevel> level;
    } cases[] = {
        {"error", engine::LogLevel::Error}, {"warning", engine::LogLevel::Warning},
        {"info", engine::LogLevel::Info},   {"debug", engine::LogLevel::Debug},
        {"", std::nullopt},                 {"DEBUG", std::nullopt},
        {"warn", std::nullopt},             {"debug ", std::nullopt},
    };
    // Names match exactly, so other case, a shortened word or a trailing space gives no level. For
    // valid names the conversion is also checked in the other direction.
    for (const auto& c : cases) {
        EXPECT_EQ(engine::parseLogLevel(c.name), c.level) << "'" << c.name << "'";
        if (c.level) {
            EXPECT_STREQ(engine::logLevelName(*c.level), c.name);
        }
    }
}
