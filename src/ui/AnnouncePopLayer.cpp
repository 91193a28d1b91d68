/*
 * Builds a paged popup from engine nodes and turns its pages by sliding a single layer sideways.
 * Creation stores the notices and the screen's visible area, hooks up the touch handlers, then
 * lays everything out in one pass. Page i sits i panel widths to the right in that layer, and a
 * clip lets only the panel's area show. Moves shift the layer by the finger's step; the release
 * picks the nearest page, snaps the layer to it and updates the dot and the action button.
 * Notices, banner tags and page numbers share one index, which is how a tapped item finds its
 * link.
 */
#include "ui/AnnouncePopLayer.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "ui/CGMenu.h"
#include "web/CCSpriteWeb.h"
#include "web/QVPageTransControl.h"
#include "web/WebServiceSettings.h"

using engine::Color3B;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// Apart from the veil and the panel itself, the layout below is in panel coordinates, 600 by 448
// with y upwards: a banner's top edge is at 448 - 60 = 388.
constexpr float W = AnnouncePopLayer::kPanelWidth;
constexpr float H = AnnouncePopLayer::kPanelHeight;
constexpr const char* kFont = "Arial";
constexpr const char* kPlaceholder = "pic_tongzhi_moren.png";
constexpr float kCornerInset = 33.f;  // title and close button, from the panel's top (and right) edge
constexpr float kBannerTop = 60.f;    // banners hang this far below the panel's top
constexpr float kDotsY = 118.f;
constexpr int kBannerClipZ = 60;
// Over the banners' clip: a banner taller than 270 points reaches below the dots.
constexpr int kDotsZ = kBannerClipZ + 1;
constexpr float kActionY = 60.f;
// Banner items are tagged with their page index from 0 up, so a negative tag cannot clash with
// one.
constexpr int kActionTag = -1;

std::string percentEncoded(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // The unsigned type matters: with a signed char, a byte of a multi-byte character would be
        // negative and index outside kHex. 0xE9 gives "%E9", and "&" gives "%26", so an id cannot
        // add a query parameter.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        }
    }
    return out;
}

}  // namespace

std::string AnnouncePopLayer::bannerAddress(const std::string& banner) {
    // The format "%s/attachment?id=%s", filled with the base URL and the encoded id.
    return WebServiceSettings::apiBaseUrl() + "/attachment?id=" + percentEncoded(banner);
}

AnnouncePopLayer* AnnouncePopLayer::createWith(const engine::Vector<NoticeData*>& notices, double aspectRatio) {
    auto* board = new AnnouncePopLayer();
    if (!board->initWith(notices, aspectRatio)) {
        // A new board holds one reference, its creator's; releasing it here frees a board whose
        // setup failed.
        board->release();
        return nullptr;
    }
    board->autorelease();
    return board;
}

bool AnnouncePopLayer::initWith(engine::Vector<NoticeData*> notices, double aspectRatio) {
    if (!engine::Layer::init()) return false;
    // These members must be filled before addElements, which reads the notices, the ratio and the
    // visible area.
    notices_ = std::move(notices);
    aspectRatio_ = aspectRatio;
    engine::Director* director = engine::Director::getInstance();
    visibleSize_ = director->getVisibleSize();
    visibleOrigin_ = director->getVisibleOrigin();

    touchListener_ = engine::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
    getEventDispatcher()->setPriority(touchListener_, -200);

    currentPage_ = 0;
    addElements();
    return true;
}

void AnnouncePopLayer::addElements() {
    const Vec2 centre(visibleOrigin_.x + visibleSize_.width / 2, visibleOrigin_.y + visibleSize_.height / 2);

    if (engine::Sprite* veil = engine::Sprite::create("bg_translucent_ipad.png")) {
        const Size picture = veil->getContentSize();
        // The two axes scale separately, so the veil covers the visible area whatever its shape.
        // The test avoids dividing by a zero size.
        if (picture.width > 0 && picture.height > 0) {
            veil->setScale(visibleSize_.width / picture.width, visibleSize_.height / picture.height);
        }
        veil->setPosition(centre);
        addChild(veil);
    }

    engine::Scale9Sprite* frame = engine::Scale9Sprite::create("bg_result_ipad.png");
    if (frame != nullptr) {
        frame->setPreferredSize(Size(W, H));
        panel_ = frame;
    } else {
        // Without its picture the panel is still laid out, so the board can be closed.
        engine::log("AnnouncePopLayer: the panel picture \"bg_result_ipad.png\" is missing");
        panel_ = engine::Node::create();
        // The panel is placed by its middle, so a plain node needs this anchor to sit centred.
        panel_->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        panel_->setContentSize(Size(W, H));
    }
    panel_->setPosition(centre);
    addChild(panel_);

    engine::Label* title = engine::Label::createWithSystemFont("通知", kFont, 28, Size(W, 44),
                                                               engine::TextHAlignment::CENTER,
                                                               engine::TextVAlignment::CENTER);
    title->setColor(Color3B(59, 59, 59));
    title->setPosition(0.5f * W, H - kCornerInset);
    panel_->addChild(title);

    engine::Menu* menu = engine::Menu::create();
    // With the menu at the panel's origin, its items' positions are panel coordinates too.
    menu->setPosition(0, 0);
    panel_->addChild(menu);
    if (engine::MenuItemImage* close = engine::MenuItemImage::create(
            "btn_guanbi_normal.png", "btn_guanbi_selected.png", [this](engine::Ref* sender) { closeNotice(sender); })) {
        close->setPosition(W - kCornerInset, H - kCornerInset);
        menu->addChild(close);
    }

    // 1. The pages, side by side in one layer, seen through the banner clip.
    engine::Sprite* stencil = engine::Sprite::create(kPlaceholder);
    if (stencil != nullptr) {
        const Size picture = stencil->getContentSize();
        // Anchored at the corner and stretched to W by H, the stencil covers the panel exactly,
        // whatever the picture's own size.
        stencil->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        stencil->setPosition(0, 0);
        if (picture.width > 0 && picture.height > 0) stencil->setScale(W / picture.width, H / picture.height);
    }
    bannerClip_ = engine::ClippingNode::create(stencil);
    bannerClip_->setContentSize(Size(W, H));
    bannerClip_->setPosition(0, 0);
    bannerClip_->setAlphaThreshold(0.f);
    pagesLayer_ = engine::Layer::create();
    pagesLayer_->setPosition(0, 0);
    bannerClip_->addChild(pagesLayer_);
    panel_->addChild(bannerClip_, kBannerClipZ);
    pageWidth_ = W;

    // 2. One dot and one banner per notice.
    const int n = static_cast<int>(notices_.size());
    for (int i = 0; i < n; ++i) {
        NoticeData* notice = notices_[static_cast<std::size_t>(i)];
        if (engine::Sprite* dot = engine::Sprite::create("pic_tongzhi_dian2.png")) {
            dotWidth_ = dot->getContentSize().width;
            // Dots stand two dot widths apart, centred on the panel: for three notices the offsets
            // are -2, 0 and 2 widths, for four they are -3, -1, 1 and 3.
            dot->setPosition(0.5f * W + static_cast<float>(2 * i - n + 1) * dotWidth_, kDotsY);
            panel_->addChild(dot, kDotsZ);
        }

        const std::string address = bannerAddress(notice->getBanner());
        CCSpriteWeb* normal = CCSpriteWeb::spriteWithFile(kPlaceholder);
        // The menu item needs a separate node for its normal and its pressed look, so each banner
        // is two sprites showing the same picture.
        CCSpriteWeb* pressed = CCSpriteWeb::spriteWithFile(kPlaceholder);
        // A skipped banner leaves its page blank but keeps its dot and its place, since positions
        // and tags come from i and not from a running count.
        if (normal == nullptr || pressed == nullptr) continue;
        const bool sized = aspectRatio_ > 0;
        // Used only when sized is true, as a ratio of 0 gives no usable height. A ratio of 2 gives
        // 600 by 300, so that banner spans y 388 down to 88 in the panel.
        const Size shown(W, static_cast<float>(W / aspectRatio_));
        for (CCSpriteWeb* banner : {normal, pressed}) {
            if (sized) banner->setShowSize(shown);
            banner->setImageWith(address, kPlaceholder, kPlaceholder, true);
        }

        engine::MenuItemSprite* item =
            engine::MenuItemSprite::create(normal, pressed, [this](engine::Ref* sender) { selNotice(sender); });
        // Centres fall at x 300, 900, 1500 and so on. The anchor set next is the middle of the top
        // edge, so banners of different heights all hang from the same line.
        item->setPosition((static_cast<float>(i) + 0.5f) * W, H - kBannerTop);
        item->setAnchorPoint(Vec2(0.5f, 1.f));
        item->setTag(i);
        if (sized) item->setContentSize(shown);
        // Must follow the position, anchor and size, which the box depends on. Each banner
        // overwrites the band, so the last one decides; with a known ratio they all give the same
        // band.
        setDragBand(item->getBoundingBox());

        CGMenu* bannerMenu = CGMenu::createWithArray(engine::Vector<engine::MenuItem*>{item});
        // CGMenu turns down touches that begin outside this box, so the pages clipped away beside
        // the panel cannot be tapped.
        bannerMenu->setVisibleRect(panel_->getBoundingBox());
        bannerMenu->setPosition(0, 0);
        pagesLayer_->addChild(bannerMenu);
    }

    // 3. The current page's dot, over dot 0.
    currentDot_ = engine::Sprite::create("pic_tongzhi_dian1.png");
    if (currentDot_ != nullptr) {
        // No plain dot set the width when there are no notices or its picture did not load, so the
        // current dot's own width stands in.
        if (dotWidth_ == 0.f) dotWidth_ = currentDot_->getContentSize().width;
        currentDot_->setPosition(0.5f * W + static_cast<float>(1 - n) * dotWidth_, kDotsY);
        panel_->addChild(currentDot_, kDotsZ);
    }

    // 4. The action button, shown for a notice with a button text.
    engine::Scale9Sprite* buttonNormal = engine::Scale9Sprite::create("btn_tongzhi_buy_normal.png", Rect(0, 0, 18, 18),
                                                                      Rect(8, 8, 2, 2));
    engine::Scale9Sprite* buttonPressed = engine::Scale9Sprite::create("btn_tongzhi_buy_selected.png",
                                                                       Rect(0, 0, 18, 18), Rect(8, 8, 2, 2));
    if (buttonNormal != nullptr) {
        buttonNormal->setPreferredSize(Size(150, 50));
        if (buttonPressed != nullptr) buttonPressed->setPreferredSize(Size(150, 50));
        actionButton_ = engine::MenuItemSprite::create(buttonNormal, buttonPressed,
                                                       [this](engine::Ref* sender) { selNotice(sender); });
        actionButton_->setPosition(0.5f * W, kActionY);
        actionButton_->setTag(kActionTag);
        actionButton_->setVisible(false);
        menu->addChild(actionButton_);

        actionLabel_ = engine::Label::createWithSystemFont("", kFont, 24);
        actionLabel_->setColor(Color3B::WHITE);
        const Size button = actionButton_->getContentSize();
        actionLabel_->setPosition(button.width / 2, button.height / 2);
        actionLabel_->setVisible(false);
        actionButton_->addChild(actionLabel_);
    }
    // Releases refresh the button only when the page changes, so the first page needs this call.
    // It comes last because it needs the button and label to exist.
    if (n > 0) showActionFor(0);
}

void AnnouncePopLayer::setDragBand(const Rect& bannerInPanel) {
    // Where the banner shows: its box in the panel, cut to the panel (the
    // clip), in the board's coordinates.
    const Rect panelBox = panel_->getBoundingBox();
    // Adding the panel's lower edge turns panel coordinates into the board's, which holds while
    // the panel is not scaled. For a panel with its lower edge at y 160, a banner spanning 88 to
    // 388 gives a band from 248 to 548. One 600 points tall would start at -212, is cut to 0, and
    // gives 160 to 548.
    const float bottom = panelBox.getMinY() + std::max(bannerInPanel.getMinY(), 0.f);
    const float top = panelBox.getMinY() + std::min(bannerInPanel.getMaxY(), H);
    dragBandBottom_ = bottom;
    dragBandHeight_ = std::max(top - bottom, 0.f);
}

void AnnouncePopLayer::showActionFor(int page) {
    // The label is created together with the button, so testing the button covers both; neither
    // exists when the button's picture failed to load.
    if (actionButton_ == nullptr || page < 0 || page >= static_cast<int>(notices_.size())) return;
    const std::string text = notices_[static_cast<std::size_t>(page)]->getBtnStr();
    const bool shown = !text.empty();
    actionButton_->setVisible(shown);
    actionLabel_->setVisible(shown);
    if (shown) actionLabel_->setString(text);
}

// Claims every touch, wherever it starts, so that its moves and its end arrive; the limit to the
// banner band is applied move by move.
bool AnnouncePopLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void AnnouncePopLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (pagesLayer_ == nullptr) return;
    const Vec2 location = convertToNodeSpace(touch->getLocation());
    const Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
    if (location.y < dragBandBottom_ || location.y > dragBandBottom_ + dragBandHeight_) return;
    // Moving by the step since the last event, and not to an absolute place, means the layer does
    // not jump when the finger leaves the band and comes back. Nothing stops it at the ends here;
    // the release brings it back.
    pagesLayer_->setPositionX(pagesLayer_->getPositionX() + (location.x - previous.x));
}

void AnnouncePopLayer::onTouchEnded(engine::Touch*, engine::Event*) {
    const int n = static_cast<int>(notices_.size());
    if (n == 0 || pagesLayer_ == nullptr) return;
    const float p = pagesLayer_->getPositionX();
    // Adding half a page rounds to the nearest one. With a width of 600, a layer at -290 gives 590
    // / 600, page 0, and at -310 gives 610 / 600, page 1. Pulling far past either end gives an
    // index out of range, which the clamps below bring back to the first or last page.
    int page = static_cast<int>((pageWidth_ / 2 - p) / pageWidth_);  // truncated toward zero
    if (page < 0) page = 0;
    if (page > n - 1) page = n - 1;
    if (page != currentPage_) {
        currentPage_ = page;
        showActionFor(page);
    }
    // Runs even when the page is unchanged, so that a short drag springs back into place.
    pagesLayer_->setPosition(-static_cast<float>(page) * pageWidth_, pagesLayer_->getPositionY());
    if (currentDot_ != nullptr) {
        const float parentWidth = currentDot_->getParent()->getContentSize().width;
        currentDot_->setPosition(0.5f * parentWidth + static_cast<float>(2 * page - n + 1) * dotWidth_, kDotsY);
    }
}

void AnnouncePopLayer::onTouchCancelled(engine::Touch*, engine::Event*) {}

void AnnouncePopLayer::selNotice(engine::Ref* sender) {
    const auto* node = dynamic_cast<engine::Node*>(sender);
    if (node != nullptr) {
        // The button serves whichever page is showing, while a banner's tag is its own notice
        // index. A sender that is null or not a node opens nothing.
        const int index = node->getTag() == kActionTag ? currentPage_ : node->getTag();
        if (index >= 0 && index < static_cast<int>(notices_.size())) {
            QVPageTransControl::sharedInstance()->transWithUrl(notices_[static_cast<std::size_t>(index)]->getLink());
        }
    }
    engine::log("AnnouncePopLayer::selNotice(Ref *pSender)");
}

// The parent may hold the last reference, so the board can be destroyed inside this call; nothing
// may use its members afterwards.
void AnnouncePopLayer::closeNotice(engine::Ref*) { removeFromParent(); }

// Only logs; paging follows the touch handlers above and not a scroll view's offset.
void AnnouncePopLayer::scrollViewDidScroll(engine::ScrollView* view) {
    const Vec2 offset = view != nullptr ? view->getContentOffset() : Vec2::ZERO;
    engine::log("scrollview did scroll =%f %f", offset.x, offset.y);
}

void AnnouncePopLayer::scrollViewDidZoom(engine::ScrollView*) { engine::log("sdflj"); }
