#pragma once
// The notice board: a modal popup that shows notices as pages, one banner
// picture each (downloaded by web sprites, the placeholder until then). The
// player drags the banners sideways to turn pages (a drag of more than half a
// page turns one; the ends do not wrap), sees the page in a row of dots,
// touches a banner or the action button to open the notice's link, and closes
// the board with the close button. While shown it takes every touch.
// Main thread only.

#include <string>

#include "engine/base/Vector.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ScrollView.h"
#include "ui/NoticeData.h"

namespace engine {
class ClippingNode;
class EventListenerTouchOneByOne;
class Label;
class MenuItem;
class Sprite;
}  // namespace engine

class AnnouncePopLayer : public engine::Layer, public engine::ScrollViewDelegate {
public:
    static constexpr float kPanelWidth = 600.f;
    static constexpr float kPanelHeight = 448.f;

    // The board for the notices (copied; each is retained) and the banners'
    // width ÷ height (0 or less: the placeholder's own size). Autoreleased,
    // or null.
    static AnnouncePopLayer* createWith(const engine::Vector<NoticeData*>& notices, double aspectRatio);

    virtual bool initWith(engine::Vector<NoticeData*> notices, double aspectRatio);
    virtual void addElements();
    // A banner's or the action button's callback: opens the link of the
    // banner's notice (the current page's for the button). The board stays.
    virtual void selNotice(engine::Ref* sender);
    // The close button's callback: removes the board.
    virtual void closeNotice(engine::Ref* sender);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;

    // The picture address of a banner: "<API base URL>/attachment?id=<banner>",
    // the banner percent-encoded (everything but A-Z a-z 0-9 - . _ ~).
    static std::string bannerAddress(const std::string& banner);

    // What the board is made of (children of the board; null before addElements).
    const engine::Vector<NoticeData*>& getNotices() const { return notices_; }
    double getAspectRatio() const { return aspectRatio_; }
    int getCurrentPage() const { return currentPage_; }
    float getPageWidth() const { return pageWidth_; }
    engine::Node* getPanel() const { return panel_; }
    engine::ClippingNode* getBannerClip() const { return bannerClip_; }
    engine::Layer* getPagesLayer() const { return pagesLayer_; }
    engine::Sprite* getCurrentDot() const { return currentDot_; }
    engine::MenuItem* getActionButton() const { return actionButton_; }
    engine::Label* getActionLabel() const { return actionLabel_; }
    // The band where a drag turns the pages: the banner as drawn (inside
    // the panel), in the board's coordinates.
    float getDragBandHeight() const { return dragBandHeight_; }
    float getDragBandBottom() const { return dragBandBottom_; }
    engine::EventListenerTouchOneByOne* getTouchListener() const { return touchListener_; }

protected:
    AnnouncePopLayer() = default;

private:
    void showActionFor(int page);
    // The drag band from a banner's box in the panel's coordinates.
    void setDragBand(const engine::Rect& bannerInPanel);

    engine::Size visibleSize_;
    engine::Vec2 visibleOrigin_;
    double aspectRatio_ = 0.0;
    engine::Vector<NoticeData*> notices_;
    int currentPage_ = 0;
    float pageWidth_ = 0.f;
    engine::Sprite* currentDot_ = nullptr;    // a child of the panel
    engine::Layer* pagesLayer_ = nullptr;     // a child of the banner clip
    engine::MenuItem* actionButton_ = nullptr;  // a child of the panel's menu
    engine::Label* actionLabel_ = nullptr;      // a child of the action button
    float dragBandHeight_ = 0.f;
    float dragBandBottom_ = 0.f;

    engine::Node* panel_ = nullptr;               // a child
    engine::ClippingNode* bannerClip_ = nullptr;  // a child of the panel
    float dotWidth_ = 0.f;
    engine::EventListenerTouchOneByOne* touchListener_ = nullptr;  // held by the dispatcher
};
