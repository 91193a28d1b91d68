/*
 * Finds files by name along a list of search directories, reads, writes and removes them, and
 * chooses the directories for saved data and cache. A relative name is tried in each search path
 * in order and then in the resource root, and a hit is remembered. Whatever may make a remembered
 * hit wrong, such as a new search path or a file written or removed here, clears that memory and
 * raises a counter. Saved data goes to the first place that applies: an explicit override, an
 * environment variable, the user's data directory, or a private temporary directory for this run.
 */
#include "engine/platform/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

std::string withSlash(std::string dir) {
    // An empty string stays empty; a slash added to it would turn "no directory" into the file
    // system root.
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

bool isRegularFile(const std::string& path) {
    // stat() directly: std::filesystem would first split the path into parts.
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts, while a directory of that
    // name doesn't.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// $name when it holds an absolute path; relative ones are ignored, as the
// base-directory rules ask.
std::string absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// $HOME, else the password database's home of this user; empty when neither.
std::string homeDirectory() {
    std::string home = absoluteEnv("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
            home = pw->pw_dir;
    }
    return home;
}

// Creates the directory (and its parents); a directory made here is the
// user's alone (0700), as the base-directory rules ask.
void makeDirectory(const std::string& dir) {
    std::error_code ec;
    // create_directories returns true only when it made something, so the mode of a directory that
    // was already there is left alone.
    if (fs::create_directories(dir, ec)) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() {
    std::error_code ec;
    // The error_code form doesn't throw. If the working directory can't be read the root is empty,
    // and relative names are passed to the system as they stand.
    resourceRoot_ = withSlash(fs::current_path(ec).string());
}

void FileUtils::setResourceRoot(const std::string& dir) {
    std::error_code ec;
    // Search paths added earlier were joined to the old root and aren't rebased, so set the root
    // before adding relative ones.
    resourceRoot_ = withSlash(dir.empty() ? fs::current_path(ec).string() : dir);
    forgetLookups();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    forgetLookups();
    for (const auto& p : paths) addSearchPath(p);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    // An empty path stands for the resource root itself.
    std::string full = (!path.empty() && path.front() == '/') ? path : resourceRoot_ + path;
    full = withSlash(full);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), full);
    } else {
        searchPaths_.push_back(full);
    }
    forgetLookups();
}

void FileUtils::purgeCachedEntries() { forgetLookups(); }

void FileUtils::forgetLookups() const {
    foundPaths_.clear();
    // The counter rises even when no lookup was stored, because a file may have changed under a
    // cache that keeps its own parsed copy.
    ++lookupGeneration_;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    // A remembered path isn't checked on disk again, so a file deleted by another program still
    // counts as found until the lookups are forgotten.
    if (auto it = foundPaths_.find(name); it != foundPaths_.end()) return it->second;
    std::string candidate;
    for (const auto& dir : searchPaths_) {
        candidate.assign(dir).append(name);
        // The first directory that has the file wins: with "/a/" before "/b/", "x.png" comes from
        // "/a/x.png" even if both hold one.
        if (isRegularFile(candidate)) return foundPaths_.emplace(name, std::move(candidate)).first->second;
    }
    candidate.assign(resourceRoot_).append(name);
    if (isRegularFile(candidate)) return foundPaths_.emplace(name, std::move(candidate)).first->second;
    // Misses aren't stored, so a file that appears later is found without a purge.
    return {};
}

std::vector<unsigned char> FileUtils::getFileData(const std::string& name, bool* ok) const {
    std::vector<unsigned char> data;
    // Set to false up front, so that every early return reports failure. An empty file ends with
    // true and no bytes, which is how a caller tells it from a missing one.
    if (ok) *ok = false;
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return data;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return data;
    unsigned char buffer[64 * 1024];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, fp)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart and has
    // to be asked before fclose.
    const bool failed = std::ferror(fp) != 0;
    std::fclose(fp);
    if (failed) {
        data.clear();
        return data;
    }
    if (ok) *ok = true;
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    // A file that can't be read gives an empty string, the same as an empty file; callers who must
    // know use getFileData with `ok`.
    const auto data = getFileData(name);
    return std::string(data.begin(), data.end());
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::removeFile(const std::string& path) const {
    forgetLookups();
    std::error_code ec;
    fs::remove(path, ec);
    // The result says whether the path is gone, so removing a file that never existed also
    // succeeds. The path is used as given, without the search paths.
    return !fs::exists(path, ec);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const {
    // The temporary file sits beside its target because rename can't cross file systems; the
    // process id keeps two running programs from sharing one.
    const std::string temp = path + ".part" + std::to_string(::getpid());
    FILE* fp = std::fopen(temp.c_str(), "wb");
    if (fp == nullptr) return false;
    const bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), fp) == data.size();
    // On disk before the rename, so that after a power cut the name holds the
    // old file or the whole new one, never an empty one.
    const bool synced = written && std::fflush(fp) == 0 && ::fsync(::fileno(fp)) == 0;
    // fclose runs even after a failed write, so the handle isn't leaked, and its own result counts
    // because it can report a late write error.
    const bool closed = std::fclose(fp) == 0;
    if (!synced || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    // The new file may stand in front of one found before, or replace a list
    // or picture that a cache parsed from this path.
    forgetLookups();
    return true;
}

std::string FileUtils::getWritablePath() const {
    std::string dir;
    if (!writableOverride_.empty()) {
        dir = writableOverride_;
    } else if (const char* env = std::getenv("VIDUV_WRITABLE_DIR"); env != nullptr && *env != '\0') {
        dir = env;
    } else if (const std::string xdg = absoluteEnv("XDG_DATA_HOME"); !xdg.empty()) {
        dir = xdg + "/viduv";
    } else if (const std::string home = homeDirectory(); !home.empty()) {
        // With HOME at "/home/u" and no earlier choice, the result is
        // "/home/u/.local/share/viduv/".
        dir = home + "/.local/share/viduv";
    } else {
        // Returned directly because privateDirectory has already made it and added the slash; it
        // is empty when that failed.
        return privateDirectory();
    }
    makeDirectory(dir);
    return withSlash(dir);
}

std::string FileUtils::getCachePath() const {
    std::string dir;
    if (!cacheOverride_.empty()) {
        dir = cacheOverride_;
    } else if (const char* env = std::getenv("VIDUV_WRITABLE_DIR");
               !writableOverride_.empty() || (env != nullptr && *env != '\0')) {
        // A writable directory chosen for the run (tests) holds its cache too.
        return getWritablePath();
    } else if (const std::string xdg = absoluteEnv("XDG_CACHE_HOME"); !xdg.empty()) {
        dir = xdg + "/viduv";
    } else if (const std::string home = homeDirectory(); !home.empty()) {
        dir = home + "/.cache/viduv";
    } else {
        const std::string run = privateDirectory();
        // Without this test an empty result would turn into "cache" under the working directory.
        if (run.empty()) return run;
        dir = run + "cache";
    }
    makeDirectory(dir);
    return withSlash(dir);
}

void FileUtils::setCachePath(const std::string& dir) { cacheOverride_ = dir; }

std::string FileUtils::privateDirectory() const {
    // Both outcomes are remembered: a success keeps one directory for the whole run, and a failure
    // isn't retried or logged again.
    if (!privateDirectory_.empty() || privateDirectoryFailed_) return privateDirectory_;
    const std::string tmp = absoluteEnv("TMPDIR");
    std::string pattern = (tmp.empty() ? std::string("/tmp") : tmp) + "/viduv-XXXXXX";
    // mkdtemp makes a new directory of an unguessable name, mode 0700.
    if (::mkdtemp(pattern.data()) != nullptr) {
        // mkdtemp has replaced the six X characters in place, so the pattern now holds the real
        // name.
        privateDirectory_ = withSlash(pattern);
        log(LogLevel::Warning,
            "viduv: no home directory; this run keeps its files in the private directory %s, where no later run looks",
            privateDirectory_.c_str());
    } else {
        privateDirectoryFailed_ = true;
        log(LogLevel::Error, "viduv: no home directory and no private directory (%s): nothing is kept",
            std::strerror(errno));
    }
    return privateDirectory_;
}

void FileUtils::setWritablePath(const std::string& dir) { writableOverride_ = dir; }

}  // namespace engine
