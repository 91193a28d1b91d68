/*
 * Checks a key-value store that keeps changes in memory until flush() writes them to the table
 * "settings" in settings.sqlite. The store is one shared object, so the fixture points it at a
 * private directory with reload(path) and sends it back with a plain reload(). The usual path
 * through a test is set, flush, reload of the same directory, then get, so that the values checked
 * come from the file and not from memory. Rows on disk are counted over a separate SQLite
 * connection, and the later tests damage or block the file before a reload.
 */
#include "engine/platform/SettingsStore.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// Each test gets a fresh directory for the store and gives the store back to
// the writable directory afterwards.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart and the counter keeps tests within
        // one process apart: the second test of process 4711 gets "viduv-settings-4711-2".
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("viduv-settings-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(dir_);
        store_ = SettingsStore::getInstance();
        store_->reload(dir_.string());
        // A failed assertion in SetUp makes GoogleTest skip the test body. Without a file behind
        // the store, the checks on disk contents would say nothing about flush().
        ASSERT_TRUE(store_->isPersistent());
    }
    void TearDown() override {
        // The store has to leave dir_ before the directory is deleted, or it would go on working
        // with a database file that is gone.
        store_->reload();
        fs::remove_all(dir_);
    }
    std::string dbPath() const { return (dir_ / "settings.sqlite").string(); }

    // Rows in the file as another connection sees them.
    int rowsOnDisk() const {
        sqlite3* db = nullptr;
        // Stays -1 when the open, the query or the step fails, which keeps an unreadable file
        // distinct from an empty table, counted as 0.
        int rows = -1;
        // Read-only without the create flag: the probe cannot bring a missing database into being
        // and so change what it measures.
        if (sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW) {
                rows = sqlite3_column_int(stmt, 0);
            }
            // Finalizing a null statement does nothing, so a failed prepare needs no branch of its
            // own.
            sqlite3_finalize(stmt);
        }
        // Outside the if because SQLite can hand back a connection even when opening fails, and it
        // still has to be closed.
        sqlite3_close(db);
        return rows;
    }

    fs::path dir_;
    SettingsStore* store_ = nullptr;
};

TEST_F(SettingsStoreTest, AFlushedValueSurvivesAKilledProcessAndAnUnflushedOneDoesNot) {
    // The pipe tells the parent that the child has finished both its flush and the later unflushed
    // set. Killing on a timer could strike before either.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child never returns into the test framework: it is killed.
        store_->reload(dir_.string());
        store_->setInt("001_little_star.mid_0", 42);
        store_->setFloat("table_offset", -320.5f);
        // The flush result travels as a byte, since an expectation that failed in the child would
        // not be counted in the parent's results.
        const char ok = store_->flush() ? 'y' : 'n';
        // Set after the flush but before the byte is sent, so the value is certainly in the
        // child's memory when the kill arrives.
        store_->setInt("002_two_tigers.mid_2", 900);
        [[maybe_unused]] auto n = ::write(ready[1], &ok, 1);
        // pause() returns after a handled signal, hence the loop. The child must not exit
        // normally, because exit handlers and static destructors would then run.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    // Blocks until the child reports. The parent has closed its own write end, so a child that
    // dies early yields 0 bytes here instead of a hang.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Proves the child ended by the kill and not by an exit of its own, which would make the
    // checks below meaningless.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ok, 'y');

    store_->reload(dir_.string());
    EXPECT_EQ(store_->getInt("001_little_star.mid_0"), 42);
    EXPECT_EQ(store_->getFloat("table_offset", 1.0f), -320.5f);
    EXPECT_FALSE(store_->hasKey("002_two_tigers.mid_2"));
}

TEST_F(SettingsStoreTest, MissingKeysAndKeysOfAnotherTypeReadAsTheDefault) {
    EXPECT_EQ(store_->getInt("001_little_star.mid_0"), 0);
    EXPECT_EQ(store_->getInt("001_little_star.mid_0", 7), 7);
    EXPECT_EQ(store_->getFloat("table_offset", 1.0f), 1.0f);
    EXPECT_FALSE(store_->getBool("noticeShowd3"));
    EXPECT_TRUE(store_->getBool("noticeShowd3", true));
    EXPECT_EQ(store_->getString("name", "none"), "none");

    store_->setFloat("k", 2.5f);
    EXPECT_EQ(store_->getInt("k", -1), -1);
    // A getter does not convert between types: with a float stored under the key, the int, bool
    // and string getters return their defaults.
    EXPECT_FALSE(store_->getBool("k", false));  // 2.5 would read as true
    EXPECT_EQ(store_->getString("k", "d"), "d");
    EXPECT_EQ(store_->getFloat("k"), 2.5f);

    // The last set decides the type, also on disk.
    store_->setInt("k", 3);
    // Replaces the int 3 under the same key. After the reload the int getter must give -1, neither
    // 3 nor a parsed number.
    store_->setString("k", "three");
    ASSERT_TRUE(store_->flush());
    store_->reload(dir_.string());
    EXPECT_EQ(store_->getString("k"), "three");
    EXPECT_EQ(store_->getInt("k", -1), -1);
    EXPECT_EQ(store_->getFloat("k", -1.0f), -1.0f);
}

TEST_F(SettingsStoreTest, EveryTypeAndAnyKeyTextRoundTripsThroughTheFile) {
    // Quotes, a closing parenthesis and a semicolon would break a statement that had the key
    // pasted into its text.
    const std::string quoted = "it's \"quoted\"'); DROP TABLE settings; --";
    // The explicit length 3 keeps the NUL and the "b"; without it the string would end at "a". The
    // later read of plain "a" shows that the two keys stay distinct.
    const std::string withNul("a\0b", 3);
    store_->setFloat("table_offset", -1234.25f);
    store_->setBool("noticeShowd17", true);
    store_->setBool("noticeShowd18", false);
    store_->setInt("001_little_star.mid_0", 83);
    store_->setInt("小星星.mid_2", INT_MAX);
    store_->setInt(quoted, INT_MIN);
    store_->setInt(withNul, 5);
    store_->setInt("", 6);
    store_->setString("title", "两只老虎 🐯");
    store_->setString("empty", "");
    ASSERT_TRUE(store_->flush());

    store_->reload(dir_.string());
    EXPECT_EQ(store_->getFloat("table_offset"), -1234.25f);
    EXPECT_TRUE(store_->getBool("noticeShowd17"));
    // The default is the opposite of the stored value, so a lost row would read as true and fail.
    EXPECT_FALSE(store_->getBool("noticeShowd18", true));
    EXPECT_EQ(store_->getInt("001_little_star.mid_0"), 83);
    EXPECT_EQ(store_->getInt("小星星.mid_2"), INT_MAX);
    EXPECT_EQ(store_->getInt(quoted), INT_MIN);
    EXPECT_EQ(store_->getInt(withNul), 5);
    EXPECT_EQ(store_->getInt("a"), 0);
    EXPECT_EQ(store_->getInt(""), 6);
    EXPECT_EQ(store_->getString("title"), "两只老虎 🐯");
    EXPECT_TRUE(store_->hasKey("empty"));
    EXPECT_EQ(store_->getString("empty", "x"), "");
    // Ten sets under ten different keys, so a key cut short or merged with another would lower the
    // count.
    EXPECT_EQ(rowsOnDisk(), 10);
}

TEST_F(SettingsStoreTest, ManySetsReachTheFileOnlyAtTheOneFlush) {
    for (int i = 0; i < 1000; ++i) store_->setInt("song_" + std::to_string(i), i);
    // Overwrites the even keys while their first values are still unflushed: song_4 ends as -4,
    // song_5 stays 5.
    for (int i = 0; i < 1000; i += 2) store_->setInt("song_" + std::to_string(i), -i);
    // Zero and not -1: the file and its table already exist after the reload, just without rows.
    EXPECT_EQ(rowsOnDisk(), 0);
    ASSERT_TRUE(store_->flush());
    // 1500 sets on 1000 keys leave 1000 rows, since a second set replaces the first.
    EXPECT_EQ(rowsOnDisk(), 1000);
    EXPECT_TRUE(store_->flush());  // nothing left to write

    store_->reload(dir_.string());
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(store_->getInt("song_" + std::to_string(i)), i % 2 == 0 ? -i : i) << i;
    }
}

TEST_F(SettingsStoreTest, ARemovedKeyIsGoneFromTheFileAfterTheNextFlush) {
    store_->setInt("imported.mid_0", 42);
    store_->setInt("imported.mid_2", 900);
    store_->setInt("kept.mid_0", 7);
    ASSERT_TRUE(store_->flush());
    store_->remove("imported.mid_0");
    store_->remove("imported.mid_2");
    // Removing an unknown key must neither fail the flush nor disturb the count: 3 rows less the 2
    // real removals leaves 1.
    store_->remove("never.set");
    EXPECT_FALSE(store_->hasKey("imported.mid_0"));
    EXPECT_EQ(rowsOnDisk(), 3) << "not before the flush";
    ASSERT_TRUE(store_->flush());
    EXPECT_EQ(rowsOnDisk(), 1);

    store_->setInt("again.mid_0", 1);
    store_->remove("again.mid_0");  // set and removed before any flush
    // The row was deleted by the previous flush. That earlier removal must not cancel the new
    // value at the next one.
    store_->setInt("imported.mid_2", 5);  // set again after its removal
    ASSERT_TRUE(store_->flush());
    store_->reload(dir_.string());
    EXPECT_FALSE(store_->hasKey("imported.mid_0"));
    EXPECT_FALSE(store_->hasKey("again.mid_0"));
    EXPECT_EQ(store_->getInt("imported.mid_2"), 5);
    EXPECT_EQ(store_->getInt("kept.mid_0"), 7);
}

// What a damaged file holds before the repair, to compare with what was moved aside.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opening for both reading and writing keeps the existing contents, so just the bytes from offset
// "at" change. Output mode alone would empty the file first.
void overwrite(const fs::path& file, std::streamoff at, const std::string& bytes) {
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(at);
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(SettingsStoreTest, ADamagedDatabaseIsMovedAsideOnceAndANewStoreKeepsLaterRecords) {
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& file);
    };
    // The lambdas capture nothing, which lets them convert to plain function pointers. An SQLite
    // file starts with a 100-byte header, and the four bytes at offset 36 hold the free-page
    // count, high byte first, so that case claims 5 free pages.
    const Case cases[] = {
        {"garbage in the file",
         [](const fs::path& file) {
             std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(4096, 'x') << "not a database";
         }},
        {"a file cut short", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
        {"a zeroed header", [](const fs::path& file) { overwrite(file, 0, std::string(100, '\0')); }},
        // Opens and reads back every row; only quick_check sees the lie.
        {"a free-page count that lies", [](const fs::path& file) { overwrite(file, 36, std::string("\0\0\0\5", 4)); }},
        {"a directory in the file's place",
         [](const fs::path& file) {
             // The file has to go before a directory can take its name. The inner directory later
             // shows that the whole tree was moved.
             fs::remove(file);
             fs::create_directories(file / "inside");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as a directory name, so files moved aside in one case are not
        // counted in another.
        const fs::path dir = dir_ / c.name;
        fs::create_directories(dir);
        const fs::path file = dir / "settings.sqlite";
        // A store with enough rows to span several pages.
        store_->reload(dir.string());
        for (int i = 0; i < 300; ++i) store_->setString("key" + std::to_string(i), std::string(100, 'v'));
        ASSERT_TRUE(store_->flush());
        // Takes the store off the file before it is spoiled, so that the next reload has to open
        // the damaged file afresh.
        store_->reload(dir_.string());
        c.spoil(file);
        const bool wasFile = fs::is_regular_file(file);
        const std::string spoiled = wasFile ? bytesOf(file) : "";

        engine::LogCapture log;
        store_->reload(dir.string());
        EXPECT_TRUE(store_->isPersistent());
        int damagedLines = 0;
        // Adds 1 for a line holding the word. The moved file's name contains "damaged" too, so the
        // message and the new path have to share one line.
        for (const std::string& line : log.lines()) damagedLines += line.find("damaged") != std::string::npos;
        EXPECT_EQ(damagedLines, 1) << "said once";

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(dir)) {
            // rfind with start position 0 can match just at the beginning, which makes this a
            // prefix test; the rest of the name is left open.
            if (entry.path().filename().string().rfind("settings.sqlite.damaged-", 0) == 0) aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(log.containsPart(aside[0].string()));
        if (wasFile) {
            EXPECT_EQ(bytesOf(aside[0]), spoiled) << "the damaged bytes are kept as they were";
        } else {
            EXPECT_TRUE(fs::is_directory(aside[0] / "inside"));
        }

        // The new store starts without the old rows; nothing is carried over from the damaged
        // file.
        EXPECT_FALSE(store_->hasKey("key1"));
        store_->setInt("001_little_star.mid_0", 12);
        EXPECT_TRUE(store_->flush());
        store_->reload(dir.string());
        EXPECT_EQ(store_->getInt("001_little_star.mid_0"), 12) << "a record after the repair survives";
        store_->reload(dir_.string());
    }
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeMadeWorksFromMemoryAndTouchesNothing) {
    // The directory's place holds a regular file: nothing can be created there.
    const fs::path blocker = dir_ / "not-a-directory";
    std::ofstream(blocker) << "x";
    engine::LogCapture log;
    store_->reload((blocker / "viduv").string());
    EXPECT_FALSE(store_->isPersistent());
    EXPECT_TRUE(log.containsPart((blocker / "viduv" / "settings.sqlite").string()));
    store_->setInt("001_little_star.mid_0", 12);
    EXPECT_EQ(store_->getInt("001_little_star.mid_0"), 12);
    // The set and get above succeed from memory, yet flush() must report false because nothing was
    // stored.
    EXPECT_FALSE(store_->flush());
    EXPECT_EQ(bytesOf(blocker), "x");
}

}  // namespace
