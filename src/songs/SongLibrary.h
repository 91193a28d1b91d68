#pragma once
// The player's own songs: the melody files made by importSong, kept in
// "<writable directory>/songs/", and their index "library.json" there, in
// import order. The index is the one truth: a melody file it does not name is
// not a song. Every change is written at once, to a temporary file renamed
// over the index, so a crash leaves either the old index or the new one.
// Main thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ImportedSong {
    std::string title;      // UTF-8, one line
    std::string source;     // file name the song was imported from (no directory)
    std::string md5;        // of the source's bytes, 32 lower-case hex digits
    std::string file;       // melody file name in the songs directory; best records are keyed by it
    int track = -1;         // the source track the melody came from (0-based)
    int notes = 0;          // melody notes
    int lowest = 0;         // lowest and highest note, 0-127
    int highest = 0;
};

class SongLibrary {
public:
    // The library of the engine's current writable directory, read on first
    // use and again whenever that directory changes or its index file does
    // (another process imported a song).
    static SongLibrary& shared();

    // A library over `directory` (made when a song is added), read from its
    // index now. An index that cannot be read gives an empty library (logged).
    explicit SongLibrary(std::string directory);

    const std::string& directory() const { return directory_; }
    // Full path of a file in the songs directory.
    std::string pathOf(const std::string& file) const;

    // In import order; valid until the next change.
    const std::vector<ImportedSong>& songs() const { return songs_; }
    // Index of the song imported from bytes with this digest, or -1.
    int find(const std::string& md5) const;

    // Adds the song at the end, or replaces the one with the same digest in
    // its place; then writes the index. The song's index, or -1 with `error`
    // set (the library is then unchanged).
    int put(const ImportedSong& song, std::string& error);
    // Removes song `index` and writes the index, then deletes its melody file.
    // False with `error` set for an index out of range or an index file that
    // cannot be written (nothing changes then).
    bool remove(int index, std::string& error);

    // Reads the index again.
    void reload();
    // Whether the index file has changed since it was last read or written here.
    bool isStale() const;

private:
    bool save(const std::vector<ImportedSong>& songs, std::string& error) const;
    // Size and modification time of the index file, or zeros when there is none.
    std::pair<std::uintmax_t, long long> indexStamp() const;

    std::string directory_;  // ends with '/'
    std::vector<ImportedSong> songs_;
    std::pair<std::uintmax_t, long long> stamp_{0, 0};
};
