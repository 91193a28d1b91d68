/*
 * Relays between the game and the platform's piano object. Commands go straight to imp_, which the
 * constructor creates, and their results come straight back. Events travel the other way: the
 * platform code finds the singleton through existingInstance() and calls a piano... method, which
 * passes the event to the current delegate and, for some events, to the notification center.
 */
#include "piano/BlePianoConnector.h"

#include "engine/event/NotificationCenter.h"
#include "piano/BlePianoConnectorImp.h"

namespace {

BlePianoConnector* gConnector = nullptr;

void post(const char* name) { engine::NotificationCenter::getInstance()->postNotification(name, nullptr); }

}  // namespace

BlePianoConnector::BlePianoConnector() : imp_(createBlePianoConnectorImp()) {}

// Creation and delegate change are separate steps, so a second call with another delegate keeps
// the connector and its link and redirects just the later events.
BlePianoConnector* BlePianoConnector::getInstance(BlePianoConnectorDelegate* delegate) {
    BlePianoConnector* connector = getInstance();
    connector->delegate_ = delegate;
    return connector;
}

BlePianoConnector* BlePianoConnector::getInstance() {
    // Events that arrive while the implementation is being made (the host's
    // constructor calling back) find no connector yet and are dropped.
    if (gConnector == nullptr) gConnector = new BlePianoConnector();
    return gConnector;
}

BlePianoConnector* BlePianoConnector::existingInstance() { return gConnector; }

void BlePianoConnector::start() { imp_->start(); }
void BlePianoConnector::stop() { imp_->stop(); }
void BlePianoConnector::pause() { imp_->pause(); }
void BlePianoConnector::resume() { imp_->resume(); }
void BlePianoConnector::autoConnect() { imp_->autoConnect(); }
void BlePianoConnector::autoDisconnect() { imp_->autoDisconnect(); }
bool BlePianoConnector::isConnected() { return imp_->isConnected(); }
float BlePianoConnector::standardWaterflowLightOnTime() { return imp_->standardWaterflowLightOnTime(); }
int BlePianoConnector::getTotalKeyNum() { return imp_->readTotalKeyNum(); }
void BlePianoConnector::getWheelValue(unsigned& pitch, unsigned& mod) {
    (void)pitch;
    (void)mod;
}
void BlePianoConnector::writeAllLightOn(bool on) { imp_->writeAllLightOn(on); }
void BlePianoConnector::writeLightOn(unsigned key, bool on) { imp_->writeLightOn(static_cast<int>(key), on); }

// delegate_ is read after post() returns, so a delegate replaced or cleared by then decides who
// gets onConnected.
void BlePianoConnector::pianoConnected() {
    post(BlePiano::kConnectNotification);
    if (delegate_ != nullptr) delegate_->onConnected();
}

void BlePianoConnector::pianoDisconnected(BlePianoErrorType error) {
    post(BlePiano::kDisconnectNotification);
    if (delegate_ != nullptr) delegate_->onDisconnected(error);
}

void BlePianoConnector::pianoPause() {
    if (delegate_ != nullptr) delegate_->onPause();
}

void BlePianoConnector::pianoResume() {
    if (delegate_ != nullptr) delegate_->onResume();
}

// The delegate hears every command, but a notification needs one of the three branches. A key
// release, such as command 20 with state 0, matches none and posts nothing. Mode and select are
// tested without looking at state, so they post for state 0 too.
void BlePianoConnector::pianoCommand(unsigned command, unsigned value, unsigned state) {
    if (delegate_ != nullptr) delegate_->onCommand(command, value, state);
    if (command == BlePiano::kModeCommand) {
        post(BlePiano::kModeNotification);
    } else if (command == BlePiano::kSelectCommand) {
        post(BlePiano::kSelectNotification);
    } else if (command <= BlePiano::kLastKeyCommand && state != 0) {
        post(BlePiano::isBlackKey(command) ? BlePiano::kBlackDownNotification : BlePiano::kWhiteDownNotification);
    }
}
