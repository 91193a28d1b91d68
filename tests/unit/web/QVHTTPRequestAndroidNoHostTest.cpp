// The Android request service and page opener in a JVM without the host's
// classes: nothing is sent, and only a POST reports its failure.
#include "web/QVHTTPRequestImplAndroid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AndroidTestJvm.h"
#include "RequestTestSupport.h"
#include "engine/base/Log.h"
#include "web/QVHTTPRequest.h"
#include "web/QVPageTransControl.h"

namespace {

// If no JVM can be made, SetUp skips the test body, but TearDown still runs and therefore checks
// env before using it.
class QVHTTPRequestAndroidNoHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = webtest::androidTestEnv();
        if (env == nullptr) GTEST_SKIP() << "no JVM could be created";
    }
    void TearDown() override {
        if (env != nullptr) {
            // A failed class lookup raises a Java exception, so this shows that the code under
            // test cleared it.
            EXPECT_FALSE(env->ExceptionCheck());
        }
    }
    JNIEnv* env = nullptr;
    webtest::RecordingDelegate delegate;
};

// The bool and the int variant both stop before the lines that a found host would bring. The URL
// is still stored, and the id stays 0, the value that no reply can match.
TEST_F(QVHTTPRequestAndroidNoHostTest, AGetSendsNothingAndReportsNothing) {
    QVHTTPRequest request(&delegate, "loadStatus");
    engine::LogCapture log;
    request.startGetRequest("http://api.test/sys/config", true);
    request.startGetRequest("http://api.test/sys/config", 8);
    EXPECT_FALSE(log.contains("isHave"));
    EXPECT_FALSE(log.containsPart("address = "));
    EXPECT_STREQ(request.getUrl(), "http://api.test/sys/config");
    EXPECT_EQ(static_cast<QVHTTPRequestImplBase*>(request.getImpl())->getRequestId(), 0);
    EXPECT_TRUE(delegate.calls.empty());
    request.removeRequestCacheData("http://api.test/sys/config");
}

TEST_F(QVHTTPRequestAndroidNoHostTest, APostReportsTheMissingHostToItsDelegate) {
    QVHTTPRequest request(&delegate, "post");
    engine::LogCapture log;
    request.startPostRequest("http://api.test/post", "{}");
    // The log ends before the "have" line, which is written only when the host method is found.
    const std::vector<std::string> expected = {"startPostRequest http://api.test/post {}", "startPostRequest  "};
    EXPECT_EQ(log.lines(), expected);
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_FALSE(delegate.calls[0].finished);
    EXPECT_EQ(delegate.calls[0].request, request.getImpl());
    EXPECT_EQ(delegate.calls[0].url, "http://api.test/post");

    // Without a delegate the second failure has nobody to go to, so the count stays at 1.
    request.setRequestDelegate(nullptr);
    request.startPostRequest("http://api.test/post", "{}");
    EXPECT_EQ(delegate.calls.size(), 1u);
}

TEST_F(QVHTTPRequestAndroidNoHostTest, OpeningAPageDoesNothing) {
    engine::LogCapture log;
    QVPageTransControl::sharedInstance()->transWithUrl("http://site.test/device/piano");
    // Checked here as well as in TearDown, so a pending exception is pinned to the page call.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
