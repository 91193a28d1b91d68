#pragma once
// The song library from the command line and from the window:
//   --import FILE...   one line per file: on standard output
//                      imported "<title>": <notes> notes, keys <lowest>-<highest>
//                      or on standard error "viduv: <file>: <reason>"
//   --list-songs       "<song number> <title>" per song, built-in then imported
//   --remove-song N    an imported song (39 and up) and its best records
//   --song-file FILE   imported first, then played as --song
//   a dropped file     imported, then shown in the home list with its mode popup
// Results go to standard output, diagnostics to standard error. Main thread.

#include <string>

#include "desktop/LaunchOptions.h"

namespace desktop {

// Whether the options ask for one of the commands that run instead of the
// game (--import, --list-songs, --remove-song).
bool wantsSongLibraryCommand(const LaunchOptions& options);
// Runs that command; returns the exit code (0 when all went well, 1 when a
// file was not imported or the song cannot be removed).
int runSongLibraryCommand(const LaunchOptions& options);

// --song-file: imports the file and sets `options.song` to its song number.
// False with the reason (already prefixed with the file name) in `error`.
bool importSongFile(LaunchOptions& options, std::string& error);

// Why `options.song` names no song of the library (built-in or imported),
// as a usage error's text; "" when it names one or none is given.
std::string songNumberProblem(const LaunchOptions& options);

// Whether a dropped file's name says MIDI: .mid, .midi, .kar or .rmi, in any case.
bool isSongFileName(const std::string& path);

// A file dropped on the window: imports it; on success, when the home scene
// is on screen, its list shows the song and opens its mode popup; when the
// file cannot be imported, the scene on screen shows the unplayable-song tip.
// Files of other kinds are ignored. Returns the song number, or -1.
int handleDroppedFile(const std::string& path);

}  // namespace desktop
