#pragma once
// Imports any Standard MIDI File as one of the player's songs: its melody is
// picked and reduced (MelodyReducer.h gives the rules), written with the MIDI
// library as a format-0 file "<md5 of the source>.mid" in the library's
// directory (first under a temporary name, then renamed), with the source's
// tempo and time signature events and its title as the track name; the
// library's index is updated last. Importing the same bytes again replaces
// that song's entry and file, in its place. A failed import leaves the
// library and its directory as they were. Main thread only (the MIDI
// library's loads share one working file).

#include <string>

#include "songs/SongLibrary.h"

struct SongImportOptions {
    int track = -1;                  // the melody's track (0-based, as mididump counts); -1 chooses
    SongLibrary* library = nullptr;  // where the song goes; null: SongLibrary::shared()
};

struct SongImportResult {
    std::string error;     // why the file was not imported; empty on success
    int songNumber = -1;   // the song's number in the catalogue: 39 + its place in the library
    bool replaced = false; // the same bytes had been imported before
    ImportedSong song;     // the library's entry
    bool ok() const { return error.empty(); }
};

// Source files larger than this are refused.
inline constexpr long long kMaxSongSourceBytes = 64LL << 20;

// `path` may be relative (to the working directory). The error text names no
// path; it reads after the file's name ("not a Standard MIDI File").
SongImportResult importSong(const std::string& path, const SongImportOptions& options = {});
