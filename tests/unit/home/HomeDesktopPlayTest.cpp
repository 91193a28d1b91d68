// The home scene as a desktop player uses it: the back key closes the topmost
// thing first (dialogs, the notice board, the help pages, the mode popup) and
// quits only on the bare list; the keys alone pick a song and a mode; the
// update prompt comes before the notice board, never together; tapping
// connect without a MIDI keyboard says so.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "HomeTestSupport.h"
#include "engine/event/EventKeyboard.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableViewCell.h"
#include "game/GameScene.h"
#include "home/HomeHostImplDesktop.h"
#include "piano/BlePianoConnector.h"
#include "ui/AnnouncePopLayer.h"
#include "ui/IntroLayer.h"
#include "ui/TipsLayer.h"

namespace {

using engine::EventKeyboard;
using K = EventKeyboard::KeyCode;

engine::Director* director() { return engine::Director::getInstance(); }

std::string notices(const std::string& id) {
    return R"({"width":640,"height":320,"errorCode":0,"ads":[{"ad_id":")" + id +
           R"(","title":"t","description":"d","banner":"b","link":"http://site.test/n","btn":"go"}]})";
}

std::string update(bool required) {
    return std::string(R"({"update":{"title":"新版本","details":"d","link":"http://site.test/app","bvrs":"2.0","required":)") +
           (required ? "1" : "0") + "}}";
}

// Every label text under a node, joined by "|".
void collectTexts(const engine::Node* node, std::string& texts) {
    for (engine::Node* child : node->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child)) texts += label->getString() + "|";
        collectTexts(child, texts);
    }
}

class HomeDesktopPlayTest : public hometest::HomeTest {
protected:
    void press(K key) { director()->getOpenGLView()->handleKeyPressed(key); }
    void release(K key) { director()->getOpenGLView()->handleKeyReleased(key); }
    void back() {
        press(K::KEY_BACK);
        release(K::KEY_BACK);
        frames(1);
    }
    bool ended() const { return director()->getOpenGLView()->isEnded(); }
    engine::Node* updatePrompt() const { return director()->getRunningScene()->getChildByTag(HomeHostImplDesktop::kTagUpdateTips); }
};

TEST_F(HomeDesktopPlayTest, BackClosesTheTopmostThingFirstAndQuitsOnlyOnTheBareList) {
    HelloWorld* h = startHome();
    ASSERT_NE(h, nullptr);

    // A tip over the help pages over the mode popup: back takes them one by one.
    h->tableCellTouched(h->getSongList(), h->getSongList()->cellAtIndex(1));
    ASSERT_TRUE(h->isModeSelOpen());
    h->detailTouched(nullptr);  // closes the popup, as the help button does
    h->showModeSel();
    ASSERT_NE(h->getChildByTag(HelloWorld::kTagHelp), nullptr);
    h->onDisconnected(BLE_PIANO_ERROR_NO_BLE);
    ASSERT_NE(h->getChildByTag(HelloWorld::kTagBluetoothTip), nullptr);

    back();
    EXPECT_EQ(h->getChildByTag(HelloWorld::kTagBluetoothTip), nullptr) << "the tip first";
    EXPECT_NE(h->getChildByTag(HelloWorld::kTagHelp), nullptr);
    back();
    EXPECT_EQ(h->getChildByTag(HelloWorld::kTagHelp), nullptr) << "then the help pages";
    EXPECT_TRUE(h->isModeSelOpen());
    back();
    EXPECT_FALSE(h->isModeSelOpen()) << "then the mode popup";
    EXPECT_FALSE(ended());

    // The notice board closes as its close button would.
    routeJson("/ad/popup", notices("5"));
    h->loadNotices();
    ASSERT_TRUE(settleRequests());
    ASSERT_NE(h->getNoticeBoard(), nullptr);
    back();
    EXPECT_EQ(h->getNoticeBoard(), nullptr);
    EXPECT_FALSE(ended());

    back();
    EXPECT_TRUE(ended()) << "the bare list quits";
}

TEST_F(HomeDesktopPlayTest, BackAnswersAnUpdateLaterButNeverARequiredOne) {
    routeJson("/sys/config", update(true));
    HelloWorld* h = startHome();
    ASSERT_TRUE(settleRequests());
    ASSERT_NE(updatePrompt(), nullptr);
    back();
    EXPECT_NE(updatePrompt(), nullptr) << "a required update must be answered";
    EXPECT_FALSE(ended()) << "and the key does not reach the list beneath";

    routeJson("/sys/config", update(false));
    h->loadStatus();
    ASSERT_TRUE(settleRequests());
    ASSERT_NE(updatePrompt(), nullptr);
    back();
    EXPECT_EQ(updatePrompt(), nullptr) << "\"later\"";
    EXPECT_FALSE(ended());
}

TEST_F(HomeDesktopPlayTest, TheUpdatePromptComesFirstAndTheNoticeBoardAfterIt) {
    // The update's reply is there before the notices'.
    routeJson("/sys/config", update(false));
    routeJson("/ad/popup", notices("7"), std::chrono::milliseconds(150));
    HelloWorld* h = startHome();
    ASSERT_TRUE(settleRequests());
    ASSERT_NE(updatePrompt(), nullptr);
    EXPECT_EQ(h->getNoticeBoard(), nullptr) << "never both at once";
    EXPECT_TRUE(h->isNoticeBoardWaiting());
    back();  // "later"
    frames(2);
    EXPECT_EQ(updatePrompt(), nullptr);
    EXPECT_NE(h->getNoticeBoard(), nullptr) << "the board opens once the prompt is closed";
    EXPECT_FALSE(h->isNoticeBoardWaiting());

    // The notices' reply first: the board gives way to the prompt and comes back.
    h->getNoticeBoard()->removeFromParent();
    routeJson("/sys/config", update(false), std::chrono::milliseconds(300));
    routeJson("/ad/popup", notices("8"));
    h = replaceHome();
    for (int i = 0; i < 200 && h->getNoticeBoard() == nullptr; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frames(1);
    }
    ASSERT_NE(h->getNoticeBoard(), nullptr) << "the notices came first: the board opened by itself";
    ASSERT_TRUE(settleRequests());
    ASSERT_NE(updatePrompt(), nullptr);
    EXPECT_EQ(h->getNoticeBoard(), nullptr) << "the board gave way to the prompt";
    back();
    frames(2);
    EXPECT_NE(h->getNoticeBoard(), nullptr);
}

TEST_F(HomeDesktopPlayTest, KeysAlonePickASongAndAModeAndScrollTheList) {
    HelloWorld* h = startHome();
    engine::TableView* list = h->getSongList();
    const float top = list->getContentOffset().y;

    for (int i = 0; i < 7; ++i) press(K::KEY_DOWN_ARROW);
    EXPECT_EQ(h->getKeyRow(), 6);
    EXPECT_NE(list->cellAtIndex(6), nullptr) << "the highlighted row is scrolled into view";
    EXPECT_GT(list->getContentOffset().y, top);
    press(K::KEY_UP_ARROW);
    EXPECT_EQ(h->getKeyRow(), 5);

    press(K::KEY_ENTER);
    ASSERT_TRUE(h->isModeSelOpen());
    EXPECT_EQ(h->getSelectedSong(), 5);
    press(K::KEY_RIGHT_ARROW);
    EXPECT_EQ(h->getKeyMode(), GameScene::kModeSpeed);
    press(K::KEY_LEFT_ARROW);
    press(K::KEY_RIGHT_ARROW);
    frames(40);  // the popup slides in
    press(K::KEY_ENTER);
    frames(1);
    GameScene* game = nullptr;
    for (engine::Node* child : director()->getRunningScene()->getChildren())
        if (auto* g = dynamic_cast<GameScene*>(child)) game = g;
    ASSERT_NE(game, nullptr) << "Enter starts the mode picked";
    EXPECT_EQ(game->getMode(), GameScene::kModeSpeed);
    EXPECT_EQ(game->getSongIndex(), 5);
    EXPECT_FALSE(h->isModeSelOpen());

    // Back from the game that has not begun: the home list again.
    back();
    frames(1);
    EXPECT_EQ(director()->getRunningScene(), h->getParent());

    // PageDown, End, Home.
    const float before = list->getContentOffset().y;
    press(K::KEY_PG_DOWN);
    frames(30);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, std::min(before + list->getViewSize().height, list->maxContainerOffset().y));
    press(K::KEY_END);
    frames(30);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, list->maxContainerOffset().y);
    press(K::KEY_HOME);
    frames(30);
    EXPECT_FLOAT_EQ(list->getContentOffset().y, list->minContainerOffset().y);
}

TEST_F(HomeDesktopPlayTest, ConnectWithoutAMidiKeyboardSaysWhatToCheck) {
    HelloWorld* h = startHome();
    h->onDisconnected(BLE_PIANO_ERROR_NO_KEYBOARD);
    engine::Node* tip = h->getChildByTag(HelloWorld::kTagBluetoothTip);
    ASSERT_NE(tip, nullptr);
    std::string texts;
    collectTexts(tip, texts);
    EXPECT_NE(texts.find(BlePiano::kNoKeyboardTitle), std::string::npos) << texts;
    EXPECT_NE(texts.find("--list-midi"), std::string::npos) << texts;
    EXPECT_EQ(h->getConnectToggle()->getSelectedIndex(), 0u);
    // Other link losses show nothing.
    back();
    h->onDisconnected(BLE_PIANO_ERROR_NONE);
    EXPECT_EQ(h->getChildByTag(HelloWorld::kTagBluetoothTip), nullptr);
}

}  // namespace
