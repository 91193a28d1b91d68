#pragma once
// The one object through which the game talks to the light-up piano: it
// starts and stops the link, tells whether a piano is connected, lights keys,
// and turns the piano's events into calls on a single delegate and into the
// engine notifications of BlePianoEvents.h (notification first, then the
// delegate, for connect and disconnect; the delegate first for commands).
//
// One instance per process, made by the first getInstance call together with
// the platform implementation (and so the host's piano object); it lives until
// the process ends. Main thread only: events arrive there too.

#include "piano/BlePianoConnectorDelegate.h"
#include "piano/BlePianoEvents.h"

class BlePianoConnectorImp;

class BlePianoConnector {
public:
    // Creates the connector on the first call, then makes `delegate` the
    // delegate, replacing any earlier one (null clears it).
    static BlePianoConnector* getInstance(BlePianoConnectorDelegate* delegate);
    // Creates the connector (with no delegate) on the first call; leaves the
    // delegate as it is.
    static BlePianoConnector* getInstance();
    // The connector, or null before the first getInstance call; never creates
    // it. Platform implementations deliver events through it.
    static BlePianoConnector* existingInstance();

    BlePianoConnector(const BlePianoConnector&) = delete;
    BlePianoConnector& operator=(const BlePianoConnector&) = delete;

    // --- commands, forwarded to the platform implementation ---------------
    void start();           // scan for and connect to the piano
    void stop();            // drop the link
    void pause();
    void resume();
    void autoConnect();     // let the host reconnect to a known piano by itself
    void autoDisconnect();  // end that automatic reconnection
    bool isConnected();
    float standardWaterflowLightOnTime();
    int getTotalKeyNum();
    // Leaves both outputs untouched: the platform gives no wheel values.
    void getWheelValue(unsigned& pitch, unsigned& mod);
    void writeAllLightOn(bool on);
    // key: the piano's key code (1 is its lowest C), passed on unchanged.
    void writeLightOn(unsigned key, bool on);

    // --- events, called by the platform implementation ------------------
    void pianoConnected();                             // "bleConnect", then onConnected
    void pianoDisconnected(BlePianoErrorType error);   // "bleDisconnect", then onDisconnected
    void pianoPause();                                 // onPause only
    void pianoResume();                                // onResume only
    // The delegate's onCommand, then "bleMode" (135), "bleSelect" (136), or
    // for a pressed key (0 to 132, state non-zero) "bleBlackDown" / "bleWhiteDown".
    void pianoCommand(unsigned command, unsigned value, unsigned state);

    BlePianoConnectorDelegate* getDelegate() const { return delegate_; }

private:
    BlePianoConnector();
    ~BlePianoConnector() = default;

    BlePianoConnectorDelegate* delegate_ = nullptr;  // not owned
    BlePianoConnectorImp* imp_ = nullptr;            // owned, never released
};
