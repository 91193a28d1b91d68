/*
 * Stands in for the piano link by writing each command as text to one ordered log, with the
 * queries logging themselves before they answer from public fields. The factory makes the object,
 * whose constructor publishes it through a pointer that instance() hands out. The bridge settings
 * are ignored, and the port list carries a problem text.
 */
#include "piano/BlePianoConnectorImpHeadless.h"

#include "piano/MidiPortChoice.h"

namespace {
BlePianoConnectorImpHeadless* gInstance = nullptr;
}

BlePianoConnectorImp* createBlePianoConnectorImp() { return new BlePianoConnectorImpHeadless(); }

MidiPortList listMidiPorts(const MidiKeyboardConfig&) {
    MidiPortList list;
    list.problem = "this program was built without MIDI support (RtMidi)";
    return list;
}

void configurePianoBridge(const MidiKeyboardConfig&) {}

void holdPianoBridge(bool) {}

BlePianoConnectorImpHeadless* BlePianoConnectorImpHeadless::instance() { return gInstance; }

BlePianoConnectorImpHeadless::BlePianoConnectorImpHeadless() {
    // The first live object keeps the pointer; a second one made beside it logs into its own calls
    // and is not what instance() returns.
    if (gInstance == nullptr) gInstance = this;
}

BlePianoConnectorImpHeadless::~BlePianoConnectorImpHeadless() {
    // Destroying a second object must leave the first one reachable.
    if (gInstance == this) gInstance = nullptr;
}

void BlePianoConnectorImpHeadless::start() { calls.emplace_back("start"); }
void BlePianoConnectorImpHeadless::stop() { calls.emplace_back("stop"); }
void BlePianoConnectorImpHeadless::pause() { calls.emplace_back("pause"); }
void BlePianoConnectorImpHeadless::resume() { calls.emplace_back("resume"); }
void BlePianoConnectorImpHeadless::autoConnect() { calls.emplace_back("autoConnect"); }
void BlePianoConnectorImpHeadless::autoDisconnect() { calls.emplace_back("autoDisconnect"); }

bool BlePianoConnectorImpHeadless::isConnected() {
    calls.emplace_back("isConnected");
    return connected;
}

float BlePianoConnectorImpHeadless::standardWaterflowLightOnTime() {
    calls.emplace_back("standardWaterflowLightOnTime");
    return waterflowLightOnTime;
}

int BlePianoConnectorImpHeadless::readTotalKeyNum() {
    // The logged text differs from the method's name, here and in the two reads below, so a test
    // must compare with "getTotalKeyNum".
    calls.emplace_back("getTotalKeyNum");
    return totalKeyNum;
}

void BlePianoConnectorImpHeadless::readPitchValue() { calls.emplace_back("getPitchValue"); }
void BlePianoConnectorImpHeadless::readModValue() { calls.emplace_back("getModValue"); }

void BlePianoConnectorImpHeadless::writeAllLightOn(bool on) {
    calls.push_back(std::string("writeAllLightOn ") + (on ? "1" : "0"));
}

void BlePianoConnectorImpHeadless::writeLightOn(int key, bool on) {
    calls.push_back("writeLightOn " + std::to_string(key) + (on ? " 1" : " 0"));
}
