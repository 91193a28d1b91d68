/*
 * Checks the rule for base URLs and the order in which their sources count: built-in defaults,
 * then the configuration file, then command line values. checkBaseUrl returns either the URL
 * without trailing slashes or the reason for refusing it, and a refused value leaves the address
 * already in force. The settings are static, so the fixture resets them before and after each
 * test.
 */
#include "web/WebServiceSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/platform/FileUtils.h"

namespace {

class WebServiceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { WebServiceSettings::reset(); }
    void TearDown() override { WebServiceSettings::reset(); }

    // Every call writes the same file, so a later text replaces an earlier one under an unchanged
    // path. The temporary stream is closed when its statement ends, so the text is on disk before
    // the path is returned.
    std::string writeConfig(const std::string& text) {
        const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "viduv.conf";
        std::ofstream(path) << text;
        return path;
    }
};

// The built-in addresses come from the build's configuration and must pass
// the same rule as any other (a local server unless the build says otherwise).
TEST_F(WebServiceSettingsTest, DefaultsAreTheBuiltInAddresses) {
    EXPECT_EQ(WebServiceSettings::apiBaseUrl(), WebServiceSettings::kDefaultApiBaseUrl);
    EXPECT_EQ(WebServiceSettings::siteBaseUrl(), WebServiceSettings::kDefaultSiteBaseUrl);
    for (const char* url : {WebServiceSettings::kDefaultApiBaseUrl, WebServiceSettings::kDefaultSiteBaseUrl}) {
        const WebServiceSettings::BaseUrlCheck check = WebServiceSettings::checkBaseUrl(url);
        EXPECT_TRUE(check.ok()) << url << ": " << check.problem;
        // Getting the URL back unchanged shows that the check had nothing to strip from it.
        EXPECT_EQ(check.url, url) << "no trailing slash";
    }
}

TEST_F(WebServiceSettingsTest, BaseUrlsMustBeHttpOrHttpsWithAHost) {
    struct Case {
        const char* given;
        const char* stored;   // null: refused
        const char* problem;  // refused: part of the reason
    };
    // Accepted URLs lose all their trailing slashes, three in one row, but keep their letter case,
    // port and path prefix. Ports 0 and 65536 lie just outside the valid range of 1 to 65535, and
    // a colon with no number after it is refused as well.
    const Case cases[] = {
        {"https://api.example.test", "https://api.example.test", nullptr},
        {"http://10.0.0.2:9000/", "http://10.0.0.2:9000", nullptr},
        {"HTTPS://Web.Example.Test///", "HTTPS://Web.Example.Test", nullptr},
        {"https://host.test/prefix/", "https://host.test/prefix", nullptr},
        {"http://[::1]:8080", "http://[::1]:8080", nullptr},
        {"ftp://files.example.test", nullptr, "http:// or https://"},
        {"file:///etc/passwd", nullptr, "http:// or https://"},
        {"", nullptr, "http:// or https://"},
        {"https://", nullptr, "no host"},
        {"https:///path", nullptr, "no host"},
        {"http://:8080", nullptr, "no host"},
        {"http://host.test/?q=1", nullptr, "query or fragment"},
        {"http://host.test#top", nullptr, "query or fragment"},
        {"http://host.test/a b", nullptr, "spaces or control characters"},
        {"http://host.test\n", nullptr, "spaces or control characters"},
        {"http://host.test\x7f", nullptr, "spaces or control characters"},
        {"http://host.test:0", nullptr, "bad port"},
        {"http://host.test:65536", nullptr, "bad port"},
        {"http://host.test:", nullptr, "bad port"},
        {"http://user@host.test", nullptr, "bad host"},
        {"http://[::1", nullptr, "bad host"},
        {"http://[host]", nullptr, "bad host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const WebServiceSettings::BaseUrlCheck check = WebServiceSettings::checkBaseUrl(c.given);
        EXPECT_EQ(check.ok(), c.stored != nullptr);
        EXPECT_EQ(check.url, c.stored != nullptr ? c.stored : "");
        if (c.problem != nullptr) {
            // Only part of the reason is compared, so the full wording may change as long as it
            // still names the cause.
            EXPECT_NE(check.problem.find(c.problem), std::string::npos) << check.problem;
        }

        // Without the reset, a refused URL would leave the address accepted in an earlier row, and
        // the comparison with the default below would fail.
        WebServiceSettings::reset();
        EXPECT_EQ(WebServiceSettings::setApiBaseUrl(c.given), c.stored != nullptr);
        EXPECT_EQ(WebServiceSettings::apiBaseUrl(), c.stored != nullptr ? c.stored : "http://127.0.0.1:8080");
    }
}

TEST_F(WebServiceSettingsTest, TheConfigurationFileSetsBothAndSkipsWhatItCannotUse) {
    // The text mixes a comment, an empty line, padding around key and value, a CRLF line end, an
    // unknown key and a line without an equals sign. Both addresses must still be read, and the
    // lines that cannot be used do not make loadFile fail.
    const std::string path = writeConfig(
        "# viduv desktop settings\n"
        "\n"
        "  api_base =  https://api.example.test/  \n"
        "site_base=https://www.example.test\r\n"
        "colour = blue\n"
        "just words\n");
    EXPECT_TRUE(WebServiceSettings::loadFile(path));
    EXPECT_EQ(WebServiceSettings::apiBaseUrl(), "https://api.example.test");
    EXPECT_EQ(WebServiceSettings::siteBaseUrl(), "https://www.example.test");

    // The return value tells whether the file could be read, not whether its values were usable.
    // There is no reset in between, so the address from the first file must survive the refused
    // one.
    EXPECT_TRUE(WebServiceSettings::loadFile(writeConfig("api_base = javascript:alert(1)\n")));
    EXPECT_EQ(WebServiceSettings::apiBaseUrl(), "https://api.example.test");

    EXPECT_FALSE(WebServiceSettings::loadFile(path + ".missing"));
}

TEST_F(WebServiceSettingsTest, CommandLineValuesOverrideTheFile) {
    const std::string path = writeConfig("api_base = https://api.example.test\nsite_base = https://www.example.test\n");
    // The empty second argument means that no site address was given, so the one from the file
    // stays. The API address is given on the command line, wins over the file and loses its
    // trailing slash like any other.
    EXPECT_TRUE(WebServiceSettings::configure("http://127.0.0.1:9000/", "", path));
    EXPECT_EQ(WebServiceSettings::apiBaseUrl(), "http://127.0.0.1:9000");
    EXPECT_EQ(WebServiceSettings::siteBaseUrl(), "https://www.example.test");

    WebServiceSettings::reset();
    // Neither source offers a usable address here: the scheme is refused and the file does not
    // exist. The default therefore remains in force.
    EXPECT_FALSE(WebServiceSettings::configure("gopher://x", "", path + ".none"));
    EXPECT_EQ(WebServiceSettings::apiBaseUrl(), "http://127.0.0.1:8080");
}

TEST_F(WebServiceSettingsTest, TheConfigurationFileLivesInTheUsersConfigDirectory) {
    // HOME also decides the writable directory of a run without VIDUV_WRITABLE_DIR,
    // so both variables are given back for the tests that follow.
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned. The
    // pointer itself is later only compared with null, to tell a variable that was unset from one
    // that was empty.
    const std::string restoreConfig = savedConfig != nullptr ? savedConfig : "";
    const char* savedHome = std::getenv("HOME");
    const std::string restoreHome = savedHome != nullptr ? savedHome : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(WebServiceSettings::defaultConfigPath(), "/tmp/cfg/viduv/viduv.conf");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the convention says
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(WebServiceSettings::defaultConfigPath(), "/home/player/.config/viduv/viduv.conf");
    // A variable that was not set before is removed, not set to an empty text, since the two can
    // mean different things to code that reads it.
    if (savedConfig != nullptr) setenv("XDG_CONFIG_HOME", restoreConfig.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (savedHome != nullptr) setenv("HOME", restoreHome.c_str(), 1);
    else unsetenv("HOME");
}

}  // namespace
