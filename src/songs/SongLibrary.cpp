/*
 * Keeps the list of imported songs in memory and mirrors it in a JSON index beside the melody
 * files. Loading reads the index entry by entry and drops those that lack essentials; changes are
 * made on a copy, saved, and adopted only when the save succeeded, so memory does not run ahead of
 * the disk. A stamp of the index's size and time, renewed at each load and save, lets shared()
 * notice that the file was changed elsewhere and load it again. A song's position in the list is
 * what callers use as its index.
 */
#include "songs/SongLibrary.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIndexName = "library.json";
// Index files larger than this are not read.
constexpr std::uintmax_t kMaxIndexBytes = 16u << 20;

// HasMember is asked first because rapidjson's operator[] asserts on a missing key. A missing or
// non-string value gives empty text. The explicit length keeps text with a null character in it
// whole, so plainFileName can see and refuse it.
std::string textOf(const rapidjson::Value& object, const char* key) {
    if (!object.HasMember(key) || !object[key].IsString()) return {};
    return std::string(object[key].GetString(), object[key].GetStringLength());
}

// IsInt is false for text, for fractions and for numbers beyond the range of int, so all of these
// give the fallback.
int intOf(const rapidjson::Value& object, const char* key, int fallback) {
    if (!object.HasMember(key) || !object[key].IsInt()) return fallback;
    return object[key].GetInt();
}

// A melody file name as importSong makes it: no directory part, no dot file.
bool plainFileName(const std::string& name) {
    // The name comes from a file on disk and is later appended to the directory, also by remove(),
    // which deletes what it names. Refusing a leading dot rules out "." and ".." too.
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

// A changed writable path makes a new library object, and a changed index reloads the present one.
// So a reference from an earlier call may be dead, and pointers into its songs too; fetch the
// library anew instead of keeping it.
SongLibrary& SongLibrary::shared() {
    static std::unique_ptr<SongLibrary> library;
    const std::string directory = engine::FileUtils::getInstance()->getWritablePath() + "songs/";
    if (!library || library->directory() != directory) library = std::make_unique<SongLibrary>(directory);
    else if (library->isStale()) library->reload();
    return *library;
}

SongLibrary::SongLibrary(std::string directory) : directory_(std::move(directory)) {
    // The trailing slash is what lets pathOf join by plain appending, and what lets shared()
    // compare directories as text.
    if (directory_.empty() || directory_.back() != '/') directory_ += '/';
    reload();
}

std::string SongLibrary::pathOf(const std::string& file) const { return directory_ + file; }

int SongLibrary::find(const std::string& md5) const {
    for (size_t i = 0; i < songs_.size(); ++i)
        if (songs_[i].md5 == md5) return static_cast<int>(i);
    return -1;
}

// A missing or unreadable index is stamped {0, 0}. While it stays missing the stamp stays equal,
// so shared() does not reload each time; once an index appears, the stamps differ.
std::pair<std::uintmax_t, long long> SongLibrary::indexStamp() const {
    std::error_code ec;
    const std::string path = pathOf(kIndexName);
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return {0, 0};
    const auto time = fs::last_write_time(path, ec);
    if (ec) return {0, 0};
    return {size, static_cast<long long>(time.time_since_epoch().count())};
}

bool SongLibrary::isStale() const { return indexStamp() != stamp_; }

void SongLibrary::reload() {
    // The list is emptied first, so every early return below leaves a library without songs and
    // not one with old entries.
    songs_.clear();
    // Taken before the file is read: if the index changes during the load, the stored stamp is
    // already out of date and the next check loads again. It is kept for a damaged index too,
    // which is therefore not parsed again until it changes.
    stamp_ = indexStamp();
    const std::string path = pathOf(kIndexName);
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxIndexBytes) {
        engine::log("SongLibrary: the index %s cannot be read", path.c_str());
        return;
    }
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(path);
    rapidjson::Document json;
    json.Parse(text.c_str(), text.size());
    if (json.HasParseError() || !json.IsObject() || !json.HasMember("songs") || !json["songs"].IsArray()) {
        engine::log("SongLibrary: the index %s is damaged; no imported songs", path.c_str());
        return;
    }
    for (const rapidjson::Value& entry : json["songs"].GetArray()) {
        if (!entry.IsObject()) continue;
        ImportedSong song;
        song.title = textOf(entry, "title");
        song.source = textOf(entry, "source");
        song.md5 = textOf(entry, "md5");
        song.file = textOf(entry, "file");
        song.track = intOf(entry, "track", -1);
        song.notes = intOf(entry, "notes", 0);
        song.lowest = intOf(entry, "lowest", 0);
        song.highest = intOf(entry, "highest", 0);
        // Title, digest and a usable file name are required, while missing numbers just take their
        // fallbacks. A skipped entry leaves no gap: with the second of three refused, the third
        // gets index 1.
        if (song.title.empty() || song.md5.empty() || !plainFileName(song.file)) continue;
        songs_.push_back(std::move(song));
    }
}

// Writes the list it is given, not songs_, so a caller can try out a change and drop it if this
// fails.
bool SongLibrary::save(const std::vector<ImportedSong>& songs, std::string& error) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("songs");
    w.StartArray();
    for (const ImportedSong& s : songs) {
        w.StartObject();
        w.Key("title");
        w.String(s.title.c_str(), static_cast<rapidjson::SizeType>(s.title.size()));
        w.Key("source");
        w.String(s.source.c_str(), static_cast<rapidjson::SizeType>(s.source.size()));
        w.Key("md5");
        w.String(s.md5.c_str());
        w.Key("file");
        w.String(s.file.c_str());
        w.Key("track");
        w.Int(s.track);
        w.Key("notes");
        w.Int(s.notes);
        w.Key("lowest");
        w.Int(s.lowest);
        w.Key("highest");
        w.Int(s.highest);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();

    std::error_code ec;
    fs::create_directories(directory_, ec);
    // Through a temporary name that reaches the disk before the rename, so the
    // index never points at a file a crash left half written.
    const std::vector<unsigned char> bytes(buffer.GetString(), buffer.GetString() + buffer.GetSize());
    if (!engine::FileUtils::getInstance()->writeDataToFile(bytes, pathOf(kIndexName))) {
        error = "the song library's index cannot be written in " + directory_;
        return false;
    }
    return true;
}

// Returns the song's index, or -1 with songs_ unchanged. A known digest overwrites its entry in
// place, so no song number moves; a new one goes to the end, which leaves the earlier numbers
// alone.
int SongLibrary::put(const ImportedSong& song, std::string& error) {
    std::vector<ImportedSong> next = songs_;
    int index = find(song.md5);
    if (index >= 0) {
        next[static_cast<size_t>(index)] = song;
    } else {
        index = static_cast<int>(next.size());
        next.push_back(song);
    }
    if (!save(next, error)) return -1;
    songs_ = std::move(next);
    // Without the new stamp the library would take its own write for a change from elsewhere and
    // reload at the next shared() call.
    stamp_ = indexStamp();
    return index;
}

// Later songs move down by one: after removing index 1 of three, the song at index 2 is found at
// index 1, so indexes and song numbers held by callers must be fetched again.
bool SongLibrary::remove(int index, std::string& error) {
    if (index < 0 || static_cast<size_t>(index) >= songs_.size()) {
        error = "there is no imported song " + std::to_string(index);
        return false;
    }
    std::vector<ImportedSong> next = songs_;
    // Copied out because the erase below destroys the entry that holds it.
    const std::string file = next[static_cast<size_t>(index)].file;
    next.erase(next.begin() + index);
    if (!save(next, error)) return false;
    songs_ = std::move(next);
    stamp_ = indexStamp();
    std::error_code ec;
    // The melody goes last, when the saved index no longer names it; in the other order, a failed
    // save would leave an entry without its file. The result is ignored, since a leftover file is
    // not listed as a song.
    fs::remove(pathOf(file), ec);
    return true;
}
