#pragma once
// The display title of an imported song: the first track-name or text event
// of its file (in track order, then event order), decoded as UTF-8, else as
// GBK, else as Latin-1; else the file's name without its extension.

#include <string>

struct MidiFile;

namespace SongTitle {

// Longest title kept, in characters (code points); longer ones are cut.
inline constexpr std::size_t kMaxLength = 60;

// The bytes as UTF-8: unchanged when they are valid UTF-8, else converted
// from GBK when they are valid GBK, else from Latin-1 (which always works).
std::string decode(const std::string& bytes);

// A title cleaned for one line: control characters become spaces, runs of
// spaces one space, no space at either end, at most kMaxLength characters.
// `utf8` must be valid UTF-8.
std::string tidy(const std::string& utf8);

// The title of `file` (may be null); `fileName` is the path or name it came
// from. Karaoke tags ("@K...", "@V...") are skipped and "@T<title>" gives the
// title; so are names a sequencer makes up by itself ("Untitled", "Track 2",
// "Tempo Track", "Conductor"). Never empty: the last resort is "song".
std::string of(MidiFile* file, const std::string& fileName);

}  // namespace SongTitle
