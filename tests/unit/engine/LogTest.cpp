#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>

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
        EXPECT_FALSE(capture.contains("1-"));
    }
    engine::log("after");
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0], "after");
    engine::setLogSink(std::move(previous));
}

TEST(Log, LongLinesAreNotCut) {
    engine::LogCapture capture;
    const std::string big(5000, 'x');
    engine::log("<%s>", big.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].size(), big.size() + 2);
}
