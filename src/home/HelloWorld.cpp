/*
 * Builds the home screen: a song list between a title and a button bar, a popup that asks for the
 * game mode, and the push of the game scene. Touching a row stores the song in selectedSong_, and
 * the popup button's tag supplies the mode. Two web requests report back through one pair of
 * callbacks, told apart by tag; an answered request is parked in answered_ and freed later. The
 * popup's opening and closing share one toggling method, so callers that only want it closed must
 * test modeSelOpen_ first. Entering the stage attaches the piano and asks for notices, leaving it
 * detaches the requests.
 */
#include "home/HelloWorld.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "engine/action/Actions.h"
#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/event/NotificationCenter.h"
#include "engine/platform/Director.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/TableViewCell.h"
#include "game/GameScene.h"
#include "home/HomeHost.h"
#include "home/PCUtils.h"
#include "piano/BlePianoConnector.h"
#include "songs/SongCatalogue.h"
#include "ui/AnnouncePopLayer.h"
#include "ui/IntroLayer.h"
#include "ui/NoticeData.h"
#include "ui/TipsLayer.h"
#include "web/QVHTTPRequest.h"
#include "web/QVPageTransControl.h"
#include "web/WebServiceSettings.h"

using namespace engine;

namespace {

// A cell's background picture: the left part of the picture, stretched across.
const Rect kCellSource(0.f, 0.f, 298.f, 149.f);
// The 3 x 4 patch that starts at (149, 72) is the part that stretches, so the corners keep their
// shape when a cell is as wide as the screen.
const Rect kCellCapInsets(149.f, 72.f, 3.f, 4.f);
const Color4B kTitleColor(177, 76, 0, 255);

// Identity sent with the configuration request.
constexpr int kUserId = 0;
constexpr const char* kBundleId = "com.cindraval.viduv";
constexpr const char* kBundleVersion = "1.2";

// Scheduler key of the freeing of answered requests.
constexpr const char* kFreeAnsweredKey = "freeAnsweredRequests";

// printf into a string of the needed length.
template <typename... Args>
std::string formatText(const char* pattern, Args... args) {
    // The first pass has no buffer and only measures. For "%d" with 12 it returns 2, the buffer
    // gets 3 bytes because snprintf also writes a terminating zero, and the resize cuts that byte
    // off again.
    const int size = std::snprintf(nullptr, 0, pattern, args...);
    // A negative result is a formatting error; it gives an empty text, as does a result of no
    // characters.
    if (size <= 0) return {};
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, args...);
    text.resize(static_cast<size_t>(size));
    return text;
}

// --- reading replies -----------------------------------------------------------
// A member of another type than the reply's own counts as absent.

// A text member, or "" when it is absent, null or not text.
std::string textMember(const rapidjson::Value& object, const char* key) {
    const Value value = PCUtils::jsonToValue(object, key);
    return value.getType() == Value::Type::STRING ? value.asString() : std::string();
}

// True when the member is there and holds an integer (jsonToValue's -1 also
// stands for a missing member or an array, so its type alone cannot tell).
bool hasIntegerMember(const rapidjson::Value& object, const char* key) {
    // The object test comes first because HasMember may only be called on an object, and the key
    // test because reading an absent key is not allowed either.
    if (!object.IsObject() || !object.HasMember(key)) return false;
    const rapidjson::Value& member = object[key];
    // An unsigned 32-bit number also passes IsInt64, so it needs no test of its own. A number
    // written as 2.0 is parsed as a double and does not count.
    return member.IsInt() || member.IsInt64() || member.IsUint64();
}

// An integer member (one that fits 32 bits, or the low 32 bits of a larger
// one), or `fallback` when it is absent, null or not an integer.
int intMember(const rapidjson::Value& object, const char* key, int fallback) {
    if (!hasIntegerMember(object, key)) return fallback;
    const Value value = PCUtils::jsonToValue(object, key);
    return value.getType() == Value::Type::INTEGER ? value.asInt() : fallback;
}

// The object held by a member, or null when there is none (also when `object`
// is no object).
const rapidjson::Value* objectMember(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject() || !object.HasMember(key)) return nullptr;
    const rapidjson::Value& member = object[key];
    // The pointer leads into the parsed document: it is valid only while that document lives and
    // is not changed.
    return member.IsObject() ? &member : nullptr;
}

// A whole decimal integer ("0", "-12"), else `fallback`: "", "0x1" or "1a"
// are no error codes.
int strictInteger(const std::string& text, int fallback) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    // Reached with nothing left to read for an empty text and for a lone sign; neither is a
    // number.
    if (i == text.size()) return fallback;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return fallback;
        // Saturates just past the int range, so the clamp below never overflows.
        value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative) value = -value;
    // One past INT_MAX is just enough for the negative side: "-2147483648" arrives here as INT_MIN
    // exactly, while "2147483648" is cut to 2147483647.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The notices reply's error code: a number (a fraction cut toward zero,
// clamped to the int range) or a text holding a whole number; -1 when it is
// missing or of any other kind (true and false are no numbers).
int errorCodeOf(const Value& value) {
    switch (value.getType()) {
        case Value::Type::INTEGER:
        case Value::Type::DOUBLE: return value.asInt();
        case Value::Type::STRING: return strictInteger(value.asString(), -1);
        default: return -1;
    }
}

// The number formed by the leading decimal digits of a text ("12ab" is 12),
// 0 when it starts with none; a number too large for an int gives INT_MAX.
int leadingNumber(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Limiting after every digit keeps the product within long long however long the text is.
        // A sign is not a digit, so "-5" stops at once and gives 0.
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return static_cast<int>(value);
}

}  // namespace

Scene* HelloWorld::createScene() {
    // The layer comes first, so that a failed init gives null and not an empty scene.
    HelloWorld* layer = HelloWorld::create();
    if (layer == nullptr) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

HelloWorld* HelloWorld::create() {
    auto* layer = new HelloWorld();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

HelloWorld::~HelloWorld() {
    NotificationCenter::getInstance()->removeAllObservers(this);
    // Requests that are still waiting are freed here. releaseAnswered nulls the field when it
    // moves a request to answered_, so no request is in both places and none is deleted twice.
    delete noticeRequest_;
    delete statusRequest_;
    freeAnswered();
    // Asks for an existing connector so that closing the screen does not create one. The delegate
    // is cleared only if it is still this layer; another object that has taken over keeps its
    // place.
    if (BlePianoConnector* piano = BlePianoConnector::existingInstance()) {
        if (piano->getDelegate() == this) BlePianoConnector::getInstance(nullptr);
    }
}

bool HelloWorld::init() {
    if (!Layer::init()) return false;
    inReview_ = false;
    noticesLoaded_ = false;
    modeSelOpen_ = false;
    Director* director = Director::getInstance();
    visibleSize_ = director->getVisibleSize();
    visibleOrigin_ = director->getVisibleOrigin();
    const float ox = visibleOrigin_.x, oy = visibleOrigin_.y;
    const float vw = visibleSize_.width, vh = visibleSize_.height;

    // The titles must be there before the table is made, because its reload asks for their number.
    refreshSongTitles();
    noticeRequest_ = nullptr;
    statusRequest_ = nullptr;

    // Without this, onKeyReleased would not receive the back key.
    setKeypadEnabled(true);

    Sprite* background = Sprite::create("pic_home_background.png");
    Sprite* title = Sprite::create("pic_home_title_0.png");
    Sprite* bar = Sprite::create("pic_home_dibu_0.png");
    // The whole layout is derived from the sizes of these three pictures, so init gives up when
    // one is missing.
    if (background == nullptr || title == nullptr || bar == nullptr) return false;
    const Size bgSize = background->getContentSize();
    // The larger ratio makes the picture cover the view, with the excess running over the edges: a
    // 1000 x 1600 picture in a 1080 x 1920 view takes max(1.08, 1.2) = 1.2.
    background->setScale(std::max(vw / bgSize.width, vh / bgSize.height));
    background->setPosition(ox + 0.5f * vw, oy + 0.5f * vh);
    addChild(background, kZBackground);

    const Size titleSize = title->getContentSize();
    // Fits the title to the view's width. The mode popup uses the same scale later.
    titleScale_ = vw / titleSize.width;
    title->setScale(titleScale_);
    title->setAnchorPoint(Vec2(0.f, 1.f));
    title->setPosition(ox, oy + vh);
    addChild(title, kZTitle);

    const Size barSize = bar->getContentSize();
    barScale_ = vw / barSize.width;
    bar->setScale(barScale_);
    bar->setAnchorPoint(Vec2(0.f, 0.f));
    bar->setPosition(visibleOrigin_);
    addChild(bar, kZBottomBar);

    // The list runs from 32 scaled points below the bar's top edge to 66 above
    // the title's bottom edge; both overlaps hide under the pictures.
    const float listBottom = (barSize.height - 32.f) * barScale_;
    // At scale 1, with a bar 200 high and a title 300 high in a view of 1920, the list starts at
    // 168 and is 1920 - 168 - 234 = 1518 high.
    const Size listSize(vw, vh - listBottom - titleScale_ * (titleSize.height - 66.f));
    songList_ = TableView::create(this, listSize);
    songList_->setDirection(ScrollView::Direction::VERTICAL);
    songList_->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    songList_->setDelegate(this);
    songList_->setPosition(ox, oy + listBottom);
    songList_->reloadData();
    addChild(songList_, kZSongList);

    // The offset was stored by tableCellTouched. The default of 1 stands for "nothing stored", so
    // only values below 1 are applied, and only after the reload has given the list its content.
    const float savedOffset = SettingsStore::getInstance()->getFloat(kTableOffsetKey, 1.0f);
    if (savedOffset < 1.0f) songList_->setContentOffset(Vec2(0.f, savedOffset), false);

    const float buttonY = oy + 0.349f * barSize.height * barScale_;
    helpButton_ = MenuItemImage::create("btn_game_help_normal.png", "btn_game_help_pressed.png",
                                        [this](Ref* sender) { detailTouched(sender); });
    deviceButton_ = MenuItemImage::create("btn_game_pianoinfo_normal.png", "btn_game_pianoinfo_pressed.png",
                                          [this](Ref* sender) { turnToDevice(sender); });
    noticeButton_ = MenuItemImage::create("btn_tongzhi_rukou.png", "btn_tongzhi_rukou.png",
                                          [this](Ref* sender) { showNotice(sender); });
    auto* disconnected = MenuItemImage::create("btn_play_discon.png", "btn_play_discon_pressed.png");
    auto* connected = MenuItemImage::create("btn_play_con.png", "btn_play_con_pressed.png");
    // The order of the two items gives the toggle its meaning: index 0 is disconnected, 1 is
    // connected. The calls of setSelectedIndex in this class rely on it.
    connectToggle_ = MenuItemToggle::createWithCallback([this](Ref* sender) { connectToDevice(sender); },
                                                        disconnected, connected);
    // Checked before the first use: the code below and refreshIntroBtns use all four without a
    // test.
    if (helpButton_ == nullptr || deviceButton_ == nullptr || noticeButton_ == nullptr || connectToggle_ == nullptr) {
        return false;
    }
    // A first position only; refreshIntroBtns, called near the end of init, moves the button to a
    // quarter of the width when the device button is shown.
    helpButton_->setPosition(ox + 0.5f * vw, buttonY);
    helpButton_->setScale(barScale_);
    helpButton_->setEnabled(true);
    deviceButton_->setPosition(ox + 0.6f * vw, buttonY);
    deviceButton_->setScale(barScale_);
    deviceButton_->setEnabled(true);

    noticeButton_->setAnchorPoint(Vec2(1.f, 0.f));
    noticeButton_->setPosition(ox + vw, oy);
    noticeButton_->setVisible(false);
    noticeBadge_ = Sprite::create("pic_tongzhi_shu.png");
    // The badge is optional. Without its picture the screen still opens, and the code that shows
    // or hides the badge and its label tests both pointers.
    if (noticeBadge_ != nullptr) {
        const Size button = noticeButton_->getContentSize();
        noticeBadge_->setAnchorPoint(Vec2(1.f, 1.f));
        // The badge is a child of the button, so this counts in the button's own points and the
        // badge moves with it.
        noticeBadge_->setPosition(button.width - 17.f, button.height - 17.f);
        noticeBadge_->setVisible(false);
        noticeButton_->addChild(noticeBadge_);
        badgeLabel_ = Label::createWithSystemFont("", "Arial", 28);
        badgeLabel_->setTextColor(Color4B::WHITE);
        badgeLabel_->setAnchorPoint(Vec2(0.5f, 0.5f));
        badgeLabel_->setPosition(noticeBadge_->getContentSize().width * 0.5f,
                                 noticeBadge_->getContentSize().height * 0.5f);
        badgeLabel_->setVisible(false);
        noticeBadge_->addChild(badgeLabel_);
    }

    connectToggle_->setAnchorPoint(Vec2(1.f, 1.f));
    connectToggle_->setPosition(ox + vw - 12.f, oy + vh - 62.f);
    connectToggle_->setEnabled(true);
    connectToggle_->setVisible(!inReview_);

    Menu* menu = Menu::create(helpButton_, deviceButton_, noticeButton_, connectToggle_);
    // Puts the menu's origin on the layer's, so that the button positions worked out above hold as
    // they are.
    menu->setPosition(0.f, 0.f);
    addChild(menu, kZMenu);

    // Has to wait until the buttons exist. It brings them in line with the review flag, the piano
    // connection and the still empty list of notices.
    refreshIntroBtns();
    // Undone by removeAllObservers in the destructor; a registration left behind would call a
    // deleted layer.
    NotificationCenter::getInstance()->addObserver(this, &HelloWorld::onUpdatePromptClosed,
                                                   HomeHost::kPromptClosedNotification, nullptr);
    loadStatus();
    return true;
}

// --- stage and keys ---------------------------------------------------------

void HelloWorld::onEnter() {
    Layer::onEnter();
    // Claims the piano's callbacks on each entry, in case another object became the delegate while
    // this scene was off the stage.
    BlePianoConnector::getInstance(this);
    // Songs imported while a game was played show on the way back.
    if (songList_ != nullptr) refreshSongTitles();
    // Does nothing once notices have been loaded, so coming back from a game asks again only after
    // a missing or refused reply.
    loadNotices();
    // The piano may have been connected or lost in the meantime, so the toggle is set anew.
    refreshIntroBtns();
}

void HelloWorld::onExit() {
    // A reply that comes while a game is played over the home scene is dropped.
    if (noticeRequest_ != nullptr) noticeRequest_->setRequestDelegate(nullptr);
    // Only the callback is cut here. The request objects stay held: the one for notices is
    // replaced by the next loadNotices, and the destructor frees whatever is left.
    if (statusRequest_ != nullptr) statusRequest_->setRequestDelegate(nullptr);
    Layer::onExit();
}

void HelloWorld::onKeyReleased(EventKeyboard::KeyCode keyCode, Event*) {
    if (keyCode == EventKeyboard::KeyCode::KEY_BACK) goBack();
}

// --- list -------------------------------------------------------------------

Size HelloWorld::tableCellSizeForIndex(TableView*, ssize_t idx) {
    // Row 0 has a height of its own, while the picture and title sit at 75 above the bottom in
    // every row, so the difference falls at the top of the cell.
    return Size(visibleSize_.width, idx == 0 ? kFirstCellHeight : kCellHeight);
}

ssize_t HelloWorld::numberOfCellsInTableView(TableView*) { return static_cast<ssize_t>(songTitles_.size()); }

TableViewCell* HelloWorld::tableCellAtIndex(TableView* table, ssize_t idx) {
    // A recycled cell still carries the children of the row it showed before, so they are removed;
    // null means there is none to reuse and a new one is made.
    TableViewCell* cell = table->dequeueCell();
    if (cell != nullptr) cell->removeAllChildren();
    else cell = TableViewCell::create();
    const float vw = visibleSize_.width;

    if (Scale9Sprite* background = Scale9Sprite::create("btn_cell_song_normal.png", kCellSource, kCellCapInsets)) {
        background->setPreferredSize(Size(vw - 22.f, kCellHeight));
        background->setContentSize(Size(vw - 22.f, kCellHeight));
        background->setPosition(0.5f * vw, 75.f);
        cell->addChild(background, 1, kTagCellBackground);
    }
    // An index outside the list gives an empty title and reads nothing.
    const char* title = idx >= 0 && static_cast<size_t>(idx) < songTitles_.size()
                            ? songTitles_.at(static_cast<size_t>(idx))->getCString()
                            : "";
    Label* label = Label::createWithSystemFont(title, "Arial", 36, Size::ZERO, TextHAlignment::LEFT,
                                               TextVAlignment::TOP);
    label->setTextColor(kTitleColor);
    // The title is centred here; addImportedMark repeats this formula to work out the free room,
    // so the two must change together.
    label->setPosition((vw - 86.f) * 0.5f + 75.f, 75.f);
    cell->addChild(label, 50);
    // Comes after the label has its text, because the mark's code measures the title and may
    // shrink it.
    if (SongCatalogue::isImported(static_cast<int>(idx))) addImportedMark(cell, label);
    return cell;
}

namespace {

void showCellPicture(TableViewCell* cell, const char* picture, float width) {
    // The cast gives null both for a cell without a background and for a child of another type;
    // such a cell keeps its look.
    auto* background = dynamic_cast<Scale9Sprite*>(cell->getChildByTag(HelloWorld::kTagCellBackground));
    if (background == nullptr) return;
    if (SpriteFrame* frame = SpriteFrame::create(picture, kCellSource)) background->setSpriteFrame(frame);
    // Set again after the change of frame, so that the new picture is stretched in the same way
    // and to the same size as the one before.
    background->setCapInsets(kCellCapInsets);
    background->setContentSize(Size(width - 22.f, HelloWorld::kCellHeight));
}

}  // namespace

void HelloWorld::tableCellHighlight(TableView*, TableViewCell* cell) {
    showCellPicture(cell, "btn_cell_song_pressed.png", visibleSize_.width);
}

void HelloWorld::tableCellUnhighlight(TableView*, TableViewCell* cell) {
    showCellPicture(cell, "btn_cell_song_normal.png", visibleSize_.width);
}

void HelloWorld::tableCellTouched(TableView* table, TableViewCell* cell) {
    SettingsStore* settings = SettingsStore::getInstance();
    // Stored before a game can start, and flushed at once, so that the next home screen opens at
    // this place in the list even if the process ends during play.
    settings->setFloat(kTableOffsetKey, table->getContentOffset().y);
    settings->flush();
    selectedSong_ = static_cast<int>(cell->getIdx());
    // This toggles: with a popup already open the touch closes it and does not open another.
    showModeSel();
}

void HelloWorld::scrollViewDidScroll(ScrollView*) {
    // The test is essential, since showModeSel without an open popup would open one at every
    // scroll step.
    if (modeSelOpen_) showModeSel();
    refreshKeyRow();
}

// --- mode popup -------------------------------------------------------------

Vec2 HelloWorld::modePopupHiddenPosition(float popupHeight) const {
    // The popup hangs by its top edge, so it must rise by its full scaled height to be out of
    // view. With the view's top at 1920 and a 400 high popup at scale 1.5 the anchor goes to 2520,
    // which puts the lower edge at 1920.
    return Vec2(visibleOrigin_.x + 0.5f * visibleSize_.width,
                visibleOrigin_.y + visibleSize_.height + popupHeight * titleScale_);
}

void HelloWorld::showModeSel() {
    const float cx = visibleOrigin_.x + 0.5f * visibleSize_.width;
    const float top = visibleOrigin_.y + visibleSize_.height;
    if (modeSelOpen_) {
        // Cleared before the slide starts, not when it ends, so a touch within that half second
        // already opens a new popup.
        modeSelOpen_ = false;
        if (Node* popup = getChildByTag(kTagModePopup)) {
            // Stops an opening movement that is still running; otherwise two actions would move
            // the popup at the same time.
            popup->stopAllActions();
            popup->runAction(MoveTo::create(0.5, modePopupHiddenPosition(popup->getContentSize().height)));
        }
        return;
    }
    Sprite* popup = Sprite::create("pic_model_background.png");
    // Returns before the flag is set, so a missing picture leaves the state at "closed".
    if (popup == nullptr) return;
    modeSelOpen_ = true;
    const Size size = popup->getContentSize();
    popup->setScale(titleScale_);
    popup->setAnchorPoint(Vec2(0.5f, 1.f));
    popup->setPosition(modePopupHiddenPosition(size.height));
    // A closed popup stays in the layer above the view, perhaps still sliding. It is removed here,
    // so the tag leads to one popup only.
    removeChildByTag(kTagModePopup, true);
    addChild(popup, kZModePopup, kTagModePopup);

    const auto choose = [this](Ref* sender) { selMode(sender); };
    auto* classic = MenuItemImage::create("btn_game_classic_normal.png", "btn_game_classic_pressed.png", choose);
    auto* speed = MenuItemImage::create("btn_game_speed_normal.png", "btn_game_speed_pressed.png", choose);
    if (classic != nullptr) {
        // The tag carries the mode: selMode reads it from the touched button, which lets both
        // buttons share one callback.
        classic->setTag(GameScene::kModeClassic);
        classic->setPosition(0.28f * size.width, 0.5f * size.height);
    }
    if (speed != nullptr) {
        speed->setTag(GameScene::kModeSpeed);
        speed->setPosition(0.72f * size.width, 0.5f * size.height);
    }
    Menu* menu = Menu::create(classic, speed);
    menu->setPosition(0.f, 0.f);
    menu->setAnchorPoint(Vec2(0.f, 0.f));
    popup->addChild(menu);

    popup->stopAllActions();
    // Slides down to 160 scaled points below the view's top, springs back by 4 and settles again,
    // 0.45 + 0.025 + 0.025 = 0.5 seconds in all.
    popup->runAction(Sequence::create(EaseIn::create(MoveTo::create(0.45, Vec2(cx, top - 160.f * titleScale_)), 1.4),
                                      EaseOut::create(MoveTo::create(0.025, Vec2(cx, top - 156.f * titleScale_)), 1.4),
                                      MoveTo::create(0.025, Vec2(cx, top - 160.f * titleScale_))));
}

void HelloWorld::selMode(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (item == nullptr) return;
    const int mode = item->getTag();
    if (Node* popup = getChildByTag(kTagModePopup)) {
        popup->stopAllActions();
        // Jumps to the hidden place without a slide, so the popup is out of view when the player
        // returns from the game.
        popup->setPosition(modePopupHiddenPosition(popup->getContentSize().height));
    }
    // Set directly, because showModeSel would start the closing slide.
    modeSelOpen_ = false;
    // The home scene stays below the pushed game and gets onEnter again afterwards. If no game
    // scene can be made, the player simply stays here.
    if (Scene* game = GameScene::createScene(mode, selectedSong_, inReview_)) Director::getInstance()->pushScene(game);
}

// --- help, device, notices, piano toggle ---------------------------------------

void HelloWorld::detailTouched(Ref*) {
    if (modeSelOpen_) showModeSel();
    IntroLayer* help = IntroLayer::createWith(inReview_);
    if (help == nullptr) return;
    help->setPosition(visibleOrigin_);
    // The tag is how closeDetail finds the help page again.
    addChild(help, kZHelp, kTagHelp);
}

void HelloWorld::closeDetail(Ref*) { removeChildByTag(kTagHelp, true); }

void HelloWorld::connectToDevice(Ref*) {
    BlePianoConnector* piano = BlePianoConnector::getInstance();
    piano->start();
    // Shows the real state of the link, not the touch: while the piano is still being sought the
    // picture stays at disconnected, and onConnected changes it later.
    connectToggle_->setSelectedIndex(piano->isConnected() ? 1 : 0);
}

void HelloWorld::refreshIntroBtns() {
    // The shared place for the state of the buttons. It only reads the flags and the list, so it
    // can be called again after any change of them.
    const bool showNotices = !notices_.empty();
    if (inReview_) {
        connectToggle_->setVisible(false);
        deviceButton_->setVisible(false);
        // With the device button hidden, the help button stands alone and goes to the middle.
        helpButton_->setPositionX(visibleOrigin_.x + 0.5f * visibleSize_.width);
    } else {
        connectToggle_->setVisible(true);
        connectToggle_->setSelectedIndex(BlePianoConnector::getInstance()->isConnected() ? 1 : 0);
        deviceButton_->setVisible(true);
        // Makes room for the device button at 0.6 of the width: in a view 640 wide the two are
        // centred at 160 and 384.
        helpButton_->setPositionX(visibleOrigin_.x + 0.25f * visibleSize_.width);
    }
    // The button, badge and label appear together, and only with at least one notice outside
    // review.
    const bool visible = !inReview_ && showNotices;
    noticeButton_->setVisible(visible);
    if (noticeBadge_ != nullptr) noticeBadge_->setVisible(visible);
    if (badgeLabel_ != nullptr) badgeLabel_->setVisible(visible);
}

void HelloWorld::turnToDevice(Ref*) {
    QVPageTransControl::sharedInstance()->transWithUrl(
        formatText("%s%s", WebServiceSettings::siteBaseUrl().c_str(), "/device/piano"));
}

void HelloWorld::showNotice(Ref*) {
    // The board keeps its own copy of the list.
    if (AnnouncePopLayer* board = AnnouncePopLayer::createWith(notices_, bannerRatio_)) {
        addChild(board, kZNoticeBoard);
        guardNoticeBoard(board);
    }
}

void HelloWorld::onConnected() { connectToggle_->setSelectedIndex(1); }

void HelloWorld::onDisconnected(BlePianoErrorType error) {
    if (error == BLE_PIANO_ERROR_NO_BLE) {
        if (TipsLayer* tips = TipsLayer::create()) {
            tips->setDelegate(this);
            tips->showTips("提示", BlePiano::kNoBleTip, "确定", nullptr);
            addChild(tips, kZBluetoothTip, kTagBluetoothTip);
        }
    }
    if (error == BLE_PIANO_ERROR_NO_KEYBOARD) showNoKeyboardTip();
    // Runs for every kind of error, including those that show no tip.
    connectToggle_->setSelectedIndex(0);
}

// The tips opened with this layer as delegate only inform, so the player's choice needs no action.
void HelloWorld::tipSelectBtn(int, int) {}

// --- the song library ---------------------------------------------------------

bool HelloWorld::refreshSongTitles() {
    const int count = SongCatalogue::songCount();
    // The sizes are compared first, because the loop below may read songTitles_ up to count only
    // when both are equal. It stops at the first title that differs.
    bool same = songTitles_.size() == static_cast<size_t>(count);
    for (int i = 0; same && i < count; ++i)
        same = songTitles_.at(static_cast<size_t>(i))->getString() == SongCatalogue::title(i);
    // An unchanged list is not reloaded, which leaves its cells and scroll position alone.
    if (same) return false;
    songTitles_.clear();
    for (int i = 0; i < count; ++i) songTitles_.pushBack(RefString::create(SongCatalogue::title(i)));
    if (songList_ != nullptr) {
        const Vec2 offset = songList_->getContentOffset();
        songList_->reloadData();
        const float low = songList_->minContainerOffset().y, high = songList_->maxContainerOffset().y;
        // The old offset may lie outside the range of a list that has become shorter. The limits
        // are sorted first, since std::clamp needs the lower one first and they can be reversed
        // when the content is shorter than the view.
        songList_->setContentOffset(Vec2(0.f, std::clamp(offset.y, std::min(low, high), std::max(low, high))), false);
    }
    return true;
}

void HelloWorld::scrollSongListTo(int row) {
    if (songList_ == nullptr || row < 0 || row >= static_cast<int>(songList_->getNumberOfCells())) return;
    // The row's top at the list's top edge, as far as the list can scroll.
    const float cellTop = songList_->offsetFromIndex(row).y + tableCellSizeForIndex(songList_, row).height;
    // With a view 1000 high and a row whose top lies 2500 above the content's bottom, the content
    // moves to 1000 - 2500 = -1500; the clamp below then holds it within the scroll range.
    const float y = songList_->getViewSize().height - cellTop;
    const float low = songList_->minContainerOffset().y, high = songList_->maxContainerOffset().y;
    songList_->setContentOffset(Vec2(0.f, std::clamp(y, std::min(low, high), std::max(low, high))), false);
}

void HelloWorld::showImportedSong(int songNumber) {
    // The titles are read first, because the number of a newly imported song may lie past the end
    // of the old list.
    refreshSongTitles();
    if (songNumber < 0 || songNumber >= static_cast<int>(songTitles_.size())) return;
    scrollSongListTo(songNumber);
    // Scrolling closes an open popup; the song's own opens after.
    if (modeSelOpen_) showModeSel();
    selectedSong_ = songNumber;
    showModeSel();
}

void HelloWorld::showUnplayableSongTip() {
    if (modeSelOpen_) showModeSel();
    // Removes an earlier tip, so that repeated failures do not pile tips up.
    removeChildByTag(kTagSongTip, true);
    if (TipsLayer* tips = TipsLayer::create()) {
        tips->setDelegate(this);
        tips->showTips("提示", "这首歌曲无法打开，请换一首试试", "确定", nullptr);
        addChild(tips, kZSongTip, kTagSongTip);
    }
}

void HelloWorld::addImportedMark(TableViewCell* cell, Label* title) {
    // A small tag in the row's top-right corner, above the play button: "mine".
    const float vw = visibleSize_.width;
    constexpr float kWidth = 54.f, kHeight = 22.f;
    auto* mark = LayerColor::create(Color4B(208, 84, 55, 255), kWidth, kHeight);
    if (mark == nullptr) return;
    // In a view 640 wide the mark runs from x = 534 to 588, which keeps its right edge 52 from the
    // border.
    mark->setPosition(vw - 52.f - kWidth, 104.f);
    Label* text = Label::createWithSystemFont("我的", "Arial", 18);
    text->setTextColor(Color4B::WHITE);
    text->setPosition(kWidth * 0.5f, kHeight * 0.5f);
    mark->addChild(text);
    cell->addChild(mark, 40, kTagImportedMark);
    // A player's own titles can be long: they shrink to stay clear of the
    // note picture and the play button (the built-in titles all fit).
    const float room = 2.f * std::min((vw - 86.f) * 0.5f + 75.f - 120.f, vw - 110.f - ((vw - 86.f) * 0.5f + 75.f));
    const float width = title != nullptr ? title->getContentSize().width : 0.f;
    // The room is twice the distance from the title's centre to the nearer obstacle: at a width of
    // 640 the centre is 352, the sides have 232 and 178, so the room is 356. A title 500 wide is
    // scaled to 0.712. Below half size nothing shrinks further, so titles wider than 712 go past
    // that room.
    if (width > room && width > 0.f) title->setScale(std::max(0.5f, room / width));
}

// --- web service --------------------------------------------------------------

std::string HelloWorld::statusUrl() {
    // The temporary behind c_str() lives until the whole call has ended, so the pointer holds for
    // both passes of formatText.
    return formatText("%s%s?userId=%d&bid=%s&bvrs=%s&os=Android", WebServiceSettings::apiBaseUrl().c_str(), "/sys/config",
                  kUserId, kBundleId, kBundleVersion);
}

std::string HelloWorld::noticesUrl() { return formatText("%s%s", WebServiceSettings::apiBaseUrl().c_str(), "/ad/popup"); }

void HelloWorld::loadStatus() {
    // Replaces a request that is still held, so at most one is waiting; deleting null does
    // nothing.
    delete statusRequest_;
    // The tag has to match the text compared in qvRequestDidFinished, or the reply would not be
    // read.
    statusRequest_ = new QVHTTPRequest(this, "loadStatus");
    statusRequest_->startGetRequest(statusUrl().c_str(), 8);
}

void HelloWorld::loadNotices() {
    // Both tests are needed: a good reply may hold no notices at all, and then only the flag tells
    // that the question has been answered.
    if (noticesLoaded_ || !notices_.empty()) return;
    const std::string url = noticesUrl();
    engine::log("urlStr = %s", url.c_str());
    // Still held only when its reply never came (the scene left the stage first).
    delete noticeRequest_;
    noticeRequest_ = new QVHTTPRequest(this, "noticeRequest");
    noticeRequest_->startGetRequest(url.c_str(), 72);
}

void HelloWorld::qvRequestDidFinished(QVHTTPRequestImpl* request, rapidjson::Document& json, const char*) {
    const char* tag = request != nullptr ? request->getTag() : nullptr;
    if (tag == nullptr) return;
    const std::string name(tag);
    if (name == "noticeRequest") readNotices(json);
    else if (name == "loadStatus") readStatus(json);
    // Comes last, when the tag and the reply have been used. A reply with an unknown tag is also
    // passed on, and ignored there if no field holds its request.
    releaseAnswered(request);
}

void HelloWorld::releaseAnswered(QVHTTPRequestImpl* request) {
    // Points at the field itself, so that the same lines can move either request out and null its
    // field.
    QVHTTPRequest** held = nullptr;
    // The callback hands over the inner object, so the holder is found by comparing that one. A
    // request that has been replaced in the meantime matches neither field.
    if (statusRequest_ != nullptr && statusRequest_->getImpl() == request) held = &statusRequest_;
    else if (noticeRequest_ != nullptr && noticeRequest_->getImpl() == request) held = &noticeRequest_;
    if (held == nullptr) return;
    // From here on answered_ owns the request, and the emptied field is free for a new one.
    answered_.push_back(*held);
    *held = nullptr;
    // The request service is still inside this request's callback.
    scheduleOnce([this](float) { freeAnswered(); }, 0.f, kFreeAnsweredKey);
}

void HelloWorld::freeAnswered() {
    // Also called by the destructor, for requests whose scheduled call never came. One run frees
    // everything parked, and the clearing leaves a second run nothing to delete.
    for (QVHTTPRequest* request : answered_) delete request;
    answered_.clear();
}

void HelloWorld::readNotices(const rapidjson::Document& json) {
    // Old notices go even if the reply turns out to be unusable.
    notices_.clear();
    if (!json.IsObject()) return;
    // A missing code reads as -1 and counts as a refusal. The loaded flag is not yet set here, so
    // the next entry on the stage asks again.
    if (errorCodeOf(PCUtils::jsonToValue(json, "errorCode")) != 0) return;

    noticesLoaded_ = true;
    const int width = intMember(json, "width", 0);
    const int height = intMember(json, "height", 0);
    // Width over height, so 640 x 320 gives 2.0. A height of 0 or less gives 0.0 and avoids the
    // division.
    bannerRatio_ = height > 0 ? static_cast<double>(width) / static_cast<double>(height) : 0.0;

    if (!json.HasMember("ads") || !json["ads"].IsArray()) return;
    const rapidjson::Value& ads = json["ads"];
    std::string autoShowKey;  // of the notice that heads the list
    // Only the first kMaxNotices notices are taken (the rest of a longer list
    // is dropped): each is a page of the board with two web sprites, and a
    // reply of thousands would freeze the scene and flood the downloads.
    for (rapidjson::SizeType i = 0; i < ads.Size() && notices_.size() < kMaxNotices; ++i) {
        const rapidjson::Value& ad = ads[i];
        if (!ad.IsObject()) continue;  // not a notice
        const int id = leadingNumber(textMember(ad, "ad_id"));
        // Tests the list and not the index, since entries that are not objects are skipped: if
        // entry 0 is a number, the key comes from entry 1.
        if (notices_.empty()) autoShowKey = formatText(kNoticeShownKey, id);
        engine::log("add notice");
        notices_.pushBack(NoticeData::create(id, textMember(ad, "title"), textMember(ad, "description"),
                                             textMember(ad, "banner"), textMember(ad, "link"),
                                             textMember(ad, "btn")));
    }

    // The badge reads 1 whatever the number of notices.
    const bool visible = !inReview_;
    noticeButton_->setVisible(visible);
    if (noticeBadge_ != nullptr) noticeBadge_->setVisible(visible);
    if (badgeLabel_ != nullptr) {
        badgeLabel_->setString(formatText("%d", 1));
        badgeLabel_->setVisible(visible);
    }

    engine::log("autoShowKey");
    SettingsStore* settings = SettingsStore::getInstance();
    // An empty key means that no notice was taken. The flag is stored per notice id, so a notice
    // opens by itself once, and a new id at the head of the list opens again.
    if (!autoShowKey.empty() && !settings->getBool(autoShowKey, false) && !inReview_) {
        // Marked as shown before the board is opened, so an interrupted display is not repeated at
        // the next start.
        settings->setBool(autoShowKey, true);
        settings->flush();
        showNoticeWhenFree();
    }
}

void HelloWorld::readStatus(const rapidjson::Document& json) {
    engine::log("HasMember 1");
    if (const rapidjson::Value* appConf = objectMember(json, "appConf")) {
        // Its value is not interpreted: any value but null clears the flag.
        if (appConf->HasMember("is_review") && !(*appConf)["is_review"].IsNull()) inReview_ = false;
    }
    engine::log("HasMember 2");
    // Also null when the reply is no object at all; without this part no update is offered.
    const rapidjson::Value* update = objectMember(json, "update");
    if (update == nullptr) return;
    // Passed on as text. The number 2 becomes "2", while a missing member or one holding text,
    // even "1", becomes "0".
    const std::string required =
        hasIntegerMember(*update, "required") ? formatText("%d", intMember(*update, "required", 0)) : "0";
    showUpdateInfo(textMember(*update, "title"), textMember(*update, "details"), textMember(*update, "link"),
                   textMember(*update, "bvrs"), required);
}

void HelloWorld::showUpdateInfo(const std::string& title, const std::string& details, const std::string& link,
                                const std::string& bvrs, const std::string& required) {
    // The closing of this prompt comes back through the notification registered in init.
    HomeHost::getInstance()->showUpdateAppTips(title, details, link, bvrs, required);
    yieldToUpdatePrompt();
}

void HelloWorld::qvRequestDidFailed(QVHTTPRequestImpl* request, const char*) {
    // A failure takes the same way out as a reply, so the request is parked and freed in either
    // case; nothing is shown to the player.
    engine::log("qvRequestDidFailed");
    // A failed notices request is made anew the next time the scene comes on stage.
    releaseAnswered(request);
}
