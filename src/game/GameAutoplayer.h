#pragma once
// A perfect player for demos, tests and benchmarks. Every frame (or every
// `interval` seconds) it plays the lowest row's target of the running game
// once that target shows in the board window: by a touch on it, delivered
// through the GL view in window coordinates as the platform delivers touches,
// or by pressing the lit key on the piano (through the piano connector's
// event path). It does nothing while no game scene runs or once a game is
// over. Runs on the director's scheduler; main thread only.

#include <string>

class GameScene;

class GameAutoplayer {
public:
    enum class Input { Touch, Piano };

    explicit GameAutoplayer(Input input = Input::Touch, double interval = 0.0);
    ~GameAutoplayer();
    GameAutoplayer(const GameAutoplayer&) = delete;
    GameAutoplayer& operator=(const GameAutoplayer&) = delete;

    // Starts or stops playing every frame (scheduled on the director's scheduler).
    void start();
    void stop();
    bool isRunning() const { return running_; }

    // One frame of dt seconds: plays a note when one is due. Public so that a
    // caller with its own loop can drive it.
    void step(double dt);

    // Seconds of game time between two notes; 0 plays as soon as a target
    // shows, every frame. Takes effect from the next step.
    void setInterval(double seconds) { interval_ = seconds; }
    double getInterval() const { return interval_; }

    int getNotesPlayed() const { return notesPlayed_; }

    // The game layer of the running scene, or null.
    static GameScene* runningGame();

private:
    bool playOnce(GameScene* game);

    Input input_;
    double interval_;
    double sinceLast_ = 0.0;
    bool running_ = false;
    int notesPlayed_ = 0;
};
