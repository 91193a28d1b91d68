/*
 * Drives the home screen by touches, keys, piano callbacks and HTTP replies, then checks the
 * nodes, stored settings, log and scene stack that result. A typical path is a touched row, the
 * mode popup, a mode button, a pushed game and a pop back home. Slides, scene changes and the
 * freeing of requests need frames to pass, so the tests advance them between an action and its
 * check. The director, settings store and piano connector are singletons, so their state outlasts
 * a single home layer.
 */
#include "home/HelloWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "HomeTestSupport.h"
#include "engine/event/EventKeyboard.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"
#include "piano/BlePianoConnector.h"
#include "piano/BlePianoConnectorImpHeadless.h"
#include "songs/SongCatalogue.h"
#include "ui/IntroLayer.h"
#include "ui/TipsLayer.h"
#include "web/QVHTTPReplyDispatch.h"
#include "web/QVHTTPRequest.h"
#include "web/QVHTTPRequestImplBase.h"
#include "web/QVLiveRequestTable.h"

namespace {

using namespace engine;
using hometest::HomeTest;

// Returns the first direct child that is a Label, passing over the cell's background sprite. Null
// means that the cell has no title, so callers check before using the result.
Label* titleOf(TableViewCell* cell) {
    for (Node* child : cell->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) return label;
    }
    return nullptr;
}

class HelloWorldTest : public HomeTest {
protected:
    Node* popup() const { return home()->getChildByTag(HelloWorld::kTagModePopup); }
    // Searches the first Menu under the popup and returns null if no item there has the tag. It
    // dereferences popup() unchecked, so a row must have been touched first. The tag doubles as
    // the game mode: 0 and 2 are compared with getMode() below.
    MenuItem* modeButton(int tag) const {
        for (Node* child : popup()->getChildren()) {
            if (auto* menu = dynamic_cast<Menu*>(child)) return dynamic_cast<MenuItem*>(menu->getChildByTag(tag));
        }
        return nullptr;
    }
    // The popup's resting places at 768 x 1024 (title scale 1, picture 270 high).
    const Vec2 kShown{384.f, 1024.f - 160.f};
    // Resting y is 864 when shown and 1294 when hidden. A whole picture height above the top edge
    // keeps all of the picture off the screen, even if it hangs down from its position.
    const Vec2 kHidden{384.f, 1024.f + 270.f};
};

TEST_F(HelloWorldTest, LaysOutTheTitleListBarAndButtonsFromTheVisibleArea) {
    HelloWorld* h = startHome();
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->getTitleScale(), 1.f);
    EXPECT_FLOAT_EQ(h->getBarScale(), 1.f);

    TableView* list = h->getSongList();
    EXPECT_EQ(list->getLocalZOrder(), HelloWorld::kZSongList);
    // From 32 points below the bar's top (140 high) to 66 above the title's bottom (200 high).
    EXPECT_TRUE(list->getViewSize().equals(Size(768, 1024 - 108 - 134)));
    // The view is 1024 - 108 - 134 = 782 high, so it spans y 108 to 890. It therefore reaches 32
    // points under the bar and 66 under the title, and the pictures with higher z-orders cover its
    // ends.
    EXPECT_TRUE(list->getPosition().equals(Vec2(0, 108)));
    // The container is placed by its bottom edge, so the smallest offset, a negative one, is what
    // brings row 0 to the top of the view. Offset 0 shows the last row instead.
    EXPECT_EQ(list->getContentOffset().y, list->minContainerOffset().y) << "the list starts at its top";

    const float buttonY = 0.349f * 140.f;
    EXPECT_TRUE(h->getHelpButton()->getPosition().equals(Vec2(192, buttonY))) << "a quarter across, not in review";
    // 0.6 x 768 puts this button at x 460.8. Both buttons share y 0.349 x 140 = 48.86, a little
    // above a third of the bar's height.
    EXPECT_TRUE(h->getDeviceButton()->getPosition().equals(Vec2(0.6f * 768, buttonY)));
    EXPECT_TRUE(h->getDeviceButton()->isVisible());
    EXPECT_EQ(h->getHelpButton()->getParent()->getLocalZOrder(), HelloWorld::kZMenu);

    MenuItemImage* notice = h->getNoticeButton();
    EXPECT_TRUE(notice->getPosition().equals(Vec2(768, 0)));
    EXPECT_TRUE(notice->getAnchorPoint().equals(Vec2(1, 0)));
    EXPECT_FALSE(notice->isVisible()) << "no notices, no notice entry";
    EXPECT_FALSE(h->getNoticeBadge()->isVisible());
    EXPECT_FALSE(h->getBadgeLabel()->isVisible());
    EXPECT_EQ(h->getNoticeBadge()->getParent(), notice);
    EXPECT_FLOAT_EQ(h->getBadgeLabel()->getSystemFontSize(), 28.f);

    MenuItemToggle* toggle = h->getConnectToggle();
    // With its anchor at the top right corner, the toggle ends 12 points from the right edge and
    // 62 below the top.
    EXPECT_TRUE(toggle->getPosition().equals(Vec2(756, 962)));
    EXPECT_TRUE(toggle->getAnchorPoint().equals(Vec2(1, 1)));
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);

    // Pictures and their z-orders.
    std::vector<int> zs;
    for (Node* child : h->getChildren()) zs.push_back(child->getLocalZOrder());
    // This order also supports the lookups below: index 2 is taken as the title (z 30) and index 3
    // as the bar (z 40). A new child with a lower z-order would shift both.
    EXPECT_EQ(zs, (std::vector<int>{1, 10, 30, 40, 200}));
    Node* title = h->getChildren().at(2);
    EXPECT_TRUE(title->getAnchorPoint().equals(Vec2(0, 1)));
    EXPECT_TRUE(title->getPosition().equals(Vec2(0, 1024)));
    Node* bar = h->getChildren().at(3);
    EXPECT_TRUE(bar->getAnchorPoint().equals(Vec2(0, 0)));
    EXPECT_TRUE(bar->getPosition().equals(Vec2(0, 0)));
}

TEST_F(HelloWorldTest, ListsTheThirtyNineSongsInCatalogueOrderWithATallerFirstRowAndReusedCells) {
    HelloWorld* h = startHome();
    TableView* list = h->getSongList();
    ASSERT_EQ(list->getNumberOfCells(), 39);
    ASSERT_EQ(h->getSongTitles().size(), 39u);
    EXPECT_TRUE(h->tableCellSizeForIndex(list, 0).equals(Size(768, 173)));
    EXPECT_TRUE(h->tableCellSizeForIndex(list, 1).equals(Size(768, 149)));
    EXPECT_TRUE(h->tableCellSizeForIndex(list, 38).equals(Size(768, 149)));

    std::vector<std::string> titles(39);
    std::set<TableViewCell*> distinctCells;
    const float top = list->minContainerOffset().y;
    // Steps of one ordinary row height leave no row out. The content is 173 + 38 x 149 = 5835 high
    // in a view of 782, so the offset starts at -5053. After 34 steps it would be 13, which the
    // clamp turns into 0; letting the loop run one step past 0 is what brings the list to its very
    // end.
    for (float offset = top; offset <= 0.f + 149.f; offset += 149.f) {
        list->setContentOffset(Vec2(0, std::min(offset, 0.f)));
        for (TableViewCell* cell : list->getCellsInView()) {
            distinctCells.insert(cell);
            ASSERT_EQ(cell->getChildrenCount(), 2u) << "a reused cell keeps nothing of its last row";
            auto* background = dynamic_cast<Scale9Sprite*>(cell->getChildByTag(HelloWorld::kTagCellBackground));
            ASSERT_NE(background, nullptr);
            EXPECT_TRUE(background->getContentSize().equals(Size(746, 149)));
            EXPECT_TRUE(background->getPosition().equals(Vec2(384, 75)));
            EXPECT_EQ(background->getLocalZOrder(), 1);
            Label* label = titleOf(cell);
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->getPosition().equals(Vec2(416, 75)));
            EXPECT_EQ(label->getLocalZOrder(), 50);
            EXPECT_EQ(label->getTextColor(), Color4B(177, 76, 0, 255));
            EXPECT_FLOAT_EQ(label->getSystemFontSize(), 36.f);
            // Rows are recorded by the cell's own index, so seeing a row at several offsets is
            // harmless. at() throws on an index outside 0 to 38, and an index of -1 becomes a huge
            // size_t and is caught too.
            titles.at(static_cast<size_t>(cell->getIdx())) = label->getString();
        }
    }
    for (int i = 0; i < 39; ++i) EXPECT_EQ(titles[static_cast<size_t>(i)], SongCatalogue::title(i)) << "row " << i;
    // A view of 782 can touch at most 7 rows of 149 at once, so a dozen cells is ample. Without
    // reuse the set would grow to 39.
    EXPECT_LT(distinctCells.size(), 12u) << "cells scrolled away are reused";
}

TEST_F(HelloWorldTest, TouchingARowOpensThePopupAndASecondTouchClosesIt) {
    HelloWorld* h = startHome();
    tapRow(2);
    EXPECT_TRUE(h->isModeSelOpen());
    EXPECT_EQ(h->getSelectedSong(), 2);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getLocalZOrder(), HelloWorld::kZModePopup);
    EXPECT_TRUE(popup()->getPosition().equals(kHidden)) << "it slides in from above the top edge";
    frames(15);  // 0.25 s: on its way down
    EXPECT_LT(popup()->getPositionY(), kHidden.y);
    EXPECT_GT(popup()->getPositionY(), kShown.y);
    frames(20);  // past 0.5 s: resting after the bounce
    EXPECT_TRUE(popup()->getPosition().equals(kShown, 1e-3f));
    // The two buttons sit at x 184.8 and 475.2, the same distance from the middle of a popup 660
    // wide, and at half its height of 270.
    EXPECT_EQ(modeButton(0)->getPosition(), Vec2(0.28f * 660, 135));
    EXPECT_EQ(modeButton(2)->getPosition(), Vec2(0.72f * 660, 135));

    tapRow(4);  // only closes, but remembers the row
    EXPECT_FALSE(h->isModeSelOpen());
    EXPECT_EQ(h->getSelectedSong(), 4);
    // 35 frames are about 0.58 s at 60 frames a second, enough for the slide of 0.5 s to finish.
    frames(35);
    EXPECT_TRUE(popup()->getPosition().equals(kHidden, 1e-3f));

    tapRow(4);
    EXPECT_TRUE(h->isModeSelOpen());
    EXPECT_EQ(h->getSelectedSong(), 4);
}

TEST_F(HelloWorldTest, ScrollingOrHelpClosesThePopup) {
    HelloWorld* h = startHome();
    tapRow(1);
    frames(35);
    dragList(120.f);
    EXPECT_FALSE(h->isModeSelOpen());
    frames(35);
    EXPECT_TRUE(popup()->getPosition().equals(kHidden, 1e-3f));
    frames(120);  // until the list has stopped gliding
    // The next row is chosen by where it stands on the screen, so the list must be at rest. The
    // assertion stops the test if two seconds of frames were not enough.
    ASSERT_FALSE(h->getSongList()->isScrolling());

    // The drag has changed which rows are in view, so a fixed row number could be off the screen.
    // The second cell is taken because the first may be cut off at the edge.
    const int row = static_cast<int>(h->getSongList()->getCellsInView().at(1)->getIdx());
    tapRow(row);
    ASSERT_TRUE(h->isModeSelOpen());
    tapNode(h->getHelpButton());
    EXPECT_FALSE(h->isModeSelOpen());
    auto* help = dynamic_cast<IntroLayer*>(h->getChildByTag(HelloWorld::kTagHelp));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getLocalZOrder(), HelloWorld::kZHelp);
    EXPECT_TRUE(help->getPosition().equals(Director::getInstance()->getVisibleOrigin()));
    EXPECT_FALSE(help->isReview());

    tapRow(row);  // the help layer swallows the touch
    EXPECT_FALSE(h->isModeSelOpen());
    // Calling the close handler directly removes the layer at once; no frame has to pass before
    // the tag lookup gives null.
    h->closeDetail(nullptr);
    EXPECT_EQ(h->getChildByTag(HelloWorld::kTagHelp), nullptr);
}

TEST_F(HelloWorldTest, AChosenModePushesTheGameAndTheFirstTouchBackHomeOpensThePopupAgain) {
    struct Case {
        int row, modeTag;
    };
    for (const Case c : {Case{3, 0}, Case{4, 2}}) {
        SCOPED_TRACE(c.modeTag);
        // The first case builds the home scene and the second goes on with the same one. That way
        // the second game starts from a home that has already been left and re-entered.
        HelloWorld* h = home() != nullptr ? home() : startHome();
        tapRow(c.row);
        // The popup has to come to rest before the button is tapped, because the tap goes to the
        // button's position at that moment.
        frames(35);
        tapNode(modeButton(c.modeTag));
        EXPECT_FALSE(h->isModeSelOpen());
        EXPECT_TRUE(popup()->getPosition().equals(kHidden)) << "put away at once";
        // The pushed scene starts running on the next frame; the same holds for the pop below. The
        // piano delegate is checked after each change because it follows the running scene: to the
        // game, then back to home.
        frames(1);
        GameScene* played = game();
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->getMode(), c.modeTag);
        EXPECT_EQ(played->getSongIndex(), c.row);
        EXPECT_FALSE(played->isInReview());
        EXPECT_EQ(Director::getInstance()->getSceneStackSize(), 2u);
        EXPECT_EQ(BlePianoConnector::getInstance()->getDelegate(), static_cast<BlePianoConnectorDelegate*>(played));

        Director::getInstance()->popScene();
        frames(1);
        EXPECT_EQ(h->getScene(), Director::getInstance()->getRunningScene());
        EXPECT_EQ(BlePianoConnector::getInstance()->getDelegate(), static_cast<BlePianoConnectorDelegate*>(h));
        tapRow(c.row);
        EXPECT_TRUE(h->isModeSelOpen()) << "the first touch after a game opens the popup";
        // Closes the popup again and lets it slide out, so that the next case's first touch opens
        // it instead of closing it.
        tapRow(c.row);
        frames(35);
    }
}

TEST_F(HelloWorldTest, TheListPositionIsRememberedForTheNextHomeSceneOfTheRun) {
    HelloWorld* h = startHome();
    TableView* list = h->getSongList();
    list->setContentOffset(Vec2(0, list->minContainerOffset().y + 600.f));
    const float offset = list->getContentOffset().y;
    // Touching a row is what stores the offset. Scrolled 600 down, the view covers content from
    // 600 to 1382, and row 6 lies at 918 to 1067, so it can be touched.
    tapRow(6);
    EXPECT_FLOAT_EQ(SettingsStore::getInstance()->getFloat("table_offset", 1.f), offset);
    SettingsStore::getInstance()->reload();  // it was flushed
    EXPECT_FLOAT_EQ(SettingsStore::getInstance()->getFloat("table_offset", 1.f), offset);

    // The second layer is only created, never run, which shows that the stored offset is applied
    // during creation.
    HelloWorld* again = HelloWorld::create();
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->getSongList()->getContentOffset().y, offset);

    // A real offset runs from a negative minimum up to 0, so the positive 1 cannot be mistaken for
    // one. It makes the list start at its top.
    SettingsStore::getInstance()->setFloat("table_offset", 1.f);  // what every launch writes
    HelloWorld* fresh = HelloWorld::create();
    EXPECT_FLOAT_EQ(fresh->getSongList()->getContentOffset().y, fresh->getSongList()->minContainerOffset().y);
}

TEST_F(HelloWorldTest, TheBackKeyQuits) {
    startHome();
    // Another key goes first, to show that it is the back key and not just any key release that
    // ends the director.
    Director::getInstance()->getOpenGLView()->handleKeyReleased(EventKeyboard::KeyCode::KEY_ENTER);
    frames(1);
    EXPECT_FALSE(Director::getInstance()->isEnded());
    Director::getInstance()->getOpenGLView()->handleKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
    frames(1);
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

TEST_F(HelloWorldTest, TheToggleConnectsThePianoAndShowsTheRealState) {
    HelloWorld* h = startHome();
    EXPECT_EQ(BlePianoConnector::getInstance()->getDelegate(), static_cast<BlePianoConnectorDelegate*>(h));
    MenuItemToggle* toggle = h->getConnectToggle();
    piano()->calls.clear();
    tapNode(toggle);
    ASSERT_FALSE(piano()->calls.empty());
    EXPECT_EQ(piano()->calls.front(), "start");
    EXPECT_EQ(toggle->getSelectedIndex(), 0u) << "not connected: the toggle switches back";
    // The tap flips the toggle by itself, so the index afterwards depends on the piano's state.
    // With the flag set beforehand the toggle stays at 1; in the first tap it was put back to 0.
    piano()->connected = true;
    tapNode(toggle);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);

    // From here the connector's callbacks are called without a tap, as when the piano drops out by
    // itself. The toggle must follow them through the delegate, and the error code decides whether
    // the tip appears.
    BlePianoConnector::getInstance()->pianoDisconnected(BLE_PIANO_ERROR_NONE);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(h->getChildByTag(HelloWorld::kTagBluetoothTip), nullptr) << "only a phone without LE gets the tip";
    BlePianoConnector::getInstance()->pianoConnected();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    BlePianoConnector::getInstance()->pianoDisconnected(BLE_PIANO_ERROR_NO_BLE);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    auto* tip = dynamic_cast<TipsLayer*>(h->getChildByTag(HelloWorld::kTagBluetoothTip));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getLocalZOrder(), HelloWorld::kZBluetoothTip);
}

TEST_F(HelloWorldTest, AsksForTheConfigurationAndTheNoticesAndFreesEachRequestOnceItsReplyIsHandled) {
    engine::LogCapture log;
    // Both answers wait a little: a reply that came back within the first
    // frame would be handled (and its request freed) before the test looks.
    routeJson("/sys/config", R"({"appConf":{}})", std::chrono::milliseconds(150));
    server->route("/ad/popup", {404, {}, "no notices here", std::chrono::milliseconds(150)});
    HelloWorld* h = startHome();
    ASSERT_TRUE(server->waitForRequests(2));
    // The two requests may arrive in either order, which a sorted set hides. A multiset still
    // shows a request that was sent twice.
    std::multiset<std::string> targets;
    for (const auto& r : server->requests()) targets.insert(r.target);
    EXPECT_EQ(targets, (std::multiset<std::string>{"/sys/config?userId=0&bid=com.cindraval.viduv&bvrs=1.2&os=Android",
                                                   "/ad/popup"}));
    EXPECT_TRUE(log.contains("urlStr = " + server->url("/ad/popup")));
    ASSERT_NE(h->getStatusRequest(), nullptr);
    ASSERT_NE(h->getNoticeRequest(), nullptr);
    EXPECT_STREQ(h->getStatusRequest()->getTag(), "loadStatus");
    EXPECT_STREQ(h->getNoticeRequest()->getTag(), "noticeRequest");
    // How a reply names each request: its address token and its request id.
    struct Sent {
        std::string token, url;
        int id;
    };
    // Token, URL and id are copied out while the requests are alive. Once the replies are handled
    // the request pointers must not be used, but the copies can still name them.
    std::vector<Sent> sent;
    for (QVHTTPRequest* request : {h->getStatusRequest(), h->getNoticeRequest()}) {
        auto* impl = dynamic_cast<QVHTTPRequestImplBase*>(request->getImpl());
        ASSERT_NE(impl, nullptr);
        sent.push_back({impl->getAddressToken(), impl->getUrl(), impl->getRequestId()});
    }

    ASSERT_TRUE(settleRequests());
    EXPECT_TRUE(log.contains("HasMember 1"));
    EXPECT_TRUE(log.contains("qvRequestDidFailed"));
    EXPECT_EQ(h->getStatusRequest(), nullptr);
    EXPECT_EQ(h->getNoticeRequest(), nullptr);
    // Handling a reply clears the layer's pointer at once, while the request itself goes one frame
    // later. Without this frame the table lookup could still find it.
    frames(1);
    for (const Sent& request : sent) {
        SCOPED_TRACE(request.url);
        EXPECT_EQ(QVLiveRequestTable::find(QVHTTPReplyDispatch::readAddressToken(request.token)), nullptr)
            << "freed on the frame after its reply";
    }

    // Replies that come after that are dropped.
    log.clear();
    // These replies carry the ids, URLs and tokens of the real requests, and their bodies would
    // have an effect if delivered: the empty notice list is the same answer that sets
    // areNoticesLoaded() further down.
    QVHTTPReplyDispatch::deliverSuccess(sent[0].id, R"({"update":{"title":"late"}})", sent[0].url, sent[0].token);
    QVHTTPReplyDispatch::deliverSuccess(sent[1].id, R"({"errorCode":0,"ads":[]})", sent[1].url, sent[1].token);
    QVHTTPReplyDispatch::deliverFailure(sent[1].id, sent[1].url, sent[1].token);
    EXPECT_FALSE(log.contains("HasMember 1"));
    EXPECT_FALSE(log.contains("qvRequestDidFailed"));
    EXPECT_FALSE(h->areNoticesLoaded());

    tapRow(0);
    frames(35);
    tapNode(modeButton(0));
    frames(1);
    ASSERT_NE(game(), nullptr);
    // The new answer must be in place before the pop, because coming back to home sends the notice
    // request again. Its delay keeps the request alive for the checks that follow.
    routeJson("/ad/popup", R"({"errorCode":0,"ads":[]})", std::chrono::milliseconds(150));
    Director::getInstance()->popScene();
    frames(1);
    ASSERT_TRUE(server->waitForRequests(3)) << "the failed notices are asked for again, the configuration not";
    EXPECT_EQ(server->requestCount("/ad/popup"), 2);
    EXPECT_EQ(server->requestCount("/sys/config"), 1);
    ASSERT_NE(h->getNoticeRequest(), nullptr);
    EXPECT_EQ(h->getNoticeRequest()->getRequestDelegate(), static_cast<QVHTTPRequestDelegate*>(h));
    ASSERT_TRUE(settleRequests());
    EXPECT_TRUE(h->areNoticesLoaded());
    EXPECT_EQ(h->getNoticeRequest(), nullptr);
    EXPECT_EQ(h->getStatusRequest(), nullptr);
}

TEST_F(HelloWorldTest, TheDeviceButtonOpensThePianosPageOnTheWebSite) {
    HelloWorld* h = startHome();
    // Capturing starts after the home scene is up, so the line found below comes from the tap.
    // With no opener set, the desktop page control logs the address instead of opening it, and the
    // test reads it there.
    engine::LogCapture log;
    tapNode(h->getDeviceButton());
    EXPECT_TRUE(log.contains("QVPageTransControlImplDesktop: no opener, not opening http://site.test/device/piano"));
}

TEST_F(HelloWorldTest, FollowsTheVisibleOriginOnATallScreen) {
    setScreen(1080, 1920);
    GLView* view = Director::getInstance()->getOpenGLView();
    view->setDesignResolutionSize(1024.f, 1365.3334f, ResolutionPolicy::NO_BORDER);
    HelloWorld* h = startHome();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    // NO_BORDER takes the larger scale, 1920 / 1365.33 = 1.40625 rather than 1080 / 1024. The
    // visible width is then 1080 / 1.40625 = 768 of the 1024 design points, which leaves (1024 -
    // 768) / 2 = 128 cut off on each side.
    ASSERT_NEAR(origin.x, 128.f, 0.01f);
    EXPECT_NEAR(h->getSongList()->getPositionX(), origin.x, 0.01f);
    // With the origin at 128 the toggle's right edge is at 884, the help button at 320 and the
    // popup at 512. Leaving the origin out would put each of them 128 too far left.
    EXPECT_NEAR(h->getConnectToggle()->getPositionX(), origin.x + visible.width - 12.f, 0.01f);
    EXPECT_NEAR(h->getHelpButton()->getPositionX(), origin.x + 0.25f * visible.width, 0.01f);
    tapRow(1);
    frames(35);
    EXPECT_NEAR(popup()->getPositionX(), origin.x + 0.5f * visible.width, 0.01f);
}

}  // namespace
