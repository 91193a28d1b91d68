#pragma once
// The home scene's help popup: a modal layer with one or two pages of help
// pictures on a board, left and right arrows, page dots and a close button.
// In review mode only the first page exists and both arrows stay disabled.
// The layer swallows every touch that reaches it, so nothing below it gets
// one while it is shown; the close button removes it from its parent.
// The creator positions it (at the visible origin) and adds it. A dimmed veil
// covers the visible area behind the board; the back key (released) closes
// the layer as its close button does, and wheel scrolls stop at it. Main
// thread only.

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class LayerColor;
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace engine

class IntroLayer : public engine::Layer {
public:
    static constexpr int kTagBoard = 10;
    static constexpr int kZBoard = 10;
    static constexpr int kZPages = 2000;
    static constexpr int kZPage = 100;
    static constexpr int kTagFirstPage = 100;  // page i has tag 100 + i
    static constexpr float kPagesWidth = 430.f;
    static constexpr float kPagesHeight = 660.f;
    static constexpr float kDotSpacing = 44.f;
    static constexpr float kDotY = 160.f;
    static constexpr int kZVeil = 0;
    static constexpr engine::Color4B kVeilColor{0, 0, 0, 128};

    // Autoreleased, or null.
    static IntroLayer* createWith(bool review);
    virtual bool initWith(bool review);

    // Menu callbacks.
    void closeDetail(engine::Ref* sender);
    void leftTouched(engine::Ref* sender);
    void rightTouched(engine::Ref* sender);
    // Arrows, page marker and page visibility for the current page.
    void refreshLayer();

    int getPage() const { return page_; }
    bool isReview() const { return review_; }
    int getPageCount() const { return review_ ? 1 : 2; }
    engine::Sprite* getBoard() const { return board_; }
    engine::LayerColor* getPages() const { return pages_; }
    engine::MenuItemImage* getLeftArrow() const { return leftArrow_; }
    engine::MenuItemImage* getRightArrow() const { return rightArrow_; }
    engine::MenuItemImage* getCloseButton() const { return closeButton_; }
    // Null in review mode.
    engine::Sprite* getPageMarker() const { return pageMarker_; }

protected:
    IntroLayer() = default;
    void addElements();
    void addVeilAndBackKey();

private:
    engine::Size visibleSize_;
    int page_ = 0;
    bool review_ = false;
    engine::Sprite* pageMarker_ = nullptr;         // child of the board
    engine::MenuItemImage* rightArrow_ = nullptr;  // in the board's menu
    engine::MenuItemImage* leftArrow_ = nullptr;
    engine::LayerColor* pages_ = nullptr;          // child of the board
    engine::Sprite* board_ = nullptr;              // child, tag 10
    engine::MenuItemImage* closeButton_ = nullptr;
};
