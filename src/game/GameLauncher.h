#pragma once
// How a program jumps straight into a game (the desktop's --song, --mode and
// --autoplay options), and what the result layer shows once it is over (for
// --headless runs that print the result). Main thread only.

#include <string>

class GameAutoplayer;
class GameScene;

namespace GameLauncher {

struct Options {
    int song = 0;               // 0 to 38
    int mode = 0;               // 0 classic, 2 speed
    bool inReview = false;      // hides the piano toggle
    bool autoplay = false;      // a perfect player plays the game
    bool autoplayByPiano = false;  // ... by pressing the lit key instead of touching
};

// Builds the game scene and shows it: run when no scene is running yet,
// pushed over the running one otherwise. Starts the autoplayer when asked
// (it keeps playing after a replay). Null when the scene cannot be made.
GameScene* start(const Options& options);
// Why the game of the last start() cannot be played ("the game scene cannot be
// made", or "\"002_two_tigers.mid\" has no notes to play (...)" while the
// unplayable-song tip shows); empty when it can. For runs without a player.
std::string whyUnplayable();
// Stops and drops the autoplayer, if any.
void stopAutoplay();
GameAutoplayer* autoplayer();

// True once the running game shows its result layer.
bool isOver();
// What the result layer shows, on one line: "经典模式 0/42 最佳: 0:42", or
// "极速模式 2.300 最佳: 2,300"; a lost game shows "失败" in place of the
// score. Empty while no result is shown.
std::string resultText();

}  // namespace GameLauncher
