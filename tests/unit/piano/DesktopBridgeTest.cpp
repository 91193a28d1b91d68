// The desktop piano bridge against a real MIDI system: a JACK server with the
// dummy driver, started and stopped here under a name of its own. The test
// plays a keyboard through an RtMidi output port and watches the lights on an
// RtMidi input port; what reaches the game is checked through the connector.

#include "piano/BlePianoConnectorImpDesktop.h"

#include <RtMidi.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "PianoJournal.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "piano/BlePianoConnector.h"
#include "piano/MidiPortChoice.h"

extern char** environ;

using pianotest::PianoJournal;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr const char* kLightsClient = "viduvtest lights";

// Frames of the engine, in real time, until `done` or five seconds passed.
bool pumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        engine::Director::getInstance()->mainLoop(1.0 / 60.0);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void pumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        engine::Director::getInstance()->mainLoop(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void quiet(const char*) {}

// A JACK server of its own: "jackd -d dummy" under a unique name, in a
// temporary directory; JACK_DEFAULT_SERVER names it for this process.
class JackServer {
public:
    bool start() {
        name_ = "viduvtest-" + std::to_string(::getpid());
        dir_ = std::filesystem::temp_directory_path() / name_;
        std::filesystem::create_directories(dir_);
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        const std::string log = (dir_ / "jackd.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> args = {"jackd", "-n", name_, "-r", "-d", "dummy", "-r", "48000", "-p", "256"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The server's own files go to the temporary directory.
        const char* oldTmp = std::getenv("TMPDIR");
        const std::string savedTmp = oldTmp != nullptr ? oldTmp : "";
        setenv("TMPDIR", dir_.c_str(), 1);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        const int rc = posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (oldTmp != nullptr) setenv("TMPDIR", savedTmp.c_str(), 1);
        else unsetenv("TMPDIR");
        if (rc != 0) {
            pid_ = -1;
            return false;
        }
        // Ready once a client can join.
        jack_set_error_function(quiet);
        jack_set_info_function(quiet);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (jack_client_t* client = jack_client_open("viduvtest probe", JackNoStartServer, nullptr)) {
                jack_client_close(client);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::filesystem::path dir_;
};

JackServer gServer;

// The connector of the process, whose bridge opens the test's ports.
BlePianoConnector* connector() {
    static BlePianoConnector* made = [] {
        MidiKeyboardConfig config;
        config.api = MidiKeyboardApi::JACK;
        config.outputPort = kLightsClient;
        config.lightChannel = 2;
        BlePianoConnectorImpDesktop::setDefaultConfig(config);
        return BlePianoConnector::getInstance();
    }();
    return made;
}

// A keyboard as the MIDI system shows it: an output port that plays notes.
struct Keyboard {
    Keyboard() : port(RtMidi::UNIX_JACK, "viduvtest keys") { port.openVirtualPort("keys"); }
    void send(Bytes bytes) { port.sendMessage(&bytes); }
    RtMidiOut port;
};

// Where the keyboard's lights would be: an input port that collects what arrives.
struct Lights {
    Lights() : port(RtMidi::UNIX_JACK, kLightsClient) {
        port.ignoreTypes(true, true, true);
        port.openVirtualPort("lights");
    }
    // Waits for `count` messages in all (what arrived earlier included).
    const std::vector<Bytes>& collect(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
            Bytes message;
            port.getMessage(&message);
            if (message.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            else received.push_back(message);
        }
        return received;
    }
    RtMidiIn port;
    std::vector<Bytes> received;
};

class DesktopBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        serverUp = gServer.start();
        connector();
    }
    static void TearDownTestSuite() {
        connector()->stop();
        pumpFor(std::chrono::milliseconds(50));
        gServer.stop();
    }
    void SetUp() override {
        ASSERT_TRUE(serverUp) << "jackd -d dummy did not start (scripts/install-deps.sh installs jackd2)";
        engine::Director::getInstance()->reset();
        BlePianoConnector::getInstance(&journal);
    }
    void TearDown() override {
        connector()->stop();
        connector()->autoDisconnect();
        pumpFor(std::chrono::milliseconds(30));
        BlePianoConnector::getInstance(nullptr);
    }

    bool journalHas(const std::string& line) const {
        for (const std::string& l : journal.lines) {
            if (l == line) return true;
        }
        return false;
    }

    // JACK makes a new connection live a process cycle or more after it was
    // made, later still on a busy machine, and drops what is sent before: a
    // key (the top one, 24) is pressed until the bridge hears it; then, once
    // nothing more has come for a while, the journal starts afresh.
    bool waitUntilTheKeyboardIsHeard(Keyboard& keyboard) {
        const bool heard = pumpUntil([&] {
            keyboard.send({0x90, 83, 1});
            keyboard.send({0x80, 83, 0});
            return !journal.lines.empty();
        });
        size_t seen = 0;
        while (journal.lines.size() != seen) {
            seen = journal.lines.size();
            pumpFor(std::chrono::milliseconds(100));
        }
        journal.lines.clear();
        return heard;
    }

    static bool serverUp;
    PianoJournal journal;
};

bool DesktopBridgeTest::serverUp = false;

TEST_F(DesktopBridgeTest, KeysAndButtonsOfTheKeyboardBecomePianoCommands) {
    Keyboard keyboard;
    Lights lights;
    connector()->start();
    EXPECT_TRUE(connector()->isConnected()) << "an open port is a connected piano";
    ASSERT_TRUE(pumpUntil([&] { return journalHas("onConnected"); })) << journal.joined();
    EXPECT_EQ(journal.joined(), "bleConnect, onConnected") << "the connection is reported in a later frame";
    EXPECT_EQ(connector()->getTotalKeyNum(), 24);

    ASSERT_TRUE(waitUntilTheKeyboardIsHeard(keyboard)) << journal.joined();
    keyboard.send({0x90, 60, 100});  // the base C: key 1
    keyboard.send({0x90, 61, 90});   // key 2, black
    keyboard.send({0x80, 60, 64});   // release
    keyboard.send({0x90, 61, 0});    // release by velocity 0
    keyboard.send({0x90, 59, 10});   // below the base: key 24
    keyboard.send({0xB0, 20, 127});  // the mode button
    keyboard.send({0xB0, 20, 0});    // its release: nothing
    keyboard.send({0xB3, 21, 127});  // the select button, on another channel
    keyboard.send({0xE0, 0, 64});    // pitch bend: nothing
    ASSERT_TRUE(pumpUntil([&] { return journalHas("bleSelect"); })) << journal.joined();
    EXPECT_EQ(journal.joined(),
              "onCommand 1 100 1, bleWhiteDown, onCommand 2 90 1, bleBlackDown, onCommand 1 0 0, "
              "onCommand 2 0 0, onCommand 24 10 1, bleWhiteDown, onCommand 135 0 1, bleMode, "
              "onCommand 136 0 1, bleSelect");

    // Paused, the keys are dropped; resumed, they count again.
    connector()->pause();
    keyboard.send({0x90, 64, 50});
    pumpFor(std::chrono::milliseconds(150));
    connector()->resume();
    journal.lines.clear();
    keyboard.send({0x90, 65, 50});
    ASSERT_TRUE(pumpUntil([&] { return !journal.lines.empty(); }));
    EXPECT_EQ(journal.lines.front(), "onCommand 6 50 1");
}

TEST_F(DesktopBridgeTest, LightsAreNotesOnTheKeyboardsOutputAndAllOffPutsOutWhatWasLit) {
    Keyboard keyboard;
    Lights lights;
    connector()->start();
    ASSERT_TRUE(pumpUntil([&] { return journalHas("onConnected"); }));

    connector()->writeLightOn(1, true);
    connector()->writeLightOn(5, true);
    connector()->writeLightOn(5, false);
    connector()->writeLightOn(3, true);
    connector()->writeLightOn(200, true);  // no such MIDI note: nothing is sent
    connector()->writeAllLightOn(false);
    const std::vector<Bytes> expected = {
        {0x91, 60, 1}, {0x91, 64, 1}, {0x81, 64, 0}, {0x91, 62, 1},  // channel 2, from MIDI note 60
        {0x81, 60, 0}, {0x81, 62, 0},                                 // the lights still lit
    };
    EXPECT_EQ(lights.collect(expected.size()), expected);

    // Stopping puts out what is lit and reports the link down.
    connector()->writeLightOn(24, true);
    journal.lines.clear();
    connector()->stop();
    EXPECT_FALSE(connector()->isConnected());
    const std::vector<Bytes>& all = lights.collect(expected.size() + 2);
    ASSERT_EQ(all.size(), expected.size() + 2);
    EXPECT_EQ(all[expected.size()], (Bytes{0x91, 83, 1}));
    EXPECT_EQ(all[expected.size() + 1], (Bytes{0x81, 83, 0}));
    ASSERT_TRUE(pumpUntil([&] { return journalHas("onDisconnected 0"); }));
    EXPECT_EQ(journal.joined(), "bleDisconnect, onDisconnected 0");
}

TEST_F(DesktopBridgeTest, AKeyboardThatGoesAwayIsADisconnectionAndAutoConnectBringsItBack) {
    auto keyboard = std::make_unique<Keyboard>();
    connector()->autoConnect();
    ASSERT_TRUE(pumpUntil([&] { return journalHas("onConnected"); })) << journal.joined();

    journal.lines.clear();
    keyboard.reset();  // unplugged
    ASSERT_TRUE(pumpUntil([&] { return journalHas("onDisconnected 0"); })) << journal.joined();
    EXPECT_EQ(journal.joined(), "bleDisconnect, onDisconnected 0");
    EXPECT_FALSE(connector()->isConnected());

    journal.lines.clear();
    keyboard = std::make_unique<Keyboard>();  // plugged in again
    ASSERT_TRUE(pumpUntil([&] { return journalHas("onConnected"); })) << journal.joined();
    EXPECT_EQ(journal.joined(), "bleConnect, onConnected");
    ASSERT_TRUE(waitUntilTheKeyboardIsHeard(*keyboard)) << journal.joined();
    keyboard->send({0x90, 72, 30});
    ASSERT_TRUE(pumpUntil([&] { return journalHas("onCommand 13 30 1"); })) << journal.joined();

    // Without automatic reconnection an unplugged keyboard stays away.
    connector()->autoDisconnect();
    keyboard.reset();
    ASSERT_TRUE(pumpUntil([&] { return !connector()->isConnected(); }));
    keyboard = std::make_unique<Keyboard>();
    pumpFor(std::chrono::milliseconds(600));
    EXPECT_FALSE(connector()->isConnected());
}

// The window holds the bridge until its first frame: an autoConnect() asked
// meanwhile opens the keyboard only once the bridge is let go, and an
// autoDisconnect() before that takes it back.
TEST_F(DesktopBridgeTest, AHeldBridgeConnectsWhenLetGoUnlessTheAutoConnectWasTakenBack) {
    Keyboard keyboard;
    holdPianoBridge(true);
    connector()->autoConnect();
    pumpFor(std::chrono::milliseconds(400));
    EXPECT_FALSE(connector()->isConnected());
    EXPECT_EQ(journal.joined(), "");
    holdPianoBridge(false);
    ASSERT_TRUE(pumpUntil([&] { return journalHas("onConnected"); })) << journal.joined();

    connector()->stop();
    pumpFor(std::chrono::milliseconds(30));
    journal.lines.clear();
    holdPianoBridge(true);
    connector()->autoConnect();
    connector()->autoDisconnect();
    holdPianoBridge(false);
    pumpFor(std::chrono::milliseconds(600));
    EXPECT_FALSE(connector()->isConnected());
    EXPECT_FALSE(journalHas("onConnected")) << journal.joined();
}

TEST_F(DesktopBridgeTest, WithoutAMidiSystemStartFailsCleanlyAndReportsNoKeyboard) {
    const std::string server = gServer.name();
    setenv("JACK_DEFAULT_SERVER", "viduvtest-nobody-here", 1);
    for (MidiKeyboardApi api : {MidiKeyboardApi::JACK, MidiKeyboardApi::ALSA}) {
        if (api == MidiKeyboardApi::ALSA && std::filesystem::exists("/dev/snd/seq")) continue;
        MidiKeyboardConfig config;
        config.api = api;
        BlePianoConnectorImpDesktop bridge(config);
        engine::LogCapture log;
        journal.lines.clear();
        bridge.start();
        EXPECT_FALSE(bridge.isConnected());
        EXPECT_TRUE(log.containsPart("piano: start failed")) << (api == MidiKeyboardApi::JACK ? "JACK" : "ALSA");
        // The desktop's own error: no MIDI keyboard found (the home scene's tip).
        ASSERT_TRUE(pumpUntil([&] { return journalHas("onDisconnected 2"); }));
        EXPECT_EQ(journal.joined(), "bleDisconnect, onDisconnected 2");
        // Nothing else misbehaves without a keyboard.
        bridge.writeLightOn(1, true);
        bridge.writeAllLightOn(false);
        bridge.autoConnect();
        EXPECT_EQ(bridge.readTotalKeyNum(), 0);
        pumpFor(std::chrono::milliseconds(300));
        EXPECT_FALSE(bridge.isConnected());
    }
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
}

// A keyboard with keys and lights in one JACK client, as a real device shows
// itself: "<client>:keys" (its output, our input) and "<client>:lights".
class JackDevice {
public:
    explicit JackDevice(const char* name) {
        client_ = jack_client_open(name, JackNoStartServer, nullptr);
        if (!client_) return;
        jack_port_register(client_, "keys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_port_register(client_, "lights", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_activate(client_);
    }
    ~JackDevice() {
        if (client_) jack_client_close(client_);
    }
    bool ok() const { return client_ != nullptr; }

private:
    jack_client_t* client_ = nullptr;
};

TEST_F(DesktopBridgeTest, PortsAreListedAndChosenByAPartOfTheirNameWithTheLightsOnTheSameDevice) {
    JackDevice alpha("viduvtest Alpha");
    JackDevice beta("viduvtest Beta");
    ASSERT_TRUE(alpha.ok() && beta.ok());
    MidiKeyboardConfig config;
    config.api = MidiKeyboardApi::JACK;

    const MidiPortList list = listMidiPorts(config);
    EXPECT_TRUE(list.problem.empty()) << list.problem;
    auto has = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(has(list.inputs, "viduvtest Alpha:keys"));
    EXPECT_TRUE(has(list.inputs, "viduvtest Beta:keys"));
    EXPECT_TRUE(has(list.outputs, "viduvtest Beta:lights"));
    EXPECT_FALSE(has(list.inputs, "viduvtest Beta:lights")) << "an input port of a device is no keyboard to read";
    for (const std::string& name : list.inputs) EXPECT_EQ(name.rfind("viduv piano", 0), std::string::npos) << name;

    struct Case {
        const char* what;
        std::string in, out;
        std::string openedIn, openedOut;
    };
    const Case cases[] = {
        {"the first keyboard and its own lights", "", "", "viduvtest Alpha:keys", "viduvtest Alpha:lights"},
        {"a part of the name in another case", "BETA", "", "viduvtest Beta:keys", "viduvtest Beta:lights"},
        {"lights elsewhere by name", "beta", "alpha:LIGHTS", "viduvtest Beta:keys", "viduvtest Alpha:lights"},
    };
    for (const Case& c : cases) {
        config.inputPort = c.in;
        config.outputPort = c.out;
        BlePianoConnectorImpDesktop bridge(config);
        bridge.start();
        EXPECT_TRUE(bridge.isConnected()) << c.what;
        EXPECT_EQ(bridge.inputPortName(), c.openedIn) << c.what;
        EXPECT_EQ(bridge.outputPortName(), c.openedOut) << c.what;
        bridge.stop();
        pumpFor(std::chrono::milliseconds(30));
    }

    // A name nothing has: no keyboard, and the desktop's "no keyboard" error.
    config.inputPort = "gamma";
    config.outputPort.clear();
    BlePianoConnectorImpDesktop bridge(config);
    journal.lines.clear();
    bridge.start();
    EXPECT_FALSE(bridge.isConnected());
    ASSERT_TRUE(pumpUntil([&] { return journalHas("onDisconnected 2"); })) << journal.joined();
}

}  // namespace
