/*
 * Checks how the desktop page control opens a web page: a URL must first pass isOpenable, then
 * goes to an opener program or an open function, and one that neither could open goes to the
 * fallback. A shell script takes the opener's place, and the tests read back the file it writes.
 * Opener, open function and fallback are static settings that outlive a test, so they are put back
 * afterwards.
 */
#include "web/QVPageTransControlImplDesktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "web/QVPageTransControl.h"

namespace {

using namespace std::chrono_literals;

// Stands in for xdg-open: writes its argument count and arguments, one per
// line, to a file next to it.
class QVPageTransControlDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = engine::FileUtils::getInstance()->getWritablePath() + "opener/";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const std::string script = dir_ + "record-opener";
        // The script writes under a temporary name and then renames, so a polling reader never
        // finds a half-written file. The temporary stream closes at the end of this statement,
        // which matters because Linux refuses to execute a file still open for writing.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << dir_ << "opened.tmp'\n"
                              << "mv '" << dir_ << "opened.tmp' '" << dir_ << "opened'\n";
        // A file made through ofstream has no execute permission, so the opener could not be
        // started without this.
        chmod(script.c_str(), 0755);
        QVPageTransControlImplDesktop::setOpener(script);
    }
    // Restores the opener only; a test that sets the open function or the fallback has to clear
    // them itself.
    void TearDown() override { QVPageTransControlImplDesktop::setOpener("xdg-open"); }

    // What the opener was started with, once it has run ("" when it has not).
    std::string opened(std::chrono::milliseconds wait = 10s) const {
        // The opener is a process of its own and finishes at an unknown time, hence the polling.
        // If the file never appears, the stream below fails to open and the result is empty.
        const auto end = std::chrono::steady_clock::now() + wait;
        while (!std::filesystem::exists(dir_ + "opened") && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(5ms);
        }
        std::ifstream in(dir_ + "opened");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir_;
};

TEST_F(QVPageTransControlDesktopTest, AnHttpsUrlReachesTheOpenerAsItsOneArgumentUntouched) {
    // Were a shell to interpret this URL, the $(...) part would create a file named pwned in the
    // working directory, which the last check looks for.
    const std::string url = "https://web.example.test/device/piano?a=1&b=$(touch${IFS}pwned);c=`id`|'x'\"y\"";
    engine::LogCapture log;
    QVPageTransControl::sharedInstance()->transWithUrl(url);
    // The leading 1 is the argument count: the whole URL arrived as a single argument, without
    // splitting at ; or |.
    EXPECT_EQ(opened(), "1\n" + url + "\n");
    EXPECT_TRUE(log.contains("QVPageTransControlImplDesktop: opening " + url));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(QVPageTransControlDesktopTest, OtherUrlsAreRefusedAndStartNothing) {
    // Besides foreign schemes, the list has a text that a program would take for an option, http
    // and https URLs with an empty host, and a space and a line break inside an otherwise good
    // URL.
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://files.example.test/a",
        "--help",
        "http://",
        "https:///etc/passwd",
        "https://example.test/a b",
        "https://example.test/\nline",
        "mailto:someone@example.test",
    };
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(QVPageTransControlImplDesktop::isOpenable(url));
        engine::LogCapture log;
        QVPageTransControl::sharedInstance()->transWithUrl(url);
        EXPECT_TRUE(log.containsPart("QVPageTransControlImplDesktop: refused to open"));
    }
    // The scheme is matched without regard to case, and a numeric host with a port is accepted.
    EXPECT_TRUE(QVPageTransControlImplDesktop::isOpenable("HTTP://Example.Test"));
    EXPECT_TRUE(QVPageTransControlImplDesktop::isOpenable("http://127.0.0.1:8080/device/piano"));
    // One wait after the loop covers all ten refused URLs. It lasts the full 300 ms, because the
    // file is expected never to appear.
    EXPECT_EQ(opened(300ms), "");
}

TEST_F(QVPageTransControlDesktopTest, TheReservedPagesOpenNothing) {
    QVPageTransControl* control = QVPageTransControl::sharedInstance();
    EXPECT_EQ(control, QVPageTransControl::sharedInstance());
    engine::LogCapture log;
    control->transToThirdLink("https://example.test/third");
    control->transToQVHomePage();
    control->transToQVMusicPage();
    control->transToQVCoinPurchasePage();
    control->transToQVPersonalCenter(1);
    EXPECT_EQ(control->transToQVLoginPage(), 0);
    // A refused URL leaves a log line, but these calls must not even do that.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(opened(300ms), "");
}

TEST_F(QVPageTransControlDesktopTest, AMissingOpenerIsLoggedAndAnEmptyOneOpensNothing) {
    QVPageTransControlImplDesktop::setOpener(dir_ + "no-such-opener");
    {
        // The block ends this capture before the next one starts, so the two messages are checked
        // apart.
        engine::LogCapture log;
        QVPageTransControl::sharedInstance()->transWithUrl("https://example.test/");
        EXPECT_TRUE(log.containsPart("cannot start " + dir_ + "no-such-opener"));
    }
    QVPageTransControlImplDesktop::setOpener("");
    engine::LogCapture log;
    QVPageTransControl::sharedInstance()->transWithUrl("https://example.test/");
    EXPECT_TRUE(log.containsPart("no opener"));
}

TEST_F(QVPageTransControlDesktopTest, APageNoOpenerTakesGoesToTheFallbackAndARefusedOneNowhere) {
    std::vector<std::string> tried, unopened;
    // The lambda refers to a local vector, so it must be removed before the test returns.
    QVPageTransControlImplDesktop::setFallback([&unopened](const std::string& url) { unopened.push_back(url); });
    QVPageTransControl* control = QVPageTransControl::sharedInstance();

    // The program opener, missing: the fallback shows the page.
    QVPageTransControlImplDesktop::setOpener(dir_ + "no-such-opener");
    control->transWithUrl("https://example.test/a");
    EXPECT_EQ(unopened, (std::vector<std::string>{"https://example.test/a"}));

    // An open function in its place: it decides.
    bool works = false;
    // `works` is captured by reference and read at call time: false for /b, which then goes to the
    // fallback, and true for /c, which does not.
    QVPageTransControlImplDesktop::setOpenFunction([&](const std::string& url) {
        tried.push_back(url);
        return works;
    });
    control->transWithUrl("http://example.test/b");
    works = true;
    control->transWithUrl("http://example.test/c");
    control->transWithUrl("file:///etc/passwd");  // refused before any opener
    EXPECT_EQ(tried, (std::vector<std::string>{"http://example.test/b", "http://example.test/c"}));
    EXPECT_EQ(unopened, (std::vector<std::string>{"https://example.test/a", "http://example.test/b"}));

    // Both functions refer to locals of this test and would dangle in later ones. The checks above
    // are EXPECTs, which do not leave the function on failure, so these lines are still reached.
    QVPageTransControlImplDesktop::setOpenFunction(nullptr);
    QVPageTransControlImplDesktop::setFallback(nullptr);
}

}  // namespace
