#pragma once
// What the game asks of the platform beyond the engine: a short vibration
// and one step of the sound volume. Each program links exactly one backend,
// which defines createGameHost():
//   GameHostImplAndroid.cpp  the host application's Java calls (libviduv.so)
//   GameHostImplDesktop.cpp  the mixer's effects volume and a log line (desktop, tests)
// Main thread only.

class GameHost {
public:
    virtual ~GameHost() = default;

    // Vibrates for `milliseconds`.
    virtual void vibrate(int milliseconds) = 0;
    // One volume step; `up` true is louder.
    virtual void changeVolume(bool up) = 0;

    // The installed host, else the platform's (made on first use, kept for
    // the run).
    static GameHost* getInstance();
    // Installs a host in place of the platform's (tests); not owned; null
    // goes back to the platform's.
    static void setInstance(GameHost* host);
};

// The platform's host; defined by the backend the program links.
GameHost* createGameHost();
