// viduv-service export DIR: every reply and banner as a static file, at the
// path the game asks for with the query string mapped to path segments:
//   /sys/config?userId=..&bid=B&bvrs=V&os=OS  ->  sys/config/B/OS/V.json
//       (one file for every version that an update of B and OS names, and
//       for every --bvrs given, "1.2" always), else sys/config/default.json
//   /ad/popup                ->  ad/popup.json
//   /attachment?id=N         ->  attachment/N.png or attachment/N.jpg
//   /device/piano            ->  device/piano.html
// userId is not part of any reply. Each file is written beside its place and
// renamed into it, so a web server never serves half a file.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "service/NoticeStore.h"
#include "service/ServiceCommands.h"
#include "service/ServiceReplies.h"

namespace service {
namespace {

namespace fs = std::filesystem;

// The version the game reports of itself.
constexpr const char* kGameVersion = "1.2";

bool writeFile(const fs::path& path, const std::string& bytes, std::string& error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot make " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        error = "cannot write " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "viduv-service export: %s\n", message.c_str());
    return 1;
}

}  // namespace

int exportCommand(const Words& words) {
    std::string dir;
    std::string db = kDefaultDb;
    std::string publicBase;
    std::set<std::string> versions = {kGameVersion};
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool valued = word == "--db" || word == "--public-base" || word == "--bvrs";
        if (valued && i + 1 >= words.size()) {
            std::fprintf(stderr, "viduv-service export: %s needs a value\n%s", word.c_str(), usage());
            return 2;
        }
        if (word == "--db") db = words[++i];
        else if (word == "--public-base") publicBase = words[++i];
        else if (word == "--bvrs") versions.insert(words[++i]);
        else if (word.rfind("--", 0) != 0 && dir.empty()) dir = word;
        else {
            std::fprintf(stderr, "viduv-service export: unexpected argument %s\n%s", word.c_str(), usage());
            return 2;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr, "viduv-service export: needs a directory\n%s", usage());
        return 2;
    }
    for (const std::string& v : versions)
        if (versionParts(v).empty() || !isPlainName(v)) return fail("--bvrs must be a version like 1.2, not \"" + v + "\"");
    if (!checkPublicBase(publicBase)) return fail("--public-base must be an http or https address without a query");

    std::string error;
    std::unique_ptr<NoticeStore> store = NoticeStore::open(db, NoticeStore::Mode::ReadOnly, error);
    if (!store) return fail(error);

    const fs::path root(dir);
    int files = 0;
    auto write = [&](const fs::path& relative, const std::string& bytes) {
        if (!writeFile(root / relative, bytes, error)) return false;
        ++files;
        return true;
    };

    const std::vector<Update> updates = store->updates();
    if (!write("sys/config/default.json", configReply(std::nullopt))) return fail(error);
    std::map<std::pair<std::string, std::string>, std::set<std::string>> targets;  // (bid, os) -> versions
    for (const Update& u : updates) {
        // Checked when published; a database edited by other means could hold anything.
        if (!isPlainName(u.bid) || !isPlainName(u.os) || !isPlainName(u.version)) continue;
        targets[{u.bid, u.os}].insert(u.version);
    }
    for (auto& [target, named] : targets) {
        named.insert(versions.begin(), versions.end());
        for (const std::string& v : named) {
            const auto offer = offeredUpdate(updates, target.first, target.second, v);
            if (!write(fs::path("sys/config") / target.first / target.second / (v + ".json"), configReply(offer)))
                return fail(error);
        }
    }

    const std::vector<Notice> notices = store->notices();
    if (!write("ad/popup.json", noticesReply(notices, publicBase))) return fail(error);
    for (const Notice& n : notices) {
        const std::optional<Banner> banner = store->banner(n.bannerId);
        if (!banner) continue;
        const char* extension = banner->contentType == "image/png" ? ".png" : ".jpg";
        if (!write(fs::path("attachment") / (std::to_string(banner->id) + extension), banner->bytes)) return fail(error);
    }
    if (!write("device/piano.html", devicePage())) return fail(error);
    std::printf("exported %d files to %s\n", files, dir.c_str());
    return 0;
}

}  // namespace service
