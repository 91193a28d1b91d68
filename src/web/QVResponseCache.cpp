/*
 * Keeps one file per URL and answers from it while it is young enough. store, load and remove all
 * reach the file through pathFor, so the URL must be the same string each time; no index is held
 * in memory.
 */
#include "web/QVResponseCache.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "web/MD5.h"

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string directory) {
    // An empty name stays empty, since a slash alone would mean the root directory.
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

}  // namespace

QVResponseCache::QVResponseCache()
    : QVResponseCache(engine::FileUtils::getInstance()->getCachePath() + "http-cache/") {}

QVResponseCache::QVResponseCache(std::string directory) : directory_(withSlash(std::move(directory))) {}

std::string QVResponseCache::pathFor(const std::string& url) const { return directory_ + MD5::md5(url) + ".json"; }

bool QVResponseCache::store(const std::string& url, const std::string& body) {
    std::error_code error;
    fs::create_directories(directory_, error);
    if (error) return false;
    const std::vector<unsigned char> bytes(body.begin(), body.end());
    return engine::FileUtils::getInstance()->writeDataToFile(bytes, pathFor(url));
}

bool QVResponseCache::load(const std::string& url, double maxAgeSeconds, std::string& body) const {
    const std::string path = pathFor(url);
    std::error_code error;
    // With no age limit the file's time isn't read at all. With a limit of 60, a file written 61
    // seconds ago is a miss; one dated in the future has a negative age and counts as fresh.
    if (maxAgeSeconds > 0) {
        const fs::file_time_type written = fs::last_write_time(path, error);
        if (error) return false;
        const std::chrono::duration<double> age = fs::file_time_type::clock::now() - written;
        if (age.count() > maxAgeSeconds) return false;
    }
    bool ok = false;
    const std::vector<unsigned char> bytes = engine::FileUtils::getInstance()->getFileData(path, &ok);
    if (!ok) return false;
    body.assign(bytes.begin(), bytes.end());
    return true;
}

bool QVResponseCache::remove(const std::string& url) {
    std::error_code error;
    fs::remove(pathFor(url), error);
    // Tells whether the file is gone, so a URL that was never stored also gives true.
    return !fs::exists(pathFor(url), error);
}
