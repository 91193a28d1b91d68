#pragma once
// The connector's platform implementation for headless runs (tests, whole
// games without a piano): no transport; it records every command it gets and
// answers the link queries from fields a test sets. A test plays the piano by
// calling the connector's events (pianoConnected, pianoCommand, ...) itself.
// Linked by the target viduv_piano_headless. Main thread only.

#include <string>
#include <vector>

#include "piano/BlePianoConnectorImp.h"

class BlePianoConnectorImpHeadless : public BlePianoConnectorImp {
public:
    // The instance the connector made, or null before the first
    // BlePianoConnector::getInstance call.
    static BlePianoConnectorImpHeadless* instance();

    BlePianoConnectorImpHeadless();
    ~BlePianoConnectorImpHeadless() override;

    // Answers of the queries.
    bool connected = false;
    float waterflowLightOnTime = 0.0f;
    int totalKeyNum = 0;

    // Every command in order, as "start", "writeLightOn 40 0", "writeAllLightOn 1", ...
    std::vector<std::string> calls;

    void start() override;
    void stop() override;
    void pause() override;
    void resume() override;
    void autoConnect() override;
    void autoDisconnect() override;
    bool isConnected() override;
    float standardWaterflowLightOnTime() override;
    int readTotalKeyNum() override;
    void readPitchValue() override;
    void readModValue() override;
    void writeAllLightOn(bool on) override;
    void writeLightOn(int key, bool on) override;
};
