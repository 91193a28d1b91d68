/*
 * Plays the light-up piano's part with a MIDI keyboard: incoming messages become piano commands,
 * and light commands become messages to an output port. The work is in Link, which three threads
 * share. The RtMidi input thread and the watcher thread just post tasks; opening, closing and
 * event delivery happen on the main thread. A mutex guards the input and the link flags, and a
 * session number lets queued tasks from an earlier link be recognised and dropped. Clients are
 * made on the first attempt to open, and shutdown() must run before a Link is destroyed.
 */
#include "piano/BlePianoConnectorImpDesktop.h"

#include <RtMidi.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "piano/BlePianoConnector.h"
#include "piano/MidiKeyboardMapping.h"
#include "piano/MidiPortChoice.h"

namespace {

// Our own clients' names start with this; their ports are never opened.
constexpr const char* kClientPrefix = MidiPortChoice::kOwnClientPrefix;
// The watcher looks at the ports once per period, so a keyboard that comes or goes is noticed
// after roughly a quarter of a second, plus the wait for the main thread's queue.
constexpr auto kWatchPeriod = std::chrono::milliseconds(250);

// Empty until setDefaultConfig() is called; createBlePianoConnectorImp() then reads the
// environment instead.
std::optional<MidiKeyboardConfig>& defaultConfig() {
    static std::optional<MidiKeyboardConfig> config;
    return config;
}

// holdPianoBridge(): whether the bridge is held, and the bridge whose
// autoConnect() waits for it to be let go.
struct Hold {
    // While this is true, autoConnect() records its link in `waiting` instead of opening. The weak
    // pointer keeps a waiting bridge from being held alive; if it is gone at release, nothing
    // happens.
    bool held = false;
    std::weak_ptr<BlePianoConnectorImpDesktop::Link> waiting;
};
Hold& hold() {
    static Hold state;
    return state;
}

// RtMidi reports problems here instead of throwing; the bridge checks the
// port state after each call, so the texts are not needed.
void ignoreRtMidiError(RtMidiError::Type, const std::string&, void*) {}
// libjack prints every failed attempt to reach a server; the watcher tries
// again and again while no server runs.
void ignoreJackMessage(const char*) {}

// Silences libjack through the copy RtMidi loaded, so the program needs no
// JACK headers or library of its own.
void silenceJack() {
    using SetFunction = void (*)(void (*)(const char*));
    // dlsym gives null when no loaded library has the name, and that function is then skipped.
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"})
        if (auto set = reinterpret_cast<SetFunction>(::dlsym(RTLD_DEFAULT, name))) set(ignoreJackMessage);
}

// True when a JACK server takes a client, asked through the libjack that
// RtMidi loaded (the program is built without JACK's headers).
bool jackServerAnswers(const char* clientName) {
    using Open = void* (*)(const char*, int, int*, ...);
    using Close = int (*)(void*);
    const auto open = reinterpret_cast<Open>(::dlsym(RTLD_DEFAULT, "jack_client_open"));
    const auto close = reinterpret_cast<Close>(::dlsym(RTLD_DEFAULT, "jack_client_close"));
    if (open == nullptr || close == nullptr) return false;
    // Without this option, opening a client may launch a JACK server, and the question would
    // change its own answer.
    constexpr int kNoStartServer = 0x01;  // JackNoStartServer
    void* client = open(clientName, kNoStartServer, nullptr);
    if (client == nullptr) return false;
    // The client served just to get an answer, so it is closed at once and leaves no entry in the
    // server.
    close(client);
    return true;
}

// RtMidi's constructors print their warnings (no JACK server, say) on
// std::cerr before an error callback can be set; while this lives they go to
// the log as debug lines instead.
class CerrToLog {
public:
    CerrToLog() : previous_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CerrToLog() {
        // std::cerr gets its own buffer back before the lines are logged, so that logging cannot
        // write into the text being read. It also must not keep a pointer to text_, which is about
        // to be destroyed.
        std::cerr.rdbuf(previous_);
        std::string line;
        while (std::getline(text_, line))
            if (!line.empty()) engine::log("piano: %s", line.c_str());
    }
    CerrToLog(const CerrToLog&) = delete;
    CerrToLog& operator=(const CerrToLog&) = delete;

private:
    // Must stay declared before previous_: members are initialised in declaration order, and the
    // initialiser of previous_ already hands this stream's buffer to std::cerr.
    std::stringstream text_;
    std::streambuf* previous_;
};

// An explicit choice is taken as it is, even if that system is absent. Otherwise the ALSA
// sequencer's device file decides: present means ALSA, missing means JACK.
RtMidi::Api chooseApi(MidiKeyboardApi wanted) {
    if (wanted == MidiKeyboardApi::ALSA) return RtMidi::LINUX_ALSA;
    if (wanted == MidiKeyboardApi::JACK) return RtMidi::UNIX_JACK;
    struct stat info {};
    return ::stat("/dev/snd/seq", &info) == 0 ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

const char* apiName(RtMidi::Api api) { return api == RtMidi::LINUX_ALSA ? "ALSA" : "JACK"; }

bool isCompiled(RtMidi::Api api) {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    for (RtMidi::Api a : apis) {
        if (a == api) return true;
    }
    return false;
}

// The position in the list is RtMidi's port number, so an index chosen from it can go to
// openPort() unchanged. Empty names are kept for that reason.
template <typename Port>
std::vector<std::string> portNames(Port& port) {
    std::vector<std::string> names;
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(port.getPortName(i));
    return names;
}

void reportConnected() {
    if (BlePianoConnector* connector = BlePianoConnector::existingInstance()) connector->pianoConnected();
}

void reportDisconnected(BlePianoErrorType error = BLE_PIANO_ERROR_NONE) {
    if (BlePianoConnector* connector = BlePianoConnector::existingInstance()) connector->pianoDisconnected(error);
}

}  // namespace

// Shared by the bridge (main thread), the RtMidi input thread and the watcher.
struct BlePianoConnectorImpDesktop::Link {
    explicit Link(const MidiKeyboardConfig& c) : config(c), mapping(c), api(chooseApi(c.api)) {}

    const MidiKeyboardConfig config;
    const MidiKeyboardMapping mapping;
    const RtMidi::Api api;
    // Lets postToMain() make weak references to this object. A shared pointer here would keep the
    // Link alive forever.
    std::weak_ptr<Link> self;

    // Guarded by `mutex`: the input object, the link state and the watcher's flags.
    std::mutex mutex;
    std::condition_variable wake;
    std::unique_ptr<RtMidiIn> in;
    std::string inputName;
    bool open = false;
    bool autoMode = false;
    bool stopping = false;
    // True while a portLost() task is on its way, so that the watcher does not queue another one
    // every period. openLink() clears it for a new link.
    bool lostPosted = false;
    // The same guard for portAppeared().
    bool autoPosted = false;
    // Changes at each open and close, so that messages and notices of an
    // earlier link are dropped. Atomic rather than guarded: the input
    // callback must never wait for a thread that is closing its port.
    std::atomic<unsigned> session{0};

    // Main thread only.
    std::unique_ptr<RtMidiOut> out;
    std::string outputName;
    // Notes whose light was switched on and not yet off, indexed by MIDI note. Closing and all-off
    // use it to send messages for these notes alone.
    std::bitset<128> lit;
    bool paused = false;
    // `created` means that making the clients was attempted, `available` that it succeeded. After
    // a failure the pair is true and false, and later calls return false without another try.
    bool created = false;
    bool available = false;
    std::thread watcher;

    // --- main thread -------------------------------------------------------

    // Makes the RtMidi clients once; false when the MIDI system cannot be used.
    bool ensureClients() {
        if (created) return available;
        created = true;
        if (!isCompiled(api)) {
            engine::log("piano: RtMidi has no %s support", apiName(api));
            return false;
        }
        if (api == RtMidi::UNIX_JACK) silenceJack();
        try {
            CerrToLog quiet;
            auto input = std::make_unique<RtMidiIn>(api, std::string(kClientPrefix) + " in");
            auto output = std::make_unique<RtMidiOut>(api, std::string(kClientPrefix) + " out");
            input->setErrorCallback(ignoreRtMidiError, nullptr);
            output->setErrorCallback(ignoreRtMidiError, nullptr);
            // The three flags drop system exclusive, timing and active sensing messages, which
            // would otherwise be queued for the main thread in a steady stream.
            input->ignoreTypes(true, true, true);
            // Set before any port is opened, so that the first message already finds the callback.
            // It receives a plain pointer, so the input client must be gone before this Link is;
            // shutdown() sees to that.
            input->setCallback(&Link::onMessage, this);
            std::lock_guard<std::mutex> lock(mutex);
            in = std::move(input);
            out = std::move(output);
        } catch (const RtMidiError& error) {
            engine::log("piano: %s MIDI is not available: %s", apiName(api), error.getMessage().c_str());
            return false;
        }
        available = true;
        // Started last, once the clients are in place. `created` ensures that this assignment is
        // reached at most once; assigning over a running std::thread would end the program.
        watcher = std::thread([this] { watch(); });
        return true;
    }

    int pickInput(const std::vector<std::string>& names) const {
        return MidiPortChoice::pickInput(names, config.inputPort);
    }

    int pickOutput(const std::vector<std::string>& names, const std::string& input) const {
        return MidiPortChoice::pickOutput(names, input, config.outputPort);
    }

    // Opens the keyboard; false (with `why` filled) when there is none.
    bool openLink(std::string& why) {
        if (!ensureClients()) {
            why = std::string(apiName(api)) + " MIDI is not available";
            return false;
        }
        std::unique_lock<std::mutex> lock(mutex);
        // An open link counts as success and leaves `why` untouched, so callers that report a
        // connection test for this case beforehand.
        if (open) return true;
        const std::vector<std::string> inputs = portNames(*in);
        const int index = pickInput(inputs);
        if (index < 0) {
            why = config.inputPort.empty() ? "no MIDI input port" : "no MIDI input port named \"" + config.inputPort + "\"";
            return false;
        }
        ++session;  // before the port opens: its first messages belong to the new link
        in->openPort(static_cast<unsigned>(index), "keys");
        if (!in->isPortOpen()) {
            why = "cannot open \"" + inputs[static_cast<std::size_t>(index)] + "\"";
            return false;
        }
        inputName = inputs[static_cast<std::size_t>(index)];
        open = true;
        lostPosted = false;
        // What follows touches main-thread members only, so the watcher need not wait while the
        // output opens.
        lock.unlock();

        const std::vector<std::string> outputs = portNames(*out);
        const int outIndex = pickOutput(outputs, inputName);
        // Lights are optional. With no matching output, or one that fails to open, the link stays
        // open and outputName stays empty.
        if (outIndex >= 0) {
            out->openPort(static_cast<unsigned>(outIndex), "lights");
            if (out->isPortOpen()) outputName = outputs[static_cast<std::size_t>(outIndex)];
        }
        engine::log(engine::LogLevel::Info, "piano: MIDI keyboard \"%s\" open (%s), lights on \"%s\"", inputName.c_str(),
                    apiName(api), outputName.empty() ? "none" : outputName.c_str());
        return true;
    }

    // Opens the keyboard now if it is there, and again whenever it (re)appears.
    void autoConnect() {
        if (!ensureClients()) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set before the attempt, so that when no keyboard is there yet the watcher keeps
            // looking for one. With a link already open, nothing is reported again.
            autoMode = true;
            if (open) return;
        }
        std::string why;
        if (openLink(why)) postToMain([](Link&) { reportConnected(); });
    }

    // False when nothing was open.
    bool closeLink() {
        if (!created || !available || !out) return false;  // never opened, or shut down
        // The lights go first, because the off messages need an open port. Notes that were not lit
        // get no message.
        if (out->isPortOpen()) {
            for (int note = 0; note < 128; ++note) {
                if (lit.test(static_cast<std::size_t>(note))) sendLight(note, false);
            }
            out->closePort();
        }
        lit.reset();
        outputName.clear();
        std::lock_guard<std::mutex> lock(mutex);
        if (!open) return false;
        // Raised before the port closes, so that messages already queued no longer match. Closing
        // under the mutex cannot block the input callback, which does not take it.
        ++session;
        in->closePort();
        open = false;
        inputName.clear();
        return true;
    }

    void sendLight(int note, bool on) {
        // Does not check the port: callers make sure that `out` is open, and they keep `lit` up to
        // date themselves.
        const std::array<unsigned char, 3> bytes = mapping.lightMessageForNote(note, on);
        out->sendMessage(bytes.data(), bytes.size());
    }

    bool isOpen() {
        std::lock_guard<std::mutex> lock(mutex);
        return open;
    }

    // Ends the link and the watcher for good. A repeated call finds no output client and no
    // joinable thread and does nothing more, so the destructor and the exit handler may both call
    // it.
    void shutdown() {
        closeLink();
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Changed under the mutex, so that the watcher cannot test the flag and then miss the
            // wake-up. The lock is released before join(), since the watcher needs it to leave its
            // wait.
            stopping = true;
        }
        wake.notify_all();
        if (watcher.joinable()) watcher.join();
        out.reset();
        std::lock_guard<std::mutex> lock(mutex);
        // The watcher reads `in`, so this comes after the join.
        in.reset();
    }

    // Posts a task that runs on the main thread if the bridge still exists.
    template <typename F>
    void postToMain(F task) {
        // The task holds a weak reference, so a queued task does not prolong the bridge's life,
        // and one that runs too late does nothing. While it runs, the locked pointer keeps the
        // Link alive.
        engine::MainThreadQueue::getInstance()->post([weak = self, task]() {
            if (std::shared_ptr<Link> link = weak.lock()) task(*link);
        });
    }

    // --- RtMidi's input thread --------------------------------------------

    static void onMessage(double, std::vector<unsigned char>* message, void* userData) {
        Link* link = static_cast<Link*>(userData);
        if (message == nullptr || message->empty()) return;
        const unsigned session = link->session.load();
        // The bytes are copied because the vector belongs to RtMidi and the task runs after this
        // callback has returned. The session is read here, at arrival, not at delivery.
        link->postToMain([session, bytes = *message](Link& l) { l.deliver(session, bytes); });
    }

    // --- main thread, from the queue ----------------------------------------

    void deliver(unsigned fromSession, const std::vector<unsigned char>& bytes) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Suppose a message arrives in session 5 and is still queued when the link closes (6)
            // and reopens (7): 5 differs from 7, so it is dropped. One arriving during the close
            // may carry 6; it fails on `open`, or on the number after a reopen.
            if (!open || fromSession != session) return;
        }
        // Input during a pause is discarded, not saved for resume(). The test is made at delivery,
        // so messages queued shortly before the pause are dropped as well.
        if (paused) return;
        const std::optional<PianoCommandEvent> command = mapping.commandFor(bytes.data(), bytes.size());
        if (!command) return;
        if (BlePianoConnector* connector = BlePianoConnector::existingInstance()) {
            connector->pianoCommand(command->command, command->value, command->state);
        }
    }

    void portLost(unsigned fromSession) {
        std::string name;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Cleared even when the notice turns out to be stale, or the watcher could not report
            // a later loss.
            lostPosted = false;
            if (!open || fromSession != session) return;
            name = inputName;
        }
        engine::log(engine::LogLevel::Info, "piano: MIDI keyboard \"%s\" went away", name.c_str());
        // Called outside the lock, because closeLink() takes the same mutex, which is not
        // recursive.
        closeLink();
        reportDisconnected();
    }

    void portAppeared() {
        bool wanted;
        {
            std::lock_guard<std::mutex> lock(mutex);
            autoPosted = false;
            // Asked again here because autoDisconnect(), stop() or start() may have run since the
            // watcher posted this task.
            wanted = autoMode && !open;
        }
        std::string why;
        if (wanted && openLink(why)) reportConnected();
    }

    // --- the watcher thread -------------------------------------------------

    void watch() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            // The wait releases the mutex, which gives the main thread its turn; the rest of the
            // loop holds it, so `in` cannot be closed or replaced during a port scan. The
            // predicate makes shutdown() end the wait early.
            wake.wait_for(lock, kWatchPeriod, [this] { return stopping; });
            if (stopping || !in) break;
            if (open && !lostPosted) {
                bool present = false;
                // The open keyboard is recognised by its full port name, not its number, since
                // numbers shift when other devices come and go.
                for (const std::string& name : portNames(*in)) present = present || name == inputName;
                if (!present) {
                    lostPosted = true;
                    postToMain([s = session.load()](Link& l) { l.portLost(s); });
                }
            } else if (!open && autoMode && !autoPosted) {
                // If the main thread then fails to open the port, portAppeared() has already
                // cleared autoPosted, and a later round tries again.
                if (pickInput(portNames(*in)) >= 0) {
                    autoPosted = true;
                    postToMain([](Link& l) { l.portAppeared(); });
                }
            }
        }
    }
};

namespace {

// The bridge of the process, shut down at exit before the engine's queue goes.
std::weak_ptr<BlePianoConnectorImpDesktop::Link>& linkAtExit() {
    // Weak, so that this record does not keep a deleted bridge alive until exit.
    static std::weak_ptr<BlePianoConnectorImpDesktop::Link> link;
    return link;
}

void shutdownAtExit() {
    if (auto link = linkAtExit().lock()) link->shutdown();
}

}  // namespace

BlePianoConnectorImp* createBlePianoConnectorImp() {
    std::string problems;
    // A configuration set by the program replaces the environment completely; the environment is
    // not even read then, and `problems` stays empty.
    MidiKeyboardConfig config = defaultConfig() ? *defaultConfig() : MidiKeyboardConfig::fromEnvironment(&problems);
    if (!problems.empty()) engine::log(engine::LogLevel::Warning, "piano: %s", problems.c_str());
    return new BlePianoConnectorImpDesktop(config);
}

void BlePianoConnectorImpDesktop::setDefaultConfig(const MidiKeyboardConfig& config) { defaultConfig() = config; }

void configurePianoBridge(const MidiKeyboardConfig& config) { BlePianoConnectorImpDesktop::setDefaultConfig(config); }

// Uses temporary clients that close on return, so no bridge is needed or disturbed. On failure
// `problem` holds the reason. Nameless ports and those of our own clients are left out, so
// positions in these lists are not RtMidi port numbers.
MidiPortList listMidiPorts(const MidiKeyboardConfig& config) {
    MidiPortList list;
    const RtMidi::Api api = chooseApi(config.api);
    if (!isCompiled(api)) {
        list.problem = std::string("RtMidi has no ") + apiName(api) + " support";
        return list;
    }
    if (api == RtMidi::UNIX_JACK) {
        silenceJack();
        // Asked first, so that RtMidi has nothing to complain about on stderr.
        if (!jackServerAnswers((std::string(kClientPrefix) + " probe").c_str())) {
            list.problem = "no JACK server is running, and there is no ALSA sequencer (/dev/snd/seq)";
            return list;
        }
    }
    try {
        CerrToLog quiet;
        RtMidiIn in(api, std::string(kClientPrefix) + " list");
        RtMidiOut out(api, std::string(kClientPrefix) + " list");
        in.setErrorCallback(ignoreRtMidiError, nullptr);
        out.setErrorCallback(ignoreRtMidiError, nullptr);
        for (const std::string& name : portNames(in))
            if (!name.empty() && !MidiPortChoice::isOwnPort(name)) list.inputs.push_back(name);
        for (const std::string& name : portNames(out))
            if (!name.empty() && !MidiPortChoice::isOwnPort(name)) list.outputs.push_back(name);
    } catch (const RtMidiError& error) {
        list.problem = std::string(apiName(api)) + " MIDI is not available: " + error.getMessage();
    }
    return list;
}

BlePianoConnectorImpDesktop::BlePianoConnectorImpDesktop(const MidiKeyboardConfig& config)
    : link_(std::make_shared<Link>(config)) {
    // Cannot be done in Link's constructor, because the shared pointer that owns it does not exist
    // until make_shared returns.
    link_->self = link_;
    if (linkAtExit().expired()) {
        // The queue is made first, so that it is destroyed after this runs.
        engine::MainThreadQueue::getInstance();
        linkAtExit() = link_;
        // A function-local static is initialised once, so making another bridge after the first
        // has gone does not register the handler twice.
        static const bool registered = std::atexit(shutdownAtExit) == 0;
        (void)registered;
    }
}

// Needed before the last reference goes: destroying a Link whose watcher is still joinable would
// end the program.
BlePianoConnectorImpDesktop::~BlePianoConnectorImpDesktop() { link_->shutdown(); }

// The outcome is posted, so the delegate hears it after start() has returned. An already open link
// gives no event. Any failure, including an unavailable MIDI system, arrives as a disconnection
// with BLE_PIANO_ERROR_NO_KEYBOARD.
void BlePianoConnectorImpDesktop::start() {
    if (link_->isOpen()) return;
    std::string why;
    if (link_->openLink(why)) {
        link_->postToMain([](Link&) { reportConnected(); });
        return;
    }
    engine::log("piano: start failed: %s", why.c_str());
    link_->postToMain([](Link&) { reportDisconnected(BLE_PIANO_ERROR_NO_KEYBOARD); });
}

void BlePianoConnectorImpDesktop::stop() {
    // Both ways of reconnecting are cancelled before the link closes; otherwise releasing the
    // hold, or the watcher's next round, could open the keyboard again.
    if (hold().waiting.lock() == link_) hold().waiting.reset();
    {
        std::lock_guard<std::mutex> lock(link_->mutex);
        link_->autoMode = false;
    }
    // Nothing is reported when no link was open.
    if (link_->closeLink()) link_->postToMain([](Link&) { reportDisconnected(); });
}

// Affects input alone: the port stays open, isConnected() stays true and lights can still be
// written.
void BlePianoConnectorImpDesktop::pause() { link_->paused = true; }

void BlePianoConnectorImpDesktop::resume() { link_->paused = false; }

// The hold delays this call but not start(), which opens the keyboard regardless.
void BlePianoConnectorImpDesktop::autoConnect() {
    if (hold().held) {
        hold().waiting = link_;
        return;
    }
    link_->autoConnect();
}

// Leaves an open link as it is; what ends is the reopening after a loss.
void BlePianoConnectorImpDesktop::autoDisconnect() {
    if (hold().waiting.lock() == link_) hold().waiting.reset();
    std::lock_guard<std::mutex> lock(link_->mutex);
    link_->autoMode = false;
}

void holdPianoBridge(bool held) {
    hold().held = held;
    if (held) return;
    const std::shared_ptr<BlePianoConnectorImpDesktop::Link> waiting = hold().waiting.lock();
    // The slot is emptied before the connection attempt, so a request is served once. A bridge
    // that called stop() or autoDisconnect() meanwhile has already withdrawn its own.
    hold().waiting.reset();
    if (waiting) waiting->autoConnect();
}

bool BlePianoConnectorImpDesktop::isConnected() { return link_->isOpen(); }

float BlePianoConnectorImpDesktop::standardWaterflowLightOnTime() { return 0.0f; }

int BlePianoConnectorImpDesktop::readTotalKeyNum() { return isConnected() ? MidiKeyboardMapping::kLightKeyCount : 0; }

void BlePianoConnectorImpDesktop::writeAllLightOn(bool on) {
    Link& link = *link_;
    if (!link.out || !link.out->isPortOpen()) return;
    if (on) {
        // Goes through writeLightOn() so that keys without a note are skipped and `lit` is
        // updated.
        for (int key = 1; key <= MidiKeyboardMapping::kLightKeyCount; ++key) writeLightOn(key, true);
        return;
    }
    // Walks the notes rather than the keys, so it covers just what is lit: with two notes lit, two
    // messages are sent.
    for (int note = 0; note < 128; ++note) {
        if (link.lit.test(static_cast<std::size_t>(note))) link.sendLight(note, false);
    }
    link.lit.reset();
}

void BlePianoConnectorImpDesktop::writeLightOn(int key, bool on) {
    Link& link = *link_;
    if (!link.out || !link.out->isPortOpen()) return;
    const std::optional<int> note = link.mapping.noteForKey(key);
    if (!note) return;
    link.sendLight(*note, on);
    // Recorded by note, not by key, because switching off later needs only the note. Switching off
    // a dark key still sends its message and leaves the bit clear.
    link.lit.set(static_cast<std::size_t>(*note), on);
}

// Takes the lock because the watcher shares inputName. The result is empty while no link is open.
std::string BlePianoConnectorImpDesktop::inputPortName() const {
    std::lock_guard<std::mutex> lock(link_->mutex);
    return link_->inputName;
}

// Needs no lock: outputName belongs to the main thread, so this must be called there.
std::string BlePianoConnectorImpDesktop::outputPortName() const { return link_->outputName; }
