/*
 * Carries out the song library requests that come from the command line or from a file dropped on
 * the window. The import, list and remove commands run in place of the game and yield an exit
 * code. A --song-file import instead writes the new song number into the options, so the launch
 * can go on as if --song had been given. Dropped files take the same importer and then update the
 * home scene if it is on screen.
 */
#include "desktop/SongCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "desktop/SystemLink.h"
#include "home/HelloWorld.h"
#include "songs/SongCatalogue.h"
#include "songs/SongImporter.h"
#include "songs/SongLibrary.h"

namespace desktop {

namespace {

// The game's two modes, whose best records an imported song may have.
constexpr int kRecordModes[] = {0, 2};

std::string displayName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

void printImported(const SongImportResult& r) {
    std::printf("imported \"%s\": %d notes, keys %d-%d\n", r.song.title.c_str(), r.song.notes, r.song.lowest,
                r.song.highest);
    // Standard output may be buffered when it is not a terminal; flushing makes the line appear as
    // soon as its import is done.
    std::fflush(stdout);
}

// A bad file does not stop the rest. With three files and one failure, two songs are imported and
// the exit code is 1.
int runImport(const LaunchOptions& options) {
    int failures = 0;
    for (const std::string& file : options.importFiles) {
        SongImportOptions importOptions;
        if (options.track) importOptions.track = *options.track;
        const SongImportResult result = importSong(file, importOptions);
        if (result.ok()) {
            printImported(result);
        } else {
            std::fprintf(stderr, "viduv: %s: %s\n", displayName(file).c_str(), result.error.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int runListSongs() {
    for (int n = 0; n < SongCatalogue::songCount(); ++n) std::printf("%d %s\n", n, SongCatalogue::title(n));
    return 0;
}

int runRemoveSong(int number) {
    if (!SongCatalogue::isImported(number)) {
        std::fprintf(stderr, "viduv: song %d is not an imported song (imported songs are %d to %d)\n", number,
                     SongCatalogue::kSongCount, SongCatalogue::songCount() - 1);
        return 1;
    }
    SongLibrary& library = SongLibrary::shared();
    // Copied before the removal, because the file name and title are still needed once the library
    // has dropped the entry. Imported songs are numbered after the built-in ones: with kSongCount
    // at 39, song 41 is index 2.
    const ImportedSong song = library.songs()[static_cast<size_t>(number - SongCatalogue::kSongCount)];
    std::string error;
    if (!library.remove(number - SongCatalogue::kSongCount, error)) {
        std::fprintf(stderr, "viduv: song %d cannot be removed: %s\n", number, error.c_str());
        return 1;
    }
    engine::SettingsStore* settings = engine::SettingsStore::getInstance();
    for (const int mode : kRecordModes) settings->remove(song.file + "_" + std::to_string(mode));
    settings->flush();
    std::printf("removed %d \"%s\"\n", number, song.title.c_str());
    return 0;
}

}  // namespace

bool wantsSongLibraryCommand(const LaunchOptions& options) {
    return !options.importFiles.empty() || options.listSongs || options.removeSong.has_value();
}

int runSongLibraryCommand(const LaunchOptions& options) {
    if (!options.importFiles.empty()) return runImport(options);
    if (options.listSongs) return runListSongs();
    if (options.removeSong) return runRemoveSong(*options.removeSong);
    return 0;
}

bool importSongFile(LaunchOptions& options, std::string& error) {
    SongImportOptions importOptions;
    if (options.track) importOptions.track = *options.track;
    const SongImportResult result = importSong(options.songFile, importOptions);
    if (!result.ok()) {
        error = displayName(options.songFile) + ": " + result.error;
        return false;
    }
    printImported(result);
    // Set on success alone; after a failed import `options.song` is as it was.
    options.song = result.songNumber;
    return true;
}

std::string songNumberProblem(const LaunchOptions& options) {
    // The upper bound is enough here, as the parser has already refused negative numbers. The
    // count includes imported songs, so it has to be current when this is called.
    if (!options.song || *options.song < SongCatalogue::songCount()) return "";
    return "--song must be a song number from 0 to " + std::to_string(SongCatalogue::songCount() - 1) + ", not '" +
           std::to_string(*options.song) + "'";
}

bool isSongFileName(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative char values, hence the unsigned char parameter. "Tune.MID"
    // gives ".mid".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mid" || extension == ".midi" || extension == ".kar" || extension == ".rmi";
}

int handleDroppedFile(const std::string& path) {
    if (!isSongFileName(path)) {
        std::fprintf(stderr, "viduv: %s is not a MIDI file (.mid, .midi, .kar, .rmi); not imported\n",
                     displayName(path).c_str());
        return -1;
    }
    const SongImportResult result = importSong(path);
    // May be null when another scene is showing. The import still counts then, and just the
    // on-screen reaction is left out.
    HelloWorld* home = homeOnScreen();
    if (!result.ok()) {
        std::fprintf(stderr, "viduv: %s: %s\n", displayName(path).c_str(), result.error.c_str());
        if (home) home->showUnplayableSongTip();
        return -1;
    }
    printImported(result);
    if (home) home->showImportedSong(result.songNumber);
    return result.songNumber;
}

}  // namespace desktop
