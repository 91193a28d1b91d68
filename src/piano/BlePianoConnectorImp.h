#pragma once
// The connector's platform implementation: the transport to the piano. Each
// build links exactly one definition of createBlePianoConnectorImp():
//   libviduv.so        BlePianoConnectorImpAndroid (the host's Java object)
//   desktop program    BlePianoConnectorImpDesktop (a MIDI keyboard, RtMidi)
//   headless tests     BlePianoConnectorImpHeadless (records the calls)
// An implementation hands the piano's events, on the main thread, to the
// connector singleton if it exists (BlePianoConnector::existingInstance()).

class BlePianoConnectorImp {
public:
    virtual ~BlePianoConnectorImp() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void autoConnect() = 0;
    virtual void autoDisconnect() = 0;
    virtual bool isConnected() = 0;
    virtual float standardWaterflowLightOnTime() = 0;
    virtual int readTotalKeyNum() = 0;
    // The wheels are read but nothing is returned (see BlePianoConnector::getWheelValue).
    virtual void readPitchValue() = 0;
    virtual void readModValue() = 0;
    virtual void writeAllLightOn(bool on) = 0;
    // key: the light-up piano's key code (1 is its lowest C), passed unchanged.
    virtual void writeLightOn(int key, bool on) = 0;
};

// Made once, by the connector's constructor; never destroyed. Never null.
BlePianoConnectorImp* createBlePianoConnectorImp();
