#pragma once
// Receiver of the piano's events; the connector calls one at a time (see
// BlePianoConnector::getInstance). Every operation has an empty default, so an
// implementer overrides only what it needs. The connector holds a plain
// pointer: a delegate that goes away must clear itself first.

#include "piano/BlePianoEvents.h"

class BlePianoConnectorDelegate {
public:
    virtual void onConnected() {}
    // Any error value means the link is down (see BlePianoErrorType).
    virtual void onDisconnected(BlePianoErrorType error) { (void)error; }
    virtual void onPause() {}
    virtual void onResume() {}
    // command: key 0 to 132, 135 mode, 136 select; value carries nothing the
    // game reads; state: 0 released, otherwise pressed.
    virtual void onCommand(unsigned command, unsigned value, unsigned state) {
        (void)command;
        (void)value;
        (void)state;
    }

protected:
    ~BlePianoConnectorDelegate() = default;
};
