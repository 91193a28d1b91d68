// The connector over the headless implementation: who gets which event in
// which order, the command codes, and the commands reaching the platform.

#include "piano/BlePianoConnector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "PianoJournal.h"
#include "piano/BlePianoConnectorImpHeadless.h"

using pianotest::PianoJournal;

namespace {

BlePianoConnectorImpHeadless& platform() {
    BlePianoConnectorImpHeadless* imp = BlePianoConnectorImpHeadless::instance();
    EXPECT_NE(imp, nullptr);
    return *imp;
}

// The connector lives for the whole process: every test starts from a
// connector without a delegate over a platform that has recorded nothing and
// reports no piano, whatever ran before it.
class ConnectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This call must come first: it makes the connector, and the platform with it, when
        // neither exists yet, and resetPlatform() needs that platform.
        BlePianoConnector::getInstance(nullptr);
        resetPlatform();
    }
    void TearDown() override {
        // The journals are locals of the test bodies while the connector outlives them, so it must
        // not carry a journal's address into the next test.
        BlePianoConnector::getInstance(nullptr);
        resetPlatform();
    }
    static void resetPlatform() {
        BlePianoConnectorImpHeadless& imp = platform();
        imp.connected = false;
        imp.waterflowLightOnTime = 0.0f;
        imp.totalKeyNum = 0;
        imp.calls.clear();
    }
};

// The first use of the connector, in a process of its own (the test program
// run again for this test alone), since in this one it may exist already.
int firstUseFailures() {
    // Failures are counted instead of raised with EXPECT, because the count becomes the exit code
    // of the child process, and that code is all the parent looks at.
    int failures = 0;
    auto check = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            ++failures;
        }
    };
    // These two checks must run before anything calls getInstance(), which makes both objects for
    // the rest of the process.
    check(BlePianoConnector::existingInstance() == nullptr, "no connector before the first getInstance");
    check(BlePianoConnectorImpHeadless::instance() == nullptr, "no platform before the first getInstance");
    BlePianoConnector* connector = BlePianoConnector::getInstance();
    check(connector != nullptr, "getInstance() makes the connector");
    check(BlePianoConnector::existingInstance() == connector, "existingInstance() finds it");
    check(connector != nullptr && connector->getDelegate() == nullptr, "no delegate yet");
    check(BlePianoConnectorImpHeadless::instance() != nullptr, "the platform is made with the connector");
    check(BlePianoConnector::getInstance() == connector, "one connector per process");
    if (connector != nullptr) {
        PianoJournal journal;  // observes, but is not the delegate
        connector->pianoConnected();
        // Code 50 in state 1 is a black key going down (50 mod 12 = 2), so one notification is
        // expected from each of the three events and no "on..." line, as no delegate is set.
        connector->pianoCommand(50, 0, 1);
        connector->pianoDisconnected(BLE_PIANO_ERROR_NONE);
        check(journal.joined() == "bleConnect, bleBlackDown, bleDisconnect", "events only post notifications");
    }
    return failures;
}

// A plain TEST, not one on ConnectorTest: that fixture's SetUp() would make the connector in the
// child too, before the first check could find it absent.
TEST(ConnectorFirstUseTest, ConnectorAskedForWithoutDelegateOnlyPostsNotifications) {
    // The "threadsafe" style starts the program afresh for the child. The "fast" style merely
    // forks, and the child would inherit a connector made by an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(firstUseFailures()), ::testing::ExitedWithCode(0), "");
}

TEST_F(ConnectorTest, LinkEventsPostTheirNotificationBeforeCallingTheDelegate) {
    // The journal hears both ways: "ble..." lines are notifications, "on..." lines are calls to it
    // as the delegate. Their order in one list shows which came first.
    PianoJournal journal;
    BlePianoConnector* connector = BlePianoConnector::getInstance(&journal);
    EXPECT_EQ(connector->getDelegate(), &journal);

    connector->pianoConnected();
    connector->pianoDisconnected(BLE_PIANO_ERROR_NO_BLE);
    connector->pianoDisconnected(BLE_PIANO_ERROR_NONE);
    connector->pianoDisconnected(static_cast<BlePianoErrorType>(-7));  // whatever the host chooses
    connector->pianoPause();
    connector->pianoResume();
    // The error code reaches the delegate as it came, even -7, which is passed by a cast. Pause
    // and resume go to the delegate alone and post nothing.
    EXPECT_EQ(journal.joined(),
              "bleConnect, onConnected, bleDisconnect, onDisconnected 1, bleDisconnect, onDisconnected 0, "
              "bleDisconnect, onDisconnected -7, onPause, onResume");
}

TEST_F(ConnectorTest, CommandsReachTheDelegateFirstThenPostByCode) {
    struct Case {
        unsigned command, value, state;
        const char* posted;  // "" for none
    };
    // Codes up to 132 are keys and post only when the state is not 0, so state 3 counts as
    // pressed. The upper limit matters: 133 mod 12 = 1 and 0xFFFFFFFF mod 12 = 3 would both pass
    // for white keys without it. Codes 135 and 136 post in either state.
    const Case cases[] = {
        {49, 7, 1, "bleWhiteDown"},   // 49 mod 12 = 1: a C
        {50, 0, 1, "bleBlackDown"},   // 50 mod 12 = 2
        {50, 0, 0, ""},               // released
        {0, 0, 3, "bleWhiteDown"},
        {52, 0, 1, "bleBlackDown"},   // mod 12 = 4
        {55, 0, 1, "bleBlackDown"},   // 7
        {57, 0, 1, "bleBlackDown"},   // 9
        {59, 0, 1, "bleBlackDown"},   // 11
        {60, 0, 1, "bleWhiteDown"},   // 0
        {132, 0, 1, "bleWhiteDown"},  // the last key code
        {133, 0, 1, ""},
        {134, 0, 1, ""},
        {135, 0, 0, "bleMode"},  // whatever the state
        {135, 9, 1, "bleMode"},
        {136, 0, 0, "bleSelect"},
        {137, 0, 1, ""},
        {0xFFFFFFFFu, 0, 1, ""},
    };
    PianoJournal journal;
    BlePianoConnector* connector = BlePianoConnector::getInstance(&journal);
    for (const Case& c : cases) {
        journal.lines.clear();
        connector->pianoCommand(c.command, c.value, c.state);
        // The delegate's line leads for a command, the reverse of the link events, and it is
        // expected even for codes that post nothing.
        std::string expected = "onCommand " + std::to_string(c.command) + " " + std::to_string(c.value) + " " +
                               std::to_string(c.state);
        if (*c.posted != '\0') expected += std::string(", ") + c.posted;
        EXPECT_EQ(journal.joined(), expected) << "command " << c.command << " state " << c.state;
    }
}

TEST_F(ConnectorTest, ANewDelegateReplacesTheOldAndNullStopsDelegateCallsButNotNotifications) {
    PianoJournal first;
    PianoJournal second;
    BlePianoConnector::getInstance(&first);
    BlePianoConnector::getInstance(&second)->pianoConnected();
    EXPECT_EQ(first.joined(), "bleConnect") << "the old delegate only hears the notification";
    EXPECT_EQ(second.joined(), "bleConnect, onConnected");

    EXPECT_EQ(BlePianoConnector::getInstance()->getDelegate(), &second) << "getInstance() keeps the delegate";
    // An explicit nullptr clears the delegate, whereas the call without an argument above left it
    // in place.
    BlePianoConnector* connector = BlePianoConnector::getInstance(nullptr);
    EXPECT_EQ(connector->getDelegate(), nullptr);
    second.lines.clear();
    connector->pianoCommand(135, 0, 1);
    connector->pianoPause();
    connector->pianoDisconnected(BLE_PIANO_ERROR_NO_BLE);
    // The pause leaves no trace: it has no notification, and there is no delegate left to call.
    EXPECT_EQ(second.joined(), "bleMode, bleDisconnect");
}

TEST_F(ConnectorTest, CommandsGoToThePlatformAndItsAnswersComeBackUnchanged) {
    BlePianoConnector* connector = BlePianoConnector::getInstance();
    BlePianoConnectorImpHeadless& imp = platform();
    // The values differ from those resetPlatform() sets, so an answer made up by the connector
    // would not match.
    imp.connected = true;
    imp.waterflowLightOnTime = 0.35f;
    imp.totalKeyNum = 61;

    connector->start();
    connector->stop();
    connector->pause();
    connector->resume();
    connector->autoConnect();
    connector->autoDisconnect();
    EXPECT_TRUE(connector->isConnected());
    EXPECT_FLOAT_EQ(connector->standardWaterflowLightOnTime(), 0.35f);
    EXPECT_EQ(connector->getTotalKeyNum(), 61);
    connector->writeAllLightOn(true);
    connector->writeLightOn(40, false);
    connector->writeLightOn(0xFFFFFFFFu, true);  // handed over as the same 32 bits

    // The platform records queries as well as commands, in the order of the calls, with flags as 1
    // or 0. The key 0xFFFFFFFF shows up as -1 because its 32 bits are printed as a signed number.
    const std::vector<std::string> expected = {"start",  "stop",       "pause",       "resume",
                                               "autoConnect",         "autoDisconnect",
                                               "isConnected",         "standardWaterflowLightOnTime",
                                               "getTotalKeyNum",      "writeAllLightOn 1",
                                               "writeLightOn 40 0",   "writeLightOn -1 1"};
    EXPECT_EQ(imp.calls, expected);

    // Asked only after the list was compared, since this query adds a record of its own.
    imp.connected = false;
    EXPECT_FALSE(connector->isConnected());
}

TEST_F(ConnectorTest, WheelValuesAreLeftUntouched) {
    // Two different start values, so that swapping them would show as well as overwriting them.
    // The empty call list below proves that the request stops at the connector.
    unsigned pitch = 11;
    unsigned mod = 22;
    BlePianoConnector::getInstance()->getWheelValue(pitch, mod);
    EXPECT_EQ(pitch, 11u);
    EXPECT_EQ(mod, 22u);
    EXPECT_TRUE(platform().calls.empty());
}

TEST(BlePianoEvents, BlackKeysAreTheCodesTwoFourSevenNineElevenModTwelve) {
    std::string black;
    // Keys count from 1, so key 1 is the C and key 12, with 12 mod 12 = 0, is the B. The two
    // whites side by side at 5 and 6 are E and F.
    for (unsigned key = 1; key <= 12; ++key) black += BlePiano::isBlackKey(key) ? 'b' : 'w';
    EXPECT_EQ(black, "wbwbwwbwbwbw");  // C C# D D# E F F# G G# A A# B, keys 1 to 12
}

}  // namespace
