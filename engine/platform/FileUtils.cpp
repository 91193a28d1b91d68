#include "engine/platform/FileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;
namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

bool isRegularFile(const std::string& path) {
    // stat() directly: std::filesystem would first split the path into parts.
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() {
    std::error_code ec;
    resourceRoot_ = withSlash(fs::current_path(ec).string());
}

void FileUtils::setResourceRoot(const std::string& dir) {
    std::error_code ec;
    resourceRoot_ = withSlash(dir.empty() ? fs::current_path(ec).string() : dir);
    forgetLookups();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    forgetLookups();
    for (const auto& p : paths) addSearchPath(p);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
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
    ++lookupGeneration_;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    if (auto it = foundPaths_.find(name); it != foundPaths_.end()) return it->second;
    std::string candidate;
    for (const auto& dir : searchPaths_) {
        candidate.assign(dir).append(name);
        if (isRegularFile(candidate)) return foundPaths_.emplace(name, std::move(candidate)).first->second;
    }
    candidate.assign(resourceRoot_).append(name);
    if (isRegularFile(candidate)) return foundPaths_.emplace(name, std::move(candidate)).first->second;
    return {};
}

std::vector<unsigned char> FileUtils::getFileData(const std::string& name, bool* ok) const {
    std::vector<unsigned char> data;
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
    const auto data = getFileData(name);
    return std::string(data.begin(), data.end());
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::removeFile(const std::string& path) const {
    forgetLookups();
    std::error_code ec;
    fs::remove(path, ec);
    return !fs::exists(path, ec);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const {
    const std::string temp = path + ".part" + std::to_string(::getpid());
    FILE* fp = std::fopen(temp.c_str(), "wb");
    if (fp == nullptr) return false;
    const bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), fp) == data.size();
    // On disk before the rename, so that after a power cut the name holds the
    // old file or the whole new one, never an empty one.
    const bool synced = written && std::fflush(fp) == 0 && ::fsync(::fileno(fp)) == 0;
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
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        dir = std::string(xdg) + "/viduv";
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        dir = std::string(home) + "/.local/share/viduv";
    } else {
        dir = "/tmp/viduv";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    return withSlash(dir);
}

void FileUtils::setWritablePath(const std::string& dir) { writableOverride_ = dir; }

}  // namespace engine
