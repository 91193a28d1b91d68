/*
 * Lays out and runs a message box that is either a modal dialog or a passing toast. init reads the
 * screen sizes and metrics and registers the listeners, so it must come before showTips or
 * showTipsWithButtons, which add the veil and choose between showToast and showDialog by whether
 * there are buttons. panel_ records that choice: the key and wheel listeners stop events only
 * while it is set. A touched button and the back key both go through tipsSelect, which tells the
 * delegate and removes the layer; a toast goes through autoRemove.
 */
#include "ui/TipsLayer.h"

#include <algorithm>
#include <cstdarg>

#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerMouse.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

using engine::Color3B;
using engine::Color4B;
using engine::Label;
using engine::Rect;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using engine::Vec2;

namespace {

constexpr float kSmallFactor = 1.65f;
constexpr float kSmallScreenInches = 5.0f;
constexpr const char* kFont = "Arial";
const Color3B kButtonColor{251, 136, 0};
const Color4B kLineColor{203, 207, 211, 255};
constexpr float kToastSeconds = 4.0f;
constexpr const char* kPanelPicture = "bg_course_ipad.png";
const Color4B kPlainPanelColor{255, 255, 255, 255};

}  // namespace

// With `small` the margin is 9.9, the button band 72.6, the panel 516.45 wide and 346.5 high, and
// the height limit 792.
TipsLayer::Metrics TipsLayer::metricsFor(bool small) {
    const float f = small ? kSmallFactor : 1.f;
    // The font sizes are not scaled by the factor: they have values of their own.
    return Metrics{6 * f, 44 * f, 313 * f, 210 * f, 480 * f, small ? 28.f : 21.f, small ? 32.f : 24.f};
}

// An unknown view or DPI counts as a normal screen, which also avoids a division by zero. For
// example, 1136 pixels at 326 DPI are about 3.5 inches, so small; 2048 at 264 are about 7.8, so
// not.
bool TipsLayer::isSmallScreen() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view || view->getDPI() <= 0) return false;
    return view->getFrameSize().height / static_cast<float>(view->getDPI()) < kSmallScreenInches;
}

TipsLayer* TipsLayer::create() {
    auto* layer = new TipsLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TipsLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::Director* director = engine::Director::getInstance();
    metrics_ = metricsFor(isSmallScreen());
    windowSize_ = director->getWinSize();
    visibleOrigin_ = director->getVisibleOrigin();
    visibleSize_ = director->getVisibleSize();
    const engine::GLView* view = director->getOpenGLView();
    const float framePixels = view ? view->getFrameSize().width : 0.f;
    // The width of one frame pixel in points, but at least 1 point: 1024 points over 768 pixels
    // give 1.33, and over 2048 pixels 0.5 is raised to 1. Without a known frame width it is 1.
    lineThickness_ = framePixels > 0.f ? std::max(1.f, visibleSize_.width / framePixels) : 1.f;

    touchListener_ = engine::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
    listenForBackAndWheel();
    return true;
}

// The listeners are registered in init, before it is known whether a dialog or a toast follows, so
// they test panel_ at each event instead of once here.
void TipsLayer::listenForBackAndWheel() {
    auto* keys = engine::EventListenerKeyboard::create();
    // A dialog takes every key: nothing beneath it reacts while it is shown.
    keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event* event) {
        if (code == engine::EventKeyboard::KeyCode::KEY_BACK) onBackKey(event);
        else if (panel_) event->stopPropagation();
    };
    keys->onKeyPressed = [this](engine::EventKeyboard::KeyCode, engine::Event* event) {
        if (panel_) event->stopPropagation();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    // The dialog's own message scrolls first (it is in front); any other
    // scroll stops here.
    auto* wheel = engine::EventListenerMouse::create();
    wheel->onMouseScroll = [this](engine::EventMouse* event) {
        if (panel_) event->stopPropagation();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(wheel, this);
}

// The default is resolved at the key press, when the number of buttons is known: one button gives
// 0, two give kNoCancel. An index outside the list, such as 5 with two buttons, closes nothing
// either. In both cases the dialog stays open but the event is still taken, so the result is true.
bool TipsLayer::onBackKey(engine::Event* event) {
    if (!panel_) return false;  // a toast, or nothing shown yet
    if (event) event->stopPropagation();
    int cancel = cancelButton_;
    if (cancel == kDefaultCancel) cancel = buttons_.size() == 1 ? 0 : kNoCancel;
    if (cancel >= 0 && static_cast<std::size_t>(cancel) < buttons_.size()) {
        retain();  // removing itself must not free it inside its own listener
        // Passing the button itself as sender makes the delegate get the same index as from a
        // touch.
        tipsSelect(buttons_[static_cast<std::size_t>(cancel)]);
        autorelease();
    }
    return true;
}

// Each further argument must be a const char*, and the list must end with a null pointer of that
// type: va_arg reads pointers until it meets one. With a null `firstButton` the further arguments
// are not read at all.
void TipsLayer::showTips(const char* title, const char* message, const char* firstButton, ...) {
    std::vector<std::string> buttons;
    if (firstButton) {
        buttons.emplace_back(firstButton);
        va_list args;
        va_start(args, firstButton);
        while (const char* text = va_arg(args, const char*)) {
            engine::log("para %s", text);
            buttons.emplace_back(text);
        }
        va_end(args);
    }
    showTipsWithButtons(title, message, buttons);
}

// Call it once per layer, since nothing here removes an earlier veil or panel. The veil is
// stretched on each axis by itself: a 512 x 512 picture in a 1024 x 768 window is scaled by 2 and
// 1.5. A toast gets the veil too, but its message is not shown.
void TipsLayer::showTipsWithButtons(const char* title, const char* message, const std::vector<std::string>& buttons) {
    const Vec2 centre(visibleOrigin_.x + visibleSize_.width * 0.5f, visibleOrigin_.y + visibleSize_.height * 0.5f);
    if (engine::Sprite* veil = engine::Sprite::create("bg_translucent_ipad.png")) {
        const Size picture = veil->getContentSize();
        if (picture.width > 0 && picture.height > 0)
            veil->setScale(windowSize_.width / picture.width, windowSize_.height / picture.height);
        veil->setPosition(centre);
        addChild(veil);
    }
    if (buttons.empty()) showToast(title ? title : "");
    else showDialog(title ? title : "", message ? message : "", buttons);
}

// The touch listener still claims touches but no longer swallows them, and panel_ stays null, so
// keys and wheel scrolls pass as well. The back picture is sized from the text: 100 x 24 gives 120
// x 32.
void TipsLayer::showToast(const char* title) {
    const Vec2 centre(visibleOrigin_.x + visibleSize_.width * 0.5f, visibleOrigin_.y + visibleSize_.height * 0.5f);
    Label* label = Label::createWithSystemFont(title, kFont, metrics_.fontSize);
    label->setTextColor(Color4B::WHITE);
    touchListener_->setSwallowTouches(false);
    const Size text = label->getContentSize();
    if (engine::Scale9Sprite* back = engine::Scale9Sprite::create("btn_5_ipad.png")) {
        back->setPreferredSize(Size(text.width + 20, text.height + 8));
        back->setPosition(centre);
        addChild(back);
    }
    label->setPosition(centre);
    addChild(label);
    schedule(&TipsLayer::autoRemove, kToastSeconds);
}

void TipsLayer::showDialog(const char* title, const char* message, const std::vector<std::string>& buttons) {
    const float W = metrics_.panelWidth;
    const float B = metrics_.buttonBandHeight;
    const float M = metrics_.margin;
    const float L = lineThickness_;
    const std::size_t n = buttons.size();
    const float extra = n > 2 ? static_cast<float>(n - 2) * (B + L) : 0.f;
    const Vec2 centre(visibleOrigin_.x + visibleSize_.width * 0.5f, visibleOrigin_.y + visibleSize_.height * 0.5f);

    Label* detail = Label::createWithSystemFont(message, kFont, metrics_.fontSize, Size(W - 2 * M, 0),
                                                TextHAlignment::CENTER, TextVAlignment::CENTER);
    detail->setAnchorPoint(Vec2(0.5f, 0.5f));
    detail->setTextColor(Color4B::BLACK);
    const float T = detail->getContentSize().height;

    float H = metrics_.panelHeight;
    // The message has room for H - 2B - L. With B = 44 and L = 1 that is 121 at the normal height
    // of 210; a text 200 high raises H to 289, and one 500 high would need 589, is held at the
    // limit of 480 and has to scroll.
    if (H - 2 * B - L < T) H = std::min(2 * B + T + L, metrics_.panelHeightLimit);
    engine::log("detail height = %f detailLabel->getContentSize().height %f", H - 2 * B - L, T);

    engine::Scale9Sprite* panel =
        engine::Scale9Sprite::create(kPanelPicture, Rect(0, 0, 46, 62), Rect(20, 20, 6, 6));
    const bool plainPanel = panel == nullptr;
    if (plainPanel) {
        // The dialog is modal, so it must still offer its buttons: the same
        // layout on a plain white panel.
        engine::log("TipsLayer: the panel picture \"%s\" is missing; the dialog is shown on a plain panel",
                    kPanelPicture);
        panel = engine::Scale9Sprite::create();
        if (!panel) {
            // panel_ is still null on this path, so keys and wheel scrolls pass too.
            touchListener_->setSwallowTouches(false);  // never a modal without buttons
            return;
        }
    }
    panel->setPreferredSize(Size(W, H + extra));
    panel->setContentSize(Size(W, H + extra));
    if (plainPanel) {
        if (engine::LayerColor* plain = engine::LayerColor::create(kPlainPanelColor, W, H + extra))
            panel->addChild(plain, -1);
    }
    panel->setPosition(centre);
    addChild(panel);
    // From here on the key and wheel listeners treat the layer as a modal dialog.
    panel_ = panel;
    const float panelHeight = panel->getContentSize().height;

    Label* heading = Label::createWithSystemFont(title, kFont, metrics_.titleFontSize, Size::ZERO,
                                                 TextHAlignment::CENTER, TextVAlignment::CENTER);
    heading->setTextColor(Color4B::BLACK);
    heading->setPosition(W * 0.5f, panelHeight - 0.5f * B);
    panel->addChild(heading);
    engine::log("detailHeight = %f , detail length", T);

    // With three or more buttons the further button bands sit under the message.
    const Size viewSize(W, panelHeight - 2 * (B + L) - extra);
    engine::ScrollView* scroll = engine::ScrollView::create(viewSize);
    scroll->setDirection(engine::ScrollView::Direction::VERTICAL);
    scroll->setContentSize(viewSize);
    engine::Layer* container = engine::Layer::create();
    container->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    container->setPosition(0, 0);
    container->setContentSize(Size(W, T));
    detail->setPosition(0.5f * W, 0.5f * T);
    container->addChild(detail);
    scroll->setContainer(container);
    scroll->setPosition(0, panelHeight - B - L - viewSize.height);
    // Lines up the top of the message with the top of the view, whichever is higher. In a view 120
    // high, a text of 100 gets offset 20; in a view 390 high, a text of 500 gets -110, so reading
    // starts at the first line and the rest is scrolled to.
    scroll->setContentOffset(Vec2(0, viewSize.height - T), false);
    panel->addChild(scroll);

    const float areaBottom = panelHeight - B - L - viewSize.height;
    engine::LayerColor* line = engine::LayerColor::create(kLineColor, W, L);
    line->setPosition(0, areaBottom);
    panel->addChild(line);

    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu);
    // Makes one button whose tag is its index: tipsSelect reports that tag, and onBackKey finds
    // the item under the same index in buttons_. The pointers there are not retained; the menu
    // holds the items. The item's callback captures only `this`, because it runs after the locals
    // of showDialog are gone.
    auto makeButton = [&](const std::string& text, const Size& size, int tag) {
        Label* label = Label::createWithSystemFont(text, kFont, metrics_.fontSize, size, TextHAlignment::CENTER,
                                                   TextVAlignment::CENTER);
        label->setTextColor(Color4B(kButtonColor, 255));
        engine::MenuItemLabel* item =
            engine::MenuItemLabel::create(label, [this](engine::Ref* sender) { tipsSelect(sender); });
        item->setContentSize(size);
        item->setTag(tag);
        menu->addChild(item);
        if (buttons_.size() <= static_cast<std::size_t>(tag)) buttons_.resize(static_cast<std::size_t>(tag) + 1);
        buttons_[static_cast<std::size_t>(tag)] = item;
        return item;
    };

    if (n == 2) {
        engine::LayerColor* split = engine::LayerColor::create(kLineColor, L, B);
        split->setPosition(0.5f * W, 1);
        panel->addChild(split);
        // Two buttons share the bottom band, centred at a quarter and three quarters of the width.
        // With W = 313 and M = 6 each is 150.5 wide, so they cover 3 to 153.5 and 159.5 to 310,
        // with the dividing line at 156.5 between them.
        for (int i = 0; i < 2; ++i) {
            engine::log(" tempStr %s", buttons[static_cast<std::size_t>(i)].c_str());
            engine::MenuItemLabel* item =
                makeButton(buttons[static_cast<std::size_t>(i)], Size((W - 2 * M) * 0.5f, B), i);
            item->setAnchorPoint(Vec2(0.5f, 0.5f));
            item->setPosition(W * (0.25f + 0.5f * static_cast<float>(i)), 0.5f * B);
        }
        return;
    }

    makeButton(buttons[0], Size(W - 2 * M, B), 0)->setPosition(0.5f * W, 0.5f * B);
    if (n < 3) return;
    // Three or more: the strip under the panel, and the further buttons in
    // bands of their own above the first one, each under a separator.
    if (engine::Scale9Sprite* strip =
            engine::Scale9Sprite::create("tips0_bg_iphone@2x.png", Rect(0, 0, 55, 50), Rect(26, 20, 10, 10))) {
        strip->setPreferredSize(Size(W, B));
        strip->setPosition(0.5f * W, -0.5f * B);
        panel->addChild(strip);
    }
    for (std::size_t i = 1; i < n; ++i) {
        const float bandBottom = static_cast<float>(i) * (B + L);
        engine::LayerColor* sep = engine::LayerColor::create(kLineColor, W, L);
        sep->setPosition(0, bandBottom - L);
        panel->addChild(sep);
        makeButton(buttons[i], Size(W - 2 * M, B), static_cast<int>(i))->setPosition(0.5f * W, bandBottom + 0.5f * B);
    }
}

// The delegate is told first, while the dialog is still in its parent, because removal may free
// the layer; use no member after it. A sender that is not a node reports nothing but still closes
// the dialog.
void TipsLayer::tipsSelect(engine::Ref* sender) {
    if (auto* node = dynamic_cast<engine::Node*>(sender)) {
        if (delegate_) delegate_->tipSelectBtn(node->getTag(), getTag());
    }
    removeFromParent();
}

void TipsLayer::autoRemove(float) { removeFromParent(); }
