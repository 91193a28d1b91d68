// songgen: turns the songs' note texts into the game's MIDI files, and makes
// the one-note files that the piano samples are rendered from.
//
//   songgen [-v] SONG.txt OUT.mid     write one song, then load it back and compare
//   songgen --notes SONG.txt...       print every note number the songs use
//   songgen --tone NOTE OUT.mid       one piano note (1.2 s held, 2 s long)
//   songgen --check FILE.mid...       load songs and check them as the game needs
//   songgen --compare SONGS/ MIDI/    every catalogue song has its text, and the
//                                     MIDI folder holds exactly what the texts make
//
// -v keeps the MIDI library's log lines. Exit status 0 on success, 1 on any
// failure (with the reason on stderr), 2 on wrong usage.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MelodyCheck.h"
#include "NoteText.h"
#include "SongWriter.h"
#include "songs/SongCatalogue.h"

namespace fs = std::filesystem;
using namespace songgen;

namespace {

// Applies both to note texts and to MIDI files checked on their own. Being above zero, it also
// keeps empty songs away from checkPlayable's and describe's use of the lowest and highest note.
constexpr int kMinNotes = 16;

int usage() {
    std::fputs(
        "usage: songgen [-v] SONG.txt OUT.mid\n"
        "       songgen --notes SONG.txt...\n"
        "       songgen --tone NOTE OUT.mid\n"
        "       songgen --check FILE.mid...\n"
        "       songgen --compare SONGS_DIR MIDI_DIR\n",
        stderr);
    return 2;
}

// Returns the exit status so that callers can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "songgen: %s\n", message.c_str());
    return 1;
}

bool readFile(const std::string& path, std::string& text) {
    // Binary mode keeps the bytes as they are on disk, which the exact comparison in sameBytes
    // depends on.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool loadSong(const std::string& path, Song& song, std::string& error) {
    std::string text;
    if (!readFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    // Parsing and the strip check go together, so no command that reads a note text accepts a song
    // the game could not show. The path is put in front here because neither function knows it.
    if (!parseNoteText(text, song, error) || !checkPlayable(song, kMinNotes, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Checks a loaded file as the game will use it; `song`, when given, must match
// it note for note.
bool checkMelody(const std::string& path, const Song* song, Melody& melody, std::string& error) {
    if (!loadMelody(path, melody, error)) return false;
    if (song) {
        // The sizes must be compared first: std::equal is given only the start of the melody's
        // lists and would read past their end if they were shorter. Note lengths are left out,
        // since writeSong shortens them on purpose.
        const bool same = melody.notes.size() == song->notes.size() &&
                          std::equal(song->notes.begin(), song->notes.end(), melody.notes.begin(),
                                     [](const SongNote& n, int note) { return n.note == note; }) &&
                          std::equal(song->notes.begin(), song->notes.end(), melody.ticks.begin(),
                                     [](const SongNote& n, int tick) { return n.startTick == tick; });
        if (!same) {
            error = path + " does not read back as the notes that were written";
            return false;
        }
        return true;
    }
    // With no text to compare against, the melody is wrapped in a Song for checkPlayable. That
    // looks only at the count and the note numbers, so a length of 0 does no harm.
    Song loaded;
    for (size_t i = 0; i < melody.notes.size(); ++i) loaded.notes.push_back({melody.notes[i], melody.ticks[i], 0});
    if (!checkPlayable(loaded, kMinNotes, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::string describe(const Melody& melody) {
    // The melody must not be empty, as both iterators are dereferenced. Callers get here only
    // after checkMelody has succeeded.
    const auto [low, high] = std::minmax_element(melody.notes.begin(), melody.notes.end());
    return std::to_string(melody.notes.size()) + " notes, " + noteName(*low) + " to " + noteName(*high);
}

int writeOne(const std::string& textPath, const std::string& outPath, bool verbose) {
    Song song;
    std::string error;
    if (!loadSong(textPath, song, error)) return fail(error);
    // Must exist before checkMelody loads the file, and lives until the function returns.
    LoadScratch scratch(verbose);
    Melody melody;
    // The file is written to its final place and then read back from there, so a failed comparison
    // leaves it on disk for inspection.
    if (!writeSong(song, outPath, error) || !checkMelody(outPath, &song, melody, error)) return fail(error);
    std::printf("%s: %s\n", outPath.c_str(), describe(melody).c_str());
    return 0;
}

int listNotes(const std::vector<std::string>& texts) {
    // Collects over all the songs, so each number is printed once and in rising order. Printing
    // waits until every text has loaded; on failure nothing reaches stdout.
    std::set<int> notes;
    for (const std::string& path : texts) {
        Song song;
        std::string error;
        if (!loadSong(path, song, error)) return fail(error);
        for (const SongNote& n : song.notes) notes.insert(n.note);
    }
    std::string line;
    for (int n : notes) line += (line.empty() ? "" : " ") + std::to_string(n);
    std::printf("%s\n", line.c_str());
    return 0;
}

int writeToneFile(const std::string& noteText, const std::string& outPath) {
    int note = -1;
    std::istringstream in(noteText);
    // The eof test demands that the number uses up the whole argument: "60" passes, while "60x"
    // and "60 " stop early and are refused.
    if (!(in >> note) || !in.eof() || note < 0 || note > 127) return fail("the note must be 0 to 127");
    std::string error;
    if (!writeTone(note, 1.2, 2.0, outPath, error)) return fail(error);
    return 0;
}

int checkFiles(const std::vector<std::string>& files, bool verbose) {
    LoadScratch scratch(verbose);
    int failures = 0;
    for (const std::string& path : files) {
        Melody melody;
        std::string error;
        if (!checkMelody(path, nullptr, melody, error)) {
            std::fprintf(stderr, "songgen: %s\n", error.c_str());
            ++failures;
            // A bad file does not end the run, so one call reports the problems of all the files;
            // the exit status remembers that there was one.
            continue;
        }
        std::printf("%s: format %d, %d track(s), %s\n", path.c_str(), melody.fileFormat, melody.trackCount,
                    describe(melody).c_str());
    }
    return failures ? 1 : 0;
}

bool sameBytes(const std::string& a, const std::string& b) {
    std::string x;
    std::string y;
    // An unreadable file counts as different, not as an error of its own.
    return readFile(a, x) && readFile(b, y) && x == y;
}

std::set<std::string> filesWithExtension(const std::string& dir, const std::string& extension) {
    std::set<std::string> names;
    std::error_code ec;
    // With the error code, a directory that cannot be opened yields an empty set instead of an
    // exception. In compare, this then shows up as a problem for each song of the catalogue.
    // Subdirectories are not searched.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

// Both sets start with everything found in the folders, and each catalogue song strikes out its
// own names. What remains at the end belongs to no song. The MIDI folder is only read: fresh files
// go to the scratch directory.
int compare(const std::string& songsDir, const std::string& midiDir, bool verbose) {
    LoadScratch scratch(verbose);
    std::set<std::string> texts = filesWithExtension(songsDir, ".txt");
    std::set<std::string> midis = filesWithExtension(midiDir, ".mid");
    int failures = 0;
    const auto problem = [&failures](const std::string& message) {
        std::fprintf(stderr, "songgen: %s\n", message.c_str());
        ++failures;
    };
    for (int n = 0; n < SongCatalogue::kSongCount; ++n) {
        const std::string midiName = SongCatalogue::midiFileName(n);
        const std::string stem = fs::path(midiName).stem().string();
        const std::string textPath = (fs::path(songsDir) / (stem + ".txt")).string();
        const std::string midiPath = (fs::path(midiDir) / midiName).string();
        // Struck out before anything can fail, so a song with a broken text is reported once and
        // not again as unused.
        texts.erase(stem + ".txt");
        midis.erase(midiName);
        Song song;
        std::string error;
        if (!loadSong(textPath, song, error)) {
            problem("song " + std::to_string(n) + ": " + error);
            continue;
        }
        // A wrong title does not skip the song; its MIDI file is still compared below, so both
        // problems appear in one run.
        if (song.title != SongCatalogue::title(n)) {
            problem(textPath + ": the title \"" + song.title + "\" is not the catalogue's \"" +
                    SongCatalogue::title(n) + "\"");
        }
        const std::string fresh = scratch.path(midiName);
        if (!writeSong(song, fresh, error)) {
            problem(error);
            continue;
        }
        Melody melody;
        // The order gives the most useful message: a missing file first, then a stale one. Only
        // when the bytes match is the file loaded, to show that it also reads back note for note.
        if (!fs::exists(midiPath)) {
            problem(midiPath + " is missing; run tools/songgen/make_songs.sh");
        } else if (!sameBytes(fresh, midiPath)) {
            problem(midiPath + " differs from what " + textPath + " makes; run tools/songgen/make_songs.sh");
        } else if (!checkMelody(midiPath, &song, melody, error)) {
            problem(error);
        }
    }
    // Leftovers count as failures too, so a text or MIDI file whose song left the catalogue cannot
    // linger unnoticed.
    for (const std::string& name : texts) problem("no catalogue song uses " + name);
    for (const std::string& name : midis) problem("no catalogue song uses " + name);
    if (failures) return 1;
    std::printf("%d songs match their note texts\n", SongCatalogue::kSongCount);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool verbose = false;
    // Recognised only as the first argument; anywhere else it is treated as an ordinary one. It
    // has no effect on --notes and --tone, which load no MIDI file.
    if (!args.empty() && args[0] == "-v") {
        verbose = true;
        args.erase(args.begin());
    }
    if (args.empty()) return usage();
    const std::string mode = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (mode == "--notes") return rest.empty() ? usage() : listNotes(rest);
    if (mode == "--tone") return rest.size() != 2 ? usage() : writeToneFile(rest[0], rest[1]);
    if (mode == "--check") return rest.empty() ? usage() : checkFiles(rest, verbose);
    if (mode == "--compare") return rest.size() != 2 ? usage() : compare(rest[0], rest[1], verbose);
    // rfind with position 0 tests for a prefix. Without it, a mistyped option followed by one
    // argument would be taken for a song path and an output path.
    if (mode.rfind("--", 0) == 0 || args.size() != 2) return usage();
    return writeOne(args[0], args[1], verbose);
}
