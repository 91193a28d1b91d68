// Versions and the replies' shapes: every member the home scene reads has the
// type it reads it as.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "service/ServiceReplies.h"

namespace {

using namespace service;

TEST(ServiceVersions, AreComparedByTheirNumericParts) {
    // `order` holds only a sign, so the table does not depend on how large a number
    // compareVersions() returns.
    struct Case {
        const char* a;
        const char* b;
        int order;  // sign of compareVersions(a, b)
    };
    // Parts compare as numbers, not text: "1.10" is above "1.9" because 10 > 9. A missing part
    // counts as 0, so "1.2" equals "1.2.0", and leading zeros do not matter.
    const Case cases[] = {
        {"1.10", "1.9", 1}, {"1.2", "1.2.0", 0}, {"1.2.1", "1.2", 1}, {"2", "1.99.99", 1},
        {"01.2", "1.2", 0}, {"0.9", "1", -1},    {"1.2", "1.3", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int got = compareVersions(c.a, c.b);
        // Reduces the result to -1, 0 or 1: a result of 5 gives 1 - 0 = 1, and -3 gives 0 - 1 =
        // -1.
        EXPECT_EQ((got > 0) - (got < 0), c.order);
    }
    // An empty list is how versionParts() reports text that is not a version. The last entry is
    // refused although its value would fit a 32-bit unsigned.
    for (const char* bad : {"", ".", "1.", ".1", "1..2", "1.2a", "v1", "1 2", "1234567890"}) {
        EXPECT_TRUE(versionParts(bad).empty()) << '"' << bad << '"';
    }
    EXPECT_EQ(versionParts("3.0.12"), (std::vector<unsigned>{3, 0, 12}));
}

TEST(ServiceVersions, TheOfferIsTheNewestNewerUpdateOfThatBundleAndSystem) {
    auto update = [](std::int64_t id, const char* bid, const char* os, const char* version) {
        Update u;
        u.id = id;
        u.bid = bid;
        u.os = os;
        u.version = version;
        return u;
    };
    // Updates 2 and 5 carry the same version to fix the tie rule, and 3 and 4 have higher versions
    // but another system or bundle, so they would win if either were ignored.
    const std::vector<Update> published = {
        update(1, "app", "Android", "1.3"), update(2, "app", "Android", "1.10"), update(3, "app", "iOS", "5"),
        update(4, "other", "Android", "7"), update(5, "app", "Android", "1.10"),
    };
    EXPECT_EQ(offeredUpdate(published, "app", "Android", "1.2")->id, 5);  // 1.10, the later of two
    EXPECT_EQ(offeredUpdate(published, "app", "Android", "1.9")->id, 5);
    // An offer must be strictly newer; the installed version itself is not offered again.
    EXPECT_FALSE(offeredUpdate(published, "app", "Android", "1.10"));
    EXPECT_FALSE(offeredUpdate(published, "app", "Android", "garbage"));  // not a version: no offer
    EXPECT_FALSE(offeredUpdate(published, "app", "android", "1.0"));      // the system's name is exact
    EXPECT_EQ(offeredUpdate(published, "app", "iOS", "4.9")->id, 3);
}

TEST(ServiceReplies, TheConfigurationReplyHasTheMembersTheGameReads) {
    Update u;
    u.title = "新版本";
    // The line break and the quotes need escaping in JSON; parsing the reply and comparing shows
    // that they come through unchanged.
    u.details = "第一行\n第二行 \"引号\"";
    u.link = "https://viduv.example/get";
    u.version = "1.3";
    u.required = true;
    rapidjson::Document with;
    // ASSERT ends the test here on bad JSON, since the member lookups below need a parsed object.
    ASSERT_FALSE(with.Parse(configReply(u).c_str()).HasParseError());
    ASSERT_TRUE(with["appConf"]["is_review"].IsString());
    const rapidjson::Value& offer = with["update"];
    EXPECT_STREQ(offer["title"].GetString(), "新版本");
    EXPECT_STREQ(offer["details"].GetString(), "第一行\n第二行 \"引号\"");
    EXPECT_STREQ(offer["link"].GetString(), "https://viduv.example/get");
    EXPECT_STREQ(offer["bvrs"].GetString(), "1.3");
    // The flag is expected as the number 1, not as a JSON boolean, which GetInt() would not
    // accept.
    EXPECT_EQ(offer["required"].GetInt(), 1);

    rapidjson::Document without;
    ASSERT_FALSE(without.Parse(configReply(std::nullopt).c_str()).HasParseError());
    // The member has to be absent: HasMember() would also be true for a null value.
    EXPECT_FALSE(without.HasMember("update"));
}

TEST(ServiceReplies, TheNoticesReplyListsEveryNoticeInTheGivenOrderWithTheFirstBannersSize) {
    Notice a;
    a.id = 12;
    a.title = "新歌";
    a.link = "https://viduv.example/a";
    a.button = "去看看";
    a.bannerId = 30;
    a.width = 600;
    a.height = 250;
    // The copy keeps the title and link of `a`; the ids, size and button are then changed so that
    // a mix-up of the two entries shows.
    Notice b = a;
    b.id = 7;
    b.bannerId = 31;
    b.width = 300;
    b.height = 300;
    b.button = "";
    rapidjson::Document reply;
    ASSERT_FALSE(reply.Parse(noticesReply({a, b}, "http://cdn.example").c_str()).HasParseError());
    EXPECT_EQ(reply["errorCode"].GetInt(), 0);
    // The size at the top comes from the first notice, 600 x 250, while the second entry keeps its
    // own width of 300.
    EXPECT_EQ(reply["width"].GetInt(), 600);
    EXPECT_EQ(reply["height"].GetInt(), 250);
    const rapidjson::Value& ads = reply["ads"];
    ASSERT_EQ(ads.Size(), 2u);
    // Ids are numbers in Notice but strings in the reply.
    EXPECT_STREQ(ads[0]["ad_id"].GetString(), "12");
    EXPECT_STREQ(ads[0]["banner"].GetString(), "30");
    EXPECT_STREQ(ads[0]["btn"].GetString(), "去看看");
    EXPECT_STREQ(ads[0]["description"].GetString(), "");
    // The address is the given base, then "/attachment?id=" and the banner's id (30), not the
    // notice's id (12).
    EXPECT_STREQ(ads[0]["banner_url"].GetString(), "http://cdn.example/attachment?id=30");
    EXPECT_STREQ(ads[1]["ad_id"].GetString(), "7");
    EXPECT_STREQ(ads[1]["btn"].GetString(), "");
    EXPECT_EQ(ads[1]["width"].GetInt(), 300);

    rapidjson::Document empty;
    // Even without notices the reply keeps its shape: `ads` is an empty array and the height is 0.
    ASSERT_FALSE(empty.Parse(noticesReply({}, "").c_str()).HasParseError());
    EXPECT_EQ(empty["errorCode"].GetInt(), kNoNotices);  // the game would show an empty entry for 0
    EXPECT_EQ(empty["height"].GetInt(), 0);
    EXPECT_EQ(empty["ads"].Size(), 0u);
}

}  // namespace
