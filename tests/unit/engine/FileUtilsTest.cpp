/*
 * Checks file lookup, whole-file reads and writes, and the choice of writable and cache
 * directories against a small tree in the temporary directory. The file utilities are one shared
 * instance, so the fixture saves the resource root and search paths, points them at its tree and
 * puts them back afterwards. Lookups are remembered between calls, so several tests depend on
 * whether a file was changed through the utilities or behind their back. Tests of the base
 * directories also change the process environment and restore it.
 */
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's trees.
        root_ = fs::temp_directory_path() / ("viduv-files-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "Midi");
        fs::create_directories(root_ / "Audio");
        // The same name lies in two directories with different text, so a path or its content
        // tells which directory won.
        write(root_ / "Midi" / "song.mid", "MThd");
        write(root_ / "Audio" / "song.mid", "other");
        write(root_ / "top.txt", "top");
        files_ = engine::FileUtils::getInstance();
        // Read before the setters below overwrite them; TearDown needs the old values.
        savedRoot_ = files_->getResourceRoot();
        savedPaths_ = files_->getSearchPaths();
        files_->setResourceRoot(root_.string());
        files_->setSearchPaths({});
    }
    void TearDown() override {
        files_->setResourceRoot(savedRoot_);
        files_->setSearchPaths(savedPaths_);
        files_->setWritablePath("");
        fs::remove_all(root_);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next line runs. The directory has to exist already.
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

    fs::path root_;
    engine::FileUtils* files_ = nullptr;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderThenTheRoot) {
    files_->addSearchPath("Midi");
    files_->addSearchPath("Audio");
    EXPECT_EQ(files_->fullPathForFilename("song.mid"), (root_ / "Midi" / "song.mid").string());
    // Neither search directory holds top.txt, so the lookup ends at the resource root.
    EXPECT_EQ(files_->fullPathForFilename("top.txt"), (root_ / "top.txt").string());
    EXPECT_EQ(files_->fullPathForFilename("missing.mid"), "");
    EXPECT_EQ(files_->fullPathForFilename(""), "");

    // Audio is already in the list behind Midi. Adding it in front must change the winner and also
    // override the place remembered for song.mid.
    files_->addSearchPath("Audio", /*front=*/true);
    EXPECT_EQ(files_->getStringFromFile("song.mid"), "other");
}

TEST_F(FileUtilsTest, AbsoluteNamesAndWholeFileReads) {
    const std::string abs = (root_ / "Midi" / "song.mid").string();
    EXPECT_EQ(files_->fullPathForFilename(abs), abs);
    EXPECT_TRUE(files_->isFileExist(abs));
    EXPECT_FALSE(files_->isFileExist(abs + ".nope"));
    // A directory is not a file.
    EXPECT_EQ(files_->fullPathForFilename((root_ / "Midi").string()), "");

    // Starts as false so that the first read proves the flag is set, and is still true when the
    // failing read has to clear it.
    bool ok = false;
    auto data = files_->getFileData(abs, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::string(data.begin(), data.end()), "MThd");

    data = files_->getFileData("missing", &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(data.empty());
}

TEST_F(FileUtilsTest, WritableDirectoryFollowsTheOverridesAndIsCreated) {
    // Copied into a string at once, because a later setenv may invalidate the pointer that getenv
    // returned.
    const std::string env = std::getenv("VIDUV_WRITABLE_DIR") ? std::getenv("VIDUV_WRITABLE_DIR") : "";
    const fs::path dir = root_ / "w" / "deep";
    setenv("VIDUV_WRITABLE_DIR", dir.string().c_str(), 1);
    // Neither "w" nor "deep" exists yet: asking for the path creates both levels and adds the
    // closing slash.
    EXPECT_EQ(files_->getWritablePath(), dir.string() + "/");
    EXPECT_TRUE(fs::is_directory(dir));

    // The environment variable is still set here, so this shows that an explicit path outranks it.
    files_->setWritablePath((root_ / "explicit").string());
    EXPECT_EQ(files_->getWritablePath(), (root_ / "explicit").string() + "/");
    files_->setWritablePath("");
    if (env.empty()) unsetenv("VIDUV_WRITABLE_DIR"); else setenv("VIDUV_WRITABLE_DIR", env.c_str(), 1);
}

// Sets environment variables for one scope and puts the old values back.
class EnvScope {
public:
    using Value = std::optional<std::string>;
    // An empty optional means the variable is to be unset. The old value is copied before it is
    // overwritten, and "was not set" is kept apart from "was set to nothing". Name a variable once
    // per scope, since the destructor restores in list order.
    EnvScope(std::initializer_list<std::pair<const char*, Value>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? Value(old) : std::nullopt);
            if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
        }
    }
    ~EnvScope() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(FileUtilsTest, TheCacheFollowsTheBaseDirectoriesAndNeverAFixedSharedPath) {
    const std::string r = root_.string();
    const std::string passwdHome = ::getpwuid(::getuid())->pw_dir;
    using V = EnvScope::Value;
    const std::nullopt_t unset = std::nullopt;
    // The four inputs are environment values, the two strings the expected results. In the second
    // row XDG_DATA_HOME moves only the writable path; the cache falls back to .cache under HOME.
    const struct Case {
        V writable, xdgData, xdgCache, home;
        std::string writablePath;
        std::string cachePath;
    } cases[] = {
        {unset, unset, r + "/cache", r + "/home", r + "/home/.local/share/viduv/", r + "/cache/viduv/"},
        {unset, r + "/data", unset, r + "/home", r + "/data/viduv/", r + "/home/.cache/viduv/"},
        // Relative base directories are ignored.
        {unset, V("data"), V("cache"), r + "/home", r + "/home/.local/share/viduv/", r + "/home/.cache/viduv/"},
        // A writable directory chosen for the run holds the cache as well.
        {r + "/w", unset, r + "/cache", r + "/home", r + "/w/", r + "/w/"},
        // No $HOME: the user's home from the password database, not /tmp/viduv.
        {unset, unset, unset, unset, passwdHome + "/.local/share/viduv/", passwdHome + "/.cache/viduv/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cachePath);
        // Lives for one turn of the loop, so each row starts from the real environment and not
        // from the row before.
        EnvScope env{{"VIDUV_WRITABLE_DIR", c.writable}, {"XDG_DATA_HOME", c.xdgData},
                     {"XDG_CACHE_HOME", c.xdgCache}, {"HOME", c.home}};
        EXPECT_EQ(files_->getWritablePath(), c.writablePath);
        EXPECT_EQ(files_->getCachePath(), c.cachePath);
        // Without HOME the paths lie in the real user's home, where the directory may have existed
        // before with other permissions, so the mode is checked only inside the test tree.
        if (c.home) {
            // Made by us: the user's alone.
            struct stat info {};
            ASSERT_EQ(::stat(c.cachePath.c_str(), &info), 0);
            // The mask drops the file type bits; 0700 leaves read, write and search to the owner
            // alone.
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        }
    }
    EnvScope env{{"XDG_CACHE_HOME", r + "/cache"}};
    files_->setCachePath(r + "/explicit");
    EXPECT_EQ(files_->getCachePath(), r + "/explicit/");
    files_->setCachePath("");
}

TEST_F(FileUtilsTest, WriteReplacesWholeFilesAndRemoveDeletes) {
    const std::string path = (root_ / "out.bin").string();
    ASSERT_TRUE(files_->writeDataToFile({1, 2, 3}, path));
    // Shorter than the first write on purpose: bytes left over from it would make the read below
    // longer than one byte.
    ASSERT_TRUE(files_->writeDataToFile({9}, path));
    auto data = files_->getFileData(path);
    EXPECT_EQ(data, (std::vector<unsigned char>{9}));
    EXPECT_TRUE(files_->removeFile(path));
    EXPECT_FALSE(files_->isFileExist(path));
    // Missing parent directories are not created for a write; it reports false.
    EXPECT_FALSE(files_->writeDataToFile({1}, (root_ / "no" / "such" / "dir.bin").string()));
}

TEST_F(FileUtilsTest, ANameIsLookedUpOnceUntilTheFilesChangeThroughFileUtils) {
    files_->addSearchPath("Midi");
    files_->addSearchPath("Audio");
    const std::string inMidi = (root_ / "Midi" / "song.mid").string();
    ASSERT_EQ(files_->fullPathForFilename("song.mid"), inMidi);

    // Removed behind its back: the remembered place stands until the lookups are purged.
    fs::remove(root_ / "Midi" / "song.mid");
    EXPECT_EQ(files_->fullPathForFilename("song.mid"), inMidi);
    // The number changes with a purge, so code that keeps a path can compare it to notice that the
    // path may be out of date.
    const auto generation = files_->getLookupGeneration();
    files_->purgeCachedEntries();
    EXPECT_NE(files_->getLookupGeneration(), generation);
    EXPECT_EQ(files_->fullPathForFilename("song.mid"), (root_ / "Audio" / "song.mid").string());

    // Written through FileUtils in front of the place found: found at once.
    ASSERT_TRUE(files_->writeDataToFile({'M'}, inMidi));
    EXPECT_EQ(files_->fullPathForFilename("song.mid"), inMidi);
    // Removed through FileUtils: gone at once.
    ASSERT_TRUE(files_->removeFile(inMidi));
    EXPECT_EQ(files_->fullPathForFilename("song.mid"), (root_ / "Audio" / "song.mid").string());

    // A name not found is looked for again next time.
    EXPECT_EQ(files_->fullPathForFilename("late.txt"), "");
    // Written without the file utilities and with no purge, so finding it next shows that the
    // earlier miss was not remembered.
    write(root_ / "Audio" / "late.txt", "late");
    EXPECT_EQ(files_->fullPathForFilename("late.txt"), (root_ / "Audio" / "late.txt").string());

    // New search paths start afresh.
    files_->setSearchPaths({"Midi"});
    EXPECT_EQ(files_->fullPathForFilename("late.txt"), "");
    // The Midi copy was removed above and Audio is no longer searched, so the name has nowhere
    // left to be found.
    EXPECT_FALSE(files_->isFileExist("song.mid"));
}

}  // namespace
