#pragma once
// The desktop program from start to exit, in the order the Android host
// would go: find the application package, create the application object,
// ask it for its GL context attributes, let it launch on a view of the
// window's size while the window, its GL context and renderer are made on
// the main thread (the launch on a thread of its own, joined before the
// window's view takes over), or on a headless view; then run frames until
// the director ends, the window closes or the frame count is reached. The
// sound device and the piano samples follow the first frame.
//
// Windowed frames take the real time between frames as dt and come on
// demand: the loop sleeps on its events while nothing on screen can change,
// handles input (and work posted from other threads, such as piano notes) as
// it arrives, and presents only frames that drew. --frames runs draw every
// frame; --screenshot and --headless runs step a fixed 1/60 s per frame,
// so their pictures and games are reproducible. A run with a frame limit, or
// an autoplayed game, goes as fast as the machine goes; a headless run
// without either (the home scene, a game nobody plays) is paced in real time,
// one frame per animation interval, instead of spinning at full CPU.

#include <optional>
#include <string>

#include "desktop/LaunchOptions.h"

namespace desktop {

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Why no window can be opened here, or empty when a display is named
// (DISPLAY or WAYLAND_DISPLAY set and not empty).
std::string missingDisplayReason();

// Frames a headless run lasts: --frames, else 30 for a screenshot asked for
// without a display and for the showcase; none (no limit) otherwise.
std::optional<long> headlessFrameLimit(const LaunchOptions& options);
// Whether a headless run with these options sleeps out the rest of each frame:
// true without a frame limit, unless an autoplayed classic game (which ends
// when its song is played) is asked for.
bool pacesHeadlessFrames(const LaunchOptions& options);

class InputRouter;
// Sends the files dropped on the window to the song library
// (SongCommands.h: handleDroppedFile).
void routeFileDrops(InputRouter& input);

// Runs the program; returns its exit code. Call once per process.
int runDesktop(const LaunchOptions& options);

}  // namespace desktop
