/*
 * Builds an ordered list of candidate directories on each call; the search takes the first that
 * holds a package, and the error text lists them all.
 */
#include "desktop/AssetLocator.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace desktop {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> candidates() {
    std::vector<std::string> places;
    // An empty variable counts as unset.
    if (const char* env = std::getenv("VIDUV_ASSETS"); env && *env) places.emplace_back(env);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, this place is left out.
    if (!ec) places.push_back(packageBesideProgram(exe.string()));
    return places;
}

}  // namespace

std::string packageBesideProgram(const std::string& executable) {
    // Resolves the dots by text alone: /usr/bin/viduv gives /usr/share/viduv.
    return (fs::path(executable).parent_path() / VIDUV_PACKAGE_FROM_BIN).lexically_normal().string();
}

std::string findAssetsDirectory() {
    for (const std::string& place : candidates()) {
        std::error_code ec;
        // With an error code, a place that cannot be examined is passed over instead of throwing.
        if (fs::is_directory(fs::path(place) / "res", ec)) {
            std::string dir = place;
            if (dir.back() != '/') dir += '/';
            return dir;
        }
    }
    return "";
}

std::string describeAssetSearch() {
    std::string text;
    for (const std::string& place : candidates()) {
        if (!text.empty()) text += ", ";
        text += place;
    }
    return text.empty() ? "(nowhere)" : text;
}

}  // namespace desktop
