#pragma once
// Which MIDI ports the desktop bridge opens for the keyboard, from the port
// names the MIDI system lists (ALSA: "Client:Port 20:0"; JACK: "client:port";
// JACK with a2j, where every ALSA device shares the client "a2j":
// "a2j:Device [20] (capture): Port").
//
// Never opened: our own ports (names starting "viduv piano") and, unless
// asked for by name, the system's "Midi Through". A wanted name matches as a
// case-insensitive part of the port name. Pure functions.
//
// The bridge's platform calls are declared here too, so the desktop program
// links them whichever bridge it has: listMidiPorts and configurePianoBridge
// are defined by BlePianoConnectorImpDesktop.cpp (RtMidi) and by
// BlePianoConnectorImpHeadless.cpp (no MIDI: nothing to list).

#include <string>
#include <vector>

#include "piano/MidiKeyboardConfig.h"

namespace MidiPortChoice {

// Our own RtMidi clients' name prefix.
inline constexpr const char* kOwnClientPrefix = "viduv piano";
inline constexpr const char* kMidiThrough = "Midi Through";

// Whether a port belongs to one of our own clients.
bool isOwnPort(const std::string& name);
// Whether `part` is a part of `text`, ignoring ASCII case; an empty part is.
bool containsNoCase(const std::string& text, const std::string& part);
// The device a port belongs to: for a2j the device name ("a2j:Keys [20]
// (capture): Keys MIDI 1" gives "Keys"), else the client (the text before
// the first ':').
std::string deviceOf(const std::string& portName);

// Index in `names` of the input port to open, or -1. Empty `wanted`: the
// first port that is neither ours nor "Midi Through".
int pickInput(const std::vector<std::string>& names, const std::string& wanted);
// Index of the output port for the lights of the open input `input`, or -1.
// Empty `wanted`: the first output of the same client whose name holds the
// input's device name (so never another a2j device, nor "Midi Through" for
// a keyboard that is not "Midi Through" itself).
int pickOutput(const std::vector<std::string>& names, const std::string& input, const std::string& wanted);

}  // namespace MidiPortChoice

// The MIDI ports there are, as the bridge would see them with `config`'s
// MIDI system; `problem` says why there is none to list (no MIDI system, a
// build without RtMidi), empty otherwise.
struct MidiPortList {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::string problem;
};
MidiPortList listMidiPorts(const MidiKeyboardConfig& config);
// The configuration the bridge uses when the connector makes it; call before
// the connector is first asked for.
void configurePianoBridge(const MidiKeyboardConfig& config);
// While the bridge is held, the connector's autoConnect() only notes that it
// was asked (an autoDisconnect() or stop() takes that back); letting go does
// what was asked. A window holds it until its first frame is shown: looking
// for a keyboard (a MIDI client made, its ports listed) is then off the path
// to that frame. Main thread only.
void holdPianoBridge(bool held);
