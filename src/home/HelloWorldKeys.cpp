// HelloWorld: the back key and keyboard-only use of the list and the mode
// popup, and the order of the update prompt and the notice board.

#include <algorithm>

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerMouse.h"
#include "engine/platform/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/TableViewCell.h"
#include "game/GameScene.h"
#include "home/HelloWorld.h"
#include "home/HomeHost.h"
#include "piano/BlePianoEvents.h"
#include "ui/AnnouncePopLayer.h"
#include "ui/TipsLayer.h"

using namespace engine;

namespace {

using K = EventKeyboard::KeyCode;

constexpr const char* kShowWaitingBoardKey = "showWaitingNoticeBoard";

// The popup's mode button of `mode`, or null.
MenuItem* modeButton(Node* popup, int mode) {
    if (popup == nullptr) return nullptr;
    for (Node* child : popup->getChildren()) {
        if (auto* menu = dynamic_cast<Menu*>(child)) {
            if (auto* item = dynamic_cast<MenuItem*>(menu->getChildByTag(mode))) return item;
        }
    }
    return nullptr;
}

}  // namespace

// --- back ----------------------------------------------------------------------

void HelloWorld::goBack() {
    // A game pushed a moment ago is not on screen yet: the key is meant for
    // it, not for the bare list under it, which would end the program.
    if (Director::getInstance()->isSceneChangePending()) return;
    if (Node* board = getNoticeBoard()) {
        board->removeFromParentAndCleanup(true);
        return;
    }
    if (modeSelOpen_) {
        showModeSel();
        return;
    }
    Director::getInstance()->end();
}

Node* HelloWorld::getNoticeBoard() const {
    for (Node* child : getChildren())
        if (dynamic_cast<AnnouncePopLayer*>(child) != nullptr) return child;
    return nullptr;
}

void HelloWorld::guardNoticeBoard(Node* board) {
    // The board is in front of everything: it takes the back key and every
    // scroll first, and closes on the back key as its close button does.
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [board](K code, Event* event) {
        event->stopPropagation();
        if (code != K::KEY_BACK) return;
        board->retain();  // it must outlive its own listener's call
        board->removeFromParentAndCleanup(true);
        board->autorelease();
    };
    keys->onKeyPressed = [](K, Event* event) { event->stopPropagation(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, board);
    auto* wheel = EventListenerMouse::create();
    wheel->onMouseScroll = [](EventMouse* event) { event->stopPropagation(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheel, board);
}

// --- keyboard navigation ---------------------------------------------------------

void HelloWorld::onKeyPressed(K keyCode, Event*) {
    switch (keyCode) {
        case K::KEY_UP_ARROW: moveKeyRow(-1); break;
        case K::KEY_DOWN_ARROW: moveKeyRow(1); break;
        case K::KEY_ENTER:
        case K::KEY_DPAD_CENTER: pressEnter(); break;
        case K::KEY_LEFT_ARROW: pickKeyMode(GameScene::kModeClassic); break;
        case K::KEY_RIGHT_ARROW: pickKeyMode(GameScene::kModeSpeed); break;
        case K::KEY_PG_UP: songList_->scrollByPages(-1.f); break;
        case K::KEY_PG_DOWN: songList_->scrollByPages(1.f); break;
        case K::KEY_HOME: songList_->scrollToTop(); break;
        case K::KEY_END: songList_->scrollToBottom(); break;
        default: break;
    }
}

void HelloWorld::moveKeyRow(int rows) {
    const int count = static_cast<int>(songTitles_.size());
    if (count == 0) return;
    if (modeSelOpen_) showModeSel();
    const int previous = keyRow_;
    keyRow_ = previous < 0 ? (rows > 0 ? 0 : count - 1) : std::clamp(previous + rows, 0, count - 1);
    if (previous >= 0 && previous != keyRow_) {
        if (TableViewCell* cell = songList_->cellAtIndex(previous))
            tableCellUnhighlight(songList_, cell);
    }
    // Into view: the list's container runs upward from its offset.
    const Vec2 offset = songList_->getContentOffset();
    const float viewHeight = songList_->getViewSize().height;
    const float bottom = songList_->offsetFromIndex(keyRow_).y;
    const float top = bottom + (keyRow_ == 0 ? kFirstCellHeight : kCellHeight);
    float y = offset.y;
    if (bottom + y < 0.f) y = -bottom;
    if (top + y > viewHeight) y = viewHeight - top;
    if (y != offset.y) songList_->setContentOffset(Vec2(offset.x, y), false);
    refreshKeyRow();
}

void HelloWorld::refreshKeyRow() {
    if (keyRow_ < 0 || songList_ == nullptr) return;
    if (TableViewCell* cell = songList_->cellAtIndex(keyRow_))
        tableCellHighlight(songList_, cell);
}

void HelloWorld::pressEnter() {
    if (modeSelOpen_) {
        if (MenuItem* item = modeButton(getChildByTag(kTagModePopup), keyMode_)) selMode(item);
        return;
    }
    if (keyRow_ < 0) return;
    TableViewCell* cell = songList_->cellAtIndex(keyRow_);
    if (cell != nullptr) {
        // As a touch on the row: the list position is kept for the return.
        tableCellTouched(songList_, cell);
    } else {
        selectedSong_ = keyRow_;
        showModeSel();
    }
    pickKeyMode(GameScene::kModeClassic);
}

void HelloWorld::pickKeyMode(int mode) {
    if (!modeSelOpen_) return;
    keyMode_ = mode;
    Node* popup = getChildByTag(kTagModePopup);
    for (const int each : {GameScene::kModeClassic, GameScene::kModeSpeed}) {
        if (MenuItem* item = modeButton(popup, each)) {
            if (each == mode) item->selected();
            else item->unselected();
        }
    }
}

// --- dialog order ----------------------------------------------------------------

void HelloWorld::showNoticeWhenFree() {
    if (HomeHost::getInstance()->isPromptShown()) {
        noticeBoardWaiting_ = true;
        return;
    }
    noticeBoardWaiting_ = false;
    showNotice(nullptr);
}

void HelloWorld::yieldToUpdatePrompt() {
    Node* board = getNoticeBoard();
    if (board == nullptr || !HomeHost::getInstance()->isPromptShown()) return;
    board->removeFromParentAndCleanup(true);
    noticeBoardWaiting_ = true;
}

void HelloWorld::onUpdatePromptClosed(Ref*) {
    if (!noticeBoardWaiting_) return;
    // The prompt goes right after its answer: the board follows on the next frame.
    scheduleOnce([this](float) { if (noticeBoardWaiting_) showNoticeWhenFree(); }, 0.f, kShowWaitingBoardKey);
}

void HelloWorld::showNoKeyboardTip() {
    removeChildByTag(kTagBluetoothTip, true);
    if (TipsLayer* tips = TipsLayer::create()) {
        tips->setDelegate(this);
        tips->showTips(BlePiano::kNoKeyboardTitle, BlePiano::kNoKeyboardTip, "确定", nullptr);
        addChild(tips, kZBluetoothTip, kTagBluetoothTip);
    }
}
