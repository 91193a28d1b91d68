/*
 * Builds the help popup once and then only switches what is visible. createWith runs init and then
 * initWith, which sets the mode and size that later steps read, registers the touch, key and wheel
 * listeners, and adds the board with its children. The arrow callbacks change page_ and call
 * refreshLayer, which derives the arrow states, the marker position and the visible picture from
 * it. The close button and the back key both end in closeDetail.
 */
#include "ui/IntroLayer.h"

#include <cstdio>

#include "engine/base/Color.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerMouse.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/platform/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"

using namespace engine;

IntroLayer* IntroLayer::createWith(bool review) {
    auto* layer = new IntroLayer();
    if (layer->init() && layer->initWith(review)) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

// review_ must be set before addElements, because getPageCount depends on it, and visibleSize_
// before both helpers, which size the veil and the board by it. The result rests on the board
// alone: a missing arrow or page picture still gives a popup.
bool IntroLayer::initWith(bool review) {
    page_ = 0;
    review_ = review;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    visibleSize_ = Director::getInstance()->getVisibleSize();
    addVeilAndBackKey();
    addElements();
    return board_ != nullptr;
}

void IntroLayer::addVeilAndBackKey() {
    // What lies beneath cannot be touched, so it is dimmed.
    if (LayerColor* veil = LayerColor::create(kVeilColor, visibleSize_.width, visibleSize_.height)) addChild(veil, kZVeil);
    auto* keys = EventListenerKeyboard::create();
    // The pages take every key; back closes them.
    keys->onKeyPressed = [](EventKeyboard::KeyCode, Event* event) { event->stopPropagation(); };
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* event) {
        event->stopPropagation();
        if (code != EventKeyboard::KeyCode::KEY_BACK) return;
        retain();  // removing itself must not free it inside its own listener
        closeDetail(nullptr);
        // Balances the retain above, but puts the release off until the autorelease pool is
        // drained, after this listener has returned.
        autorelease();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    // Nothing beneath scrolls while the pages are shown.
    auto* wheel = EventListenerMouse::create();
    wheel->onMouseScroll = [](EventMouse* event) { event->stopPropagation(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheel, this);
}

void IntroLayer::addElements() {
    const Size& v = visibleSize_;
    board_ = Sprite::create("pic_gamehelp_background.png");
    // Returning here leaves pages_, the buttons and the marker null, and initWith then reports
    // failure.
    if (board_ == nullptr) return;
    const Size board = board_->getContentSize();
    board_->setPosition(v.width * 0.5f, v.height * 0.5f);
    // Fits the whole board into the visible area and keeps its proportions. A 600 x 1000 board in
    // 640 x 960 first gets 1.067, which would make it 1067 high, so the scale becomes 0.96 and the
    // board 576 x 960.
    float scale = v.width / board.width;
    if (board.height * scale > v.height) scale = v.height / board.height;
    board_->setScale(scale);
    removeChildByTag(kTagBoard, true);
    addChild(board_, kZBoard, kTagBoard);

    pages_ = LayerColor::create(Color4B(0, 0, 0, 0), kPagesWidth, kPagesHeight);
    for (int i = 0; i < getPageCount(); ++i) {
        char name[32];
        // File names count from 1 and tags from 100: page 0 shows pic_shuoming_1.png under tag
        // 100. refreshLayer finds the pictures by tag and skips one that failed to load.
        std::snprintf(name, sizeof name, "pic_shuoming_%d.png", i + 1);
        if (Sprite* picture = Sprite::create(name)) {
            picture->setPosition(kPagesWidth * 0.5f, 360.f);
            picture->setAnchorPoint(Vec2(0.5f, 0.5f));
            pages_->addChild(picture, kZPage, kTagFirstPage + i);
        }
    }
    pages_->setPosition((board.width - kPagesWidth) * 0.5f, (board.height - kPagesHeight) * 0.5f);
    pages_->setAnchorPoint(Vec2(0.f, 0.f));
    board_->addChild(pages_, kZPages);

    closeButton_ = MenuItemImage::create("btn_closed_normal.png", "btn_closed_pressed.png",
                                         [this](Ref* sender) { closeDetail(sender); });
    Menu* menu = Menu::create(closeButton_);
    if (closeButton_ != nullptr) {
        closeButton_->setAnchorPoint(Vec2(1.f, 1.f));
        closeButton_->setPosition(board.width - 31.f, board.height - 11.f);
    }
    menu->setPosition(0.f, 0.f);
    board_->addChild(menu);

    leftArrow_ = MenuItemImage::create("btn_gamehelp_left_normal.png", "btn_gamehelp_left_pressed.png",
                                       "btn_gamehelp_left_noav.png", [this](Ref* sender) { leftTouched(sender); });
    if (leftArrow_ != nullptr) {
        leftArrow_->setPosition(48.f, board.height * 0.5f);
        menu->addChild(leftArrow_);
    }
    rightArrow_ = MenuItemImage::create("btn_gamehelp_right_normal.png", "btn_gamehelp_right_pressed.png",
                                        "btn_gamehelp_right_noav.png",
                                        [this](Ref* sender) { rightTouched(sender); });
    if (rightArrow_ != nullptr) {
        rightArrow_->setPosition(board.width - 48.f, board.height * 0.5f);
        menu->addChild(rightArrow_);
    }

    if (!review_) {
        // The dots lie 44 apart around the middle of the board: at a width of 600, page 0 gives
        // 278 and page 1 gives 322. refreshLayer repeats this formula for the marker, so change
        // both together.
        const auto dotX = [&](int j) { return board.width * 0.5f - (0.5f - static_cast<float>(j)) * kDotSpacing; };
        for (int j = 0; j < getPageCount(); ++j) {
            if (Sprite* dot = Sprite::create("pic_game_help_select.png")) {
                dot->setPosition(dotX(j), kDotY);
                board_->addChild(dot);
            }
        }
        pageMarker_ = Sprite::create("pic_game_help_normal.png");
        if (pageMarker_ != nullptr) {
            pageMarker_->setPosition(dotX(page_), kDotY);
            board_->addChild(pageMarker_);
        }
    }
    refreshLayer();
}

void IntroLayer::closeDetail(Ref*) { removeFromParent(); }

void IntroLayer::leftTouched(Ref*) {
    if (page_ <= 0) return;
    --page_;
    refreshLayer();
}

// Steps only from page 0 to page 1. Review mode is not tested here; there the disabled arrow keeps
// page_ at 0.
void IntroLayer::rightTouched(Ref*) {
    if (page_ > 0) return;
    ++page_;
    refreshLayer();
}

void IntroLayer::refreshLayer() {
    if (review_) {
        if (leftArrow_ != nullptr) leftArrow_->setEnabled(false);
        if (rightArrow_ != nullptr) rightArrow_->setEnabled(false);
        return;
    }
    // The last index, 1, is written out here and the loop below runs to 2, both matching
    // getPageCount; a further page would also need the test in rightTouched changed.
    if (rightArrow_ != nullptr) rightArrow_->setEnabled(page_ != 1);
    if (leftArrow_ != nullptr) leftArrow_->setEnabled(page_ != 0);
    if (pageMarker_ != nullptr && pageMarker_->getParent() != nullptr) {
        const double width = pageMarker_->getParent()->getContentSize().width;
        const double x = width * 0.5 - (0.5 - static_cast<double>(page_)) * kDotSpacing;
        pageMarker_->setPosition(static_cast<float>(x), kDotY);
    }
    for (int i = 0; i < 2; ++i) {
        if (Node* picture = pages_ != nullptr ? pages_->getChildByTag(kTagFirstPage + i) : nullptr) {
            picture->setVisible(i == page_);
        }
    }
}
