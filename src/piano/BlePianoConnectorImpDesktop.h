#pragma once
// The connector's platform implementation on the desktop: a MIDI keyboard
// (through RtMidi) stands in for the light-up piano, as MidiKeyboardConfig
// describes. Linked into the desktop program by the target viduv_piano_desktop.
//
// start() opens the first input port (or the configured one) and, for the
// lights, the keyboard's output port; isConnected() reports an open input
// port. The MIDI system is ALSA where /dev/snd/seq exists, otherwise JACK (or
// the configured one); without it start() fails cleanly and a disconnection
// (error 0) is reported. A port that disappears is reported as a
// disconnection; after autoConnect() the keyboard is opened again whenever it
// (re)appears, until autoDisconnect() or stop().
//
// Events reach the connector on the main thread, inside Director::mainLoop
// (through the engine's MainThreadQueue), never during the call that caused
// them. Every operation is for the main thread; an RtMidi thread and a port
// watcher thread work behind it.

#include <memory>
#include <string>

#include "piano/BlePianoConnectorImp.h"
#include "piano/MidiKeyboardConfig.h"

class BlePianoConnectorImpDesktop : public BlePianoConnectorImp {
public:
    // The configuration that createBlePianoConnectorImp() uses (call it before
    // the connector is first asked for). Without it the bridge reads
    // MidiKeyboardConfig::fromEnvironment().
    static void setDefaultConfig(const MidiKeyboardConfig& config);

    explicit BlePianoConnectorImpDesktop(const MidiKeyboardConfig& config);
    // Closes the ports and stops the watcher.
    ~BlePianoConnectorImpDesktop() override;

    void start() override;
    void stop() override;  // also ends automatic reconnection
    void pause() override;   // keys and buttons are dropped until resume()
    void resume() override;
    void autoConnect() override;
    void autoDisconnect() override;
    bool isConnected() override;
    float standardWaterflowLightOnTime() override;  // 0: no waterflow lights
    int readTotalKeyNum() override;                 // 24 while connected, else 0
    void readPitchValue() override {}
    void readModValue() override {}
    // Lights every key 1 to 24, or puts out every light this bridge has lit.
    void writeAllLightOn(bool on) override;
    void writeLightOn(int key, bool on) override;

    // Full names of the open ports; empty when none.
    std::string inputPortName() const;
    std::string outputPortName() const;

    struct Link;

private:
    std::shared_ptr<Link> link_;
};
