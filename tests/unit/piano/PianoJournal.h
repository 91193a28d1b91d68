/*
 * Records calls and notifications as lines of text in one shared list, so that a test can compare
 * their relative order and not just their number. The constructor subscribes to six piano
 * notifications and the delegate overrides append to the same list; joined() makes one string of
 * it for a single comparison. The journal must outlive its use as a delegate, and its destructor
 * ends the subscriptions.
 */
#pragma once
// What the piano's events reached, in order: the delegate's calls
// ("onConnected", "onDisconnected 1", "onCommand 49 7 1", ...) and the piano
// notifications ("bleConnect", ...), in one list.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/event/NotificationCenter.h"
#include "piano/BlePianoConnectorDelegate.h"

namespace pianotest {

class PianoJournal : public BlePianoConnectorDelegate {
public:
    PianoJournal() : observer_(new Observer) {
        for (const char* name : {BlePiano::kConnectNotification, BlePiano::kDisconnectNotification,
                                 BlePiano::kModeNotification, BlePiano::kSelectNotification,
                                 BlePiano::kBlackDownNotification, BlePiano::kWhiteDownNotification}) {
            // The name is copied into the callback, which writes through this and so must not
            // outlive the journal.
            engine::NotificationCenter::getInstance()->addObserver(
                observer_, name, [this, n = std::string(name)](engine::Ref*) { lines.push_back(n); });
        }
    }
    ~PianoJournal() {
        // Unsubscribes before giving up the observer the subscriptions are registered under.
        engine::NotificationCenter::getInstance()->removeAllObservers(observer_);
        observer_->release();
    }
    // A copy would release the same observer twice, and the callbacks would still write to the
    // first journal.
    PianoJournal(const PianoJournal&) = delete;
    PianoJournal& operator=(const PianoJournal&) = delete;

    void onConnected() override { lines.emplace_back("onConnected"); }
    void onDisconnected(BlePianoErrorType error) override {
        lines.push_back("onDisconnected " + std::to_string(static_cast<int>(error)));
    }
    void onPause() override { lines.emplace_back("onPause"); }
    void onResume() override { lines.emplace_back("onResume"); }
    void onCommand(unsigned command, unsigned value, unsigned state) override {
        lines.push_back("onCommand " + std::to_string(command) + " " + std::to_string(value) + " " +
                        std::to_string(state));
    }

    std::string joined() const {
        std::string out;
        // The separator goes before each line but the first, so an empty journal gives an empty
        // string.
        for (const std::string& line : lines) out += (out.empty() ? "" : ", ") + line;
        return out;
    }

    std::vector<std::string> lines;

private:
    struct Observer : engine::Ref {};
    Observer* observer_;
};

}  // namespace pianotest
