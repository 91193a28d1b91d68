// The publisher's side: admin commands with good and bad input (a refused
// command says why and stores nothing), the database's schema and journal,
// and the static export.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ServiceProcess.h"
#include "service/NoticeStore.h"
#include "service/ServiceReplies.h"
#include "web/MD5.h"

namespace {

namespace fs = std::filesystem;
using servicetest::admin;
using servicetest::demoBanner;
using servicetest::readFile;
using servicetest::runService;

// Gives each test a database path in a scratch directory of its own, so ids start at 1 and the
// tests can expect exact ids and row counts. The file name is appended without a separator, so the
// directory has to come back with a trailing slash.
std::string dbFor(const std::string& name) { return servicetest::scratchDir("admin-" + name) + "notices.db"; }

// The first column of the first row of one query, as text ("" when none).
std::string query(const std::string& db, const std::string& sql) {
    // A failed open, a failed prepare, an empty result and an SQL NULL all come back as "". A
    // count is therefore compared with the text "0" or "1": a table that does not exist gives ""
    // and cannot pass for an empty one.
    sqlite3* handle = nullptr;
    std::string value;
    // Read-only, so looking at the database can neither create a missing file nor change what the
    // admin program left there.
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            // SQLite returns null for an SQL NULL, and a std::string must not be built from a null
            // pointer. The text belongs to the statement, so it is copied into `value` before the
            // finalize below.
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            if (text != nullptr) value = reinterpret_cast<const char*>(text);
        }
        // Runs even when prepare failed, since finalizing a null statement does nothing. It has to
        // come before the close, because sqlite3_close refuses a connection that still has
        // statements.
        sqlite3_finalize(stmt);
    }
    // Outside the if on purpose: a failed open usually still hands back a handle that must be
    // closed.
    sqlite3_close(handle);
    return value;
}

// A complete add-notice command that is accepted as it stands. Tests derive their variants from it
// through with(), so a refusal can be put down to the one option that was changed. It gives no
// size, which leaves the width and height to be read from the picture.
std::vector<std::string> goodNotice(const std::string& banner = demoBanner("banner_new_song.png")) {
    return {"add-notice", "--title", "新歌上线", "--link", "https://viduv.example/a", "--button", "去弹一弹",
            "--banner", banner};
}

// The update counterpart of goodNotice(). It carries no --required, so the stored update is listed
// as optional.
std::vector<std::string> goodUpdate() {
    return {"publish-update", "--bid",   "com.cindraval.viduv", "--os",   "Android", "--version", "1.3", "--title",
            "新版本",         "--details", "更快",              "--link", "https://viduv.example/get"};
}

// `args` with the value after `option` replaced (or the option and its value removed when `value` is null).
std::vector<std::string> with(std::vector<std::string> args, const std::string& option, const char* value) {
    // Only the first match is changed. The bound i + 1 < size keeps args[i + 1] valid, so an
    // option standing last, without a value, is not found here and falls through to the append
    // below.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != option) continue;
        // Erases two elements, the option and its value: for --banner in goodNotice() that is the
        // last pair, leaving a command with no banner at all.
        if (value == nullptr) args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        else args[i + 1] = value;
        return args;
    }
    // An option that is not there yet is added at the end. With a null value it becomes a bare
    // flag: with(goodUpdate(), "--required", nullptr) ends in --required, whereas the same call on
    // an option already present would remove it.
    args.push_back(option);
    if (value != nullptr) args.push_back(value);
    return args;
}

TEST(ServiceAdmin, AddsListsAndRemovesNoticesWithTheBannerSizeReadFromThePicture) {
    const std::string db = dbFor("notices");
    // A successful add prints the new id alone on its line, which is how the publisher learns the
    // number that remove-notice takes.
    const auto png = admin(db, goodNotice());
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "1\n");
    // The second notice differs in four ways at once: a JPEG banner, an upper-case scheme in the
    // link, an empty button text and an explicit size. --link and --button are replaced in place,
    // while --width and --height are new and get appended with their values.
    auto jpegArgs = with(goodNotice(demoBanner("banner_light_piano.jpg")), "--link", "HTTP://viduv.example/b?x=1");
    jpegArgs = with(with(with(jpegArgs, "--button", ""), "--width", "640"), "--height", "320");
    const auto jpeg = admin(db, jpegArgs);
    ASSERT_EQ(jpeg.status, 0) << jpeg.err;
    EXPECT_EQ(jpeg.out, "2\n");

    // Newest first, with tab-separated fields. Notice 2 shows the 640x320 that was given, notice 1
    // the 600x250 taken from its picture. The empty button leaves two tabs in a row, and the link
    // keeps its capitals.
    EXPECT_EQ(admin(db, {"list-notices"}).out,
              "2\t新歌上线\t\tHTTP://viduv.example/b?x=1\t640x320\tbanner 2\n"
              "1\t新歌上线\t去弹一弹\thttps://viduv.example/a\t600x250\tbanner 1\n");
    // Banners are kept as they came, with their type and digest.
    EXPECT_EQ(query(db, "SELECT md5 FROM banners WHERE id = 2"),
              MD5::md5(readFile(demoBanner("banner_light_piano.jpg"))));
    EXPECT_EQ(query(db, "SELECT content_type FROM banners WHERE id = 2"), "image/jpeg");
    EXPECT_EQ(query(db, "SELECT content_type FROM banners WHERE id = 1"), "image/png");

    EXPECT_EQ(admin(db, {"remove-notice", "1"}).status, 0);
    // The same id a second time has to fail, so a mistyped or repeated removal is reported rather
    // than passed over.
    const auto again = admin(db, {"remove-notice", "1"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("there is no notice 1"), std::string::npos) << again.err;
    // Two were added and one removed, so one row is left in each table; a count of 2 banners would
    // mean the removed notice left its picture behind.
    EXPECT_EQ(query(db, "SELECT COUNT(*) FROM notices"), "1");
    EXPECT_EQ(query(db, "SELECT COUNT(*) FROM banners"), "1");  // its banner went with it
}

TEST(ServiceAdmin, PublishesListsAndWithdrawsUpdates) {
    const std::string db = dbFor("updates");
    ASSERT_EQ(admin(db, goodUpdate()).out, "1\n");
    // Two changes to the same command: the version value is replaced, and --required, not present
    // before, is appended as a flag.
    ASSERT_EQ(admin(db, with(with(goodUpdate(), "--version", "2.0.1"), "--required", nullptr)).out, "2\n");
    EXPECT_EQ(admin(db, {"list-updates"}).out,
              "2\tcom.cindraval.viduv\tAndroid\t2.0.1\trequired\t新版本\thttps://viduv.example/get\n"
              "1\tcom.cindraval.viduv\tAndroid\t1.3\toptional\t新版本\thttps://viduv.example/get\n");
    // The first withdrawal succeeds and the second finds nothing and exits with 1, as with
    // notices. Update 1 must remain, hence the count of 1.
    EXPECT_EQ(admin(db, {"withdraw-update", "2"}).status, 0);
    EXPECT_EQ(admin(db, {"withdraw-update", "2"}).status, 1);
    EXPECT_EQ(query(db, "SELECT COUNT(*) FROM updates"), "1");
}

TEST(ServiceAdmin, RefusesBadInputWithAClearMessageAndStoresNothing) {
    const std::string dir = servicetest::scratchDir("admin-refused");
    fs::copy_file(demoBanner("banner_new_song.png"), dir + "renamed.jpg");  // a PNG whatever its name says
    {
        // The stream is a temporary that closes at the end of its statement, so the contents are
        // on disk before any admin command reads them.
        std::ofstream(dir + "notes.txt") << "not a picture";
        const std::string png = readFile(demoBanner("banner_new_song.png"));
        // The first half still starts with the PNG signature, so a check of the leading bytes
        // alone would accept it; only decoding the picture shows that it is cut. Binary mode keeps
        // the bytes unchanged.
        std::ofstream(dir + "cut.png", std::ios::binary) << png.substr(0, png.size() / 2);
    }
    // One refused command. The expected status separates two kinds of mistake: 2 when the command
    // line itself is wrong (an unknown subcommand or option, a required option left out, a width
    // without its height), 1 when the command is well formed but a value is refused.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;  // part of what stderr says
    };
    // Each row spoils a single thing in an otherwise good command, apart from the zero size, which
    // needs both dimensions to get past the rule that they go together. The literal "a\x01" "b" is
    // split because a hex escape takes as many hex digits as follow, and b is one.
    const std::vector<Case> cases = {
        {"an ftp link", with(goodNotice(), "--link", "ftp://viduv.example/a"), 1, "--link must be an http:// or https://"},
        {"a script link", with(goodNotice(), "--link", "javascript:alert(1)"), 1, "--link must be"},
        {"a link without host", with(goodNotice(), "--link", "https:///a"), 1, "with a host"},
        {"a link with a space", with(goodNotice(), "--link", "https://viduv.example/a b"), 1, "--link must be"},
        {"a text file as banner", with(goodNotice(), "--banner", (dir + "notes.txt").c_str()), 1,
         "is not a PNG or JPEG picture that decodes"},
        {"half a PNG", with(goodNotice(), "--banner", (dir + "cut.png").c_str()), 1, "that decodes"},
        {"a missing banner", with(goodNotice(), "--banner", (dir + "none.png").c_str()), 1, "cannot read the banner"},
        {"an empty title", with(goodNotice(), "--title", ""), 1, "--title must not be empty"},
        {"a title with a control character", with(goodNotice(), "--title", "a\x01" "b"), 1, "without control characters"},
        {"a title that is not UTF-8", with(goodNotice(), "--title", "\xff\xfe"), 1, "must be UTF-8"},
        {"a width without height", with(goodNotice(), "--width", "600"), 2, "--width and --height go together"},
        {"a zero size", with(with(goodNotice(), "--width", "0"), "--height", "250"), 1, "whole numbers from 1 to 8192"},
        {"no banner", with(goodNotice(), "--banner", nullptr), 2, "add-notice needs --banner"},
        {"an unknown option", with(goodNotice(), "--colour", "red"), 2, "unknown option --colour"},
        {"a version with letters", with(goodUpdate(), "--version", "1.3-beta"), 1, "--version must be numbers"},
        {"a bundle id with a slash", with(goodUpdate(), "--bid", "../com"), 1, "--bid must be letters"},
        {"an update link to a file", with(goodUpdate(), "--link", "file:///etc/passwd"), 1, "--link must be"},
        {"an update without details", with(goodUpdate(), "--details", nullptr), 2, "publish-update needs --details"},
        {"a notice id that is not a number", {"remove-notice", "1 OR 1=1"}, 1, "must be a whole number"},
        {"an unknown subcommand", {"drop-everything"}, 2, "unknown admin subcommand"},
    };
    const std::string db = dir + "notices.db";
    // With this notice stored, the counts after the loop show two things: the refusals added
    // nothing, and they removed nothing either.
    ASSERT_EQ(admin(db, goodNotice()).status, 0);  // one notice that must survive every refusal
    for (const Case& c : cases) {
        // Names the row in any failure message, since the checks below are the same lines for all
        // of them.
        SCOPED_TRACE(c.name);
        const auto result = admin(db, c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Standard output is where a new id is printed, so a refused command must leave it empty;
        // a script reading it cannot then mistake an error text for an id.
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
    // All the refused commands ran against this one database, so the counts must still be those of
    // the single notice added before the loop: 1, 1 and 0.
    EXPECT_EQ(query(db, "SELECT COUNT(*) FROM notices"), "1");
    EXPECT_EQ(query(db, "SELECT COUNT(*) FROM banners"), "1");
    EXPECT_EQ(query(db, "SELECT COUNT(*) FROM updates"), "0");

    // A banner whose name says JPEG is stored as the PNG it is.
    ASSERT_EQ(admin(db, with(goodNotice(), "--banner", (dir + "renamed.jpg").c_str())).status, 0);
    // The highest id is the banner just added; the type follows from the picture's bytes and not
    // from the .jpg in its name.
    EXPECT_EQ(query(db, "SELECT content_type FROM banners ORDER BY id DESC LIMIT 1"), "image/png");
    // Text that looks like SQL is only text.
    ASSERT_EQ(admin(db, with(goodNotice(), "--title", "x'); DROP TABLE notices; --")).status, 0);
    // The title comes back character for character, and the query itself succeeds only if the
    // notices table still exists.
    EXPECT_EQ(query(db, "SELECT title FROM notices ORDER BY id DESC LIMIT 1"), "x'); DROP TABLE notices; --");
}

TEST(ServiceAdmin, TheDatabaseIsJournaledAheadAndVersionedAndANewerOneIsLeftAlone) {
    const std::string db = dbFor("schema");
    // Even a command that only lists creates the database and its schema, so there is something to
    // inspect afterwards.
    ASSERT_EQ(admin(db, {"list-notices"}).status, 0);
    // WAL mode is recorded in the database file, so this separate connection sees what the admin
    // program chose.
    EXPECT_EQ(query(db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(query(db, "PRAGMA user_version"), std::to_string(service::NoticeStore::kSchemaVersion));

    // A database from a later program: refused, untouched.
    sqlite3* handle = nullptr;
    // Opened for writing, unlike in query(), to raise the stored version by hand above the one the
    // program knows.
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
    const auto refused = admin(db, goodNotice());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("schema version 99 is newer than this program's"), std::string::npos) << refused.err;
    // The refused add left no row behind, and the table can still be read.
    EXPECT_EQ(query(db, "SELECT COUNT(*) FROM notices"), "0");
    // The server must refuse the same file at start, not just the admin commands. Port 0 asks for
    // a free port, so the failure cannot come from an address already in use.
    const auto serve = runService({"serve", "--listen", "127.0.0.1:0", "--db", db});
    EXPECT_EQ(serve.status, 1);
    EXPECT_NE(serve.err.find("schema version 99"), std::string::npos) << serve.err;

    // Not a database at all.
    std::ofstream(dbFor("junk")) << "hello";
    const auto junk = admin(dbFor("junk"), {"list-notices"});
    EXPECT_EQ(junk.status, 1);
    EXPECT_NE(junk.err.find("not a database"), std::string::npos) << junk.err;
}

TEST(ServiceExport, WritesEveryReplyAndBannerAtThePathsOfTheDocumentedMapping) {
    const std::string db = dbFor("export");
    // The order fixes the ids used below: the PNG notice is 1, the JPEG notice 2.
    ASSERT_EQ(admin(db, goodNotice()).status, 0);
    ASSERT_EQ(admin(db, with(goodNotice(demoBanner("banner_light_piano.jpg")), "--title", "钢琴")).status, 0);
    ASSERT_EQ(admin(db, goodUpdate()).status, 0);  // 1.3
    const std::string out = servicetest::scratchDir("export-out");
    const auto done = runService({"export", out, "--db", db, "--public-base", "https://cdn.viduv.example"});
    ASSERT_EQ(done.status, 0) << done.err;

    // Rebuilt by hand from the values in goodUpdate(), so the exported file can be compared with
    // the reply function's own output. Whatever is not set here keeps its default, which has to
    // match an optional update.
    service::Update offer;
    offer.version = "1.3";
    offer.title = "新版本";
    offer.details = "更快";
    offer.link = "https://viduv.example/get";
    const std::string config = out + "sys/config/com.cindraval.viduv/Android/";
    // There is one file per game version, because a static host cannot compare versions. 1.2 is
    // older than the published 1.3 and gets the offer; 1.3 already has it and gets the reply
    // without an update.
    EXPECT_EQ(readFile(config + "1.2.json"), service::configReply(offer));  // the game's own version
    EXPECT_EQ(readFile(config + "1.3.json"), service::configReply(std::nullopt));
    EXPECT_EQ(readFile(out + "sys/config/default.json"), service::configReply(std::nullopt));
    const std::string popup = readFile(out + "ad/popup.json");
    // The newest notice comes first, and its id is written as a string, not a number.
    EXPECT_NE(popup.find(R"("ads":[{"ad_id":"2","title":"钢琴")"), std::string::npos) << popup;
    // Banner addresses are built from --public-base, since an export has no listening address of
    // its own to use.
    EXPECT_NE(popup.find("https://cdn.viduv.example/attachment?id=1"), std::string::npos) << popup;
    // The file is named by banner id, with an extension that follows the picture type, and holds
    // the same bytes that were added.
    EXPECT_EQ(readFile(out + "attachment/1.png"), readFile(demoBanner("banner_new_song.png")));
    EXPECT_EQ(readFile(out + "attachment/2.jpg"), readFile(demoBanner("banner_light_piano.jpg")));
    EXPECT_EQ(readFile(out + "device/piano.html"), service::devicePage());
    // The walk is recursive, so it also covers the configuration, attachment and device
    // directories below the output.
    for (const auto& entry : fs::recursive_directory_iterator(out))
        EXPECT_NE(entry.path().extension(), ".part") << "a file left half written: " << entry.path();
}

}  // namespace
