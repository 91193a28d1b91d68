#pragma once
// The home scene's layer, alive for the whole run: the title, the list of the
// 39 songs, the bottom bar with the help and device buttons, the notice entry
// and the piano's connect toggle. Touching a song slides down the mode popup;
// choosing classic or speed pushes a game scene over this one, which shows
// again when the game pops itself. The back key closes the mode popup or the
// notice board (the dialogs and help pages close themselves), and quits on
// the bare list. Up and Down move a highlighted row, Enter opens its mode
// popup, Left and Right pick a mode there and Enter starts it; PageUp,
// PageDown, Home and End scroll the list. The layer also asks the
// web service for the configuration and the notices and follows the piano's
// connection. Main thread only.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Geometry.h"
#include "engine/base/RefString.h"
#include "engine/base/Vector.h"
#include "engine/scene/Layer.h"
#include "engine/scene/TableView.h"
#include "piano/BlePianoConnectorDelegate.h"
#include "ui/TipsLayerDelegate.h"
#include "web/QVHTTPRequestDelegate.h"

namespace engine {
class Label;
class MenuItemImage;
class MenuItemToggle;
class Ref;
class Scene;
class Sprite;
}  // namespace engine

class NoticeData;
class QVHTTPRequest;

class HelloWorld : public engine::Layer,
                   public engine::TableViewDataSource,
                   public engine::TableViewDelegate,  // also the scroll view's delegate
                   public QVHTTPRequestDelegate,
                   public TipsLayerDelegate,
                   public BlePianoConnectorDelegate {
public:
    // Z-orders and tags of the layer's children.
    static constexpr int kZBackground = 1;
    static constexpr int kZSongList = 10;
    static constexpr int kZModePopup = 20;
    static constexpr int kTagModePopup = 20;
    static constexpr int kZTitle = 30;
    static constexpr int kZBottomBar = 40;
    static constexpr int kZMenu = 200;
    static constexpr int kZHelp = 500;
    static constexpr int kTagHelp = 500;
    static constexpr int kZBluetoothTip = 4000;
    static constexpr int kTagBluetoothTip = 4000;
    static constexpr int kZSongTip = 4000;
    static constexpr int kTagSongTip = 4001;
    // Tag of the mark on the rows of imported songs.
    static constexpr int kTagImportedMark = 2;
    static constexpr int kZNoticeBoard = 2147483647;
    // Tag of a cell's background.
    static constexpr int kTagCellBackground = 1;
    static constexpr float kFirstCellHeight = 173.f;
    static constexpr float kCellHeight = 149.f;
    // Settings key of the list position; 1.0 means none saved.
    static constexpr const char* kTableOffsetKey = "table_offset";
    // Settings key pattern, with a notice id: the notice board has opened by
    // itself for a list headed by that notice (a bool, default false).
    static constexpr const char* kNoticeShownKey = "noticeShowd%d";
    // The most notices taken from a notices reply: its first 20 notices.
    static constexpr std::size_t kMaxNotices = 20;

    // A new scene holding a new home layer; null when the layer cannot be made.
    static engine::Scene* createScene();
    // Autoreleased, or null.
    static HelloWorld* create();
    bool init() override;
    ~HelloWorld() override;

    void onEnter() override;
    void onExit() override;
    // The back (escape) key: goBack().
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;
    // Keyboard navigation of the list and the mode popup.
    void onKeyPressed(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;

    // --- menu callbacks and popups --------------------------------------
    virtual void detailTouched(engine::Ref* sender);  // help button
    virtual void showModeSel();                       // opens or closes the mode popup
    virtual void selMode(engine::Ref* sender);        // classic (tag 0) or speed (tag 2)
    virtual void closeDetail(engine::Ref* sender);    // removes the help layer
    // --- the web service --------------------------------------------------
    virtual void loadStatus();
    virtual void loadNotices();
    virtual void turnToDevice(engine::Ref* sender);  // device button: the piano's web page
    void connectToDevice(engine::Ref* sender);       // connect toggle
    void showNotice(engine::Ref* sender);            // notice button; the board over everything
    void refreshIntroBtns();
    // Hands an update offer to the platform's update prompt (HomeHost);
    // `required` is an integer in decimal.
    void showUpdateInfo(const std::string& title, const std::string& details, const std::string& link,
                        const std::string& bvrs, const std::string& required);

    // --- list -------------------------------------------------------------
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellHighlight(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellUnhighlight(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;

    // --- the song library (built-in songs, then the imported ones) ---------
    // Reads the titles from the catalogue again; true when they changed (the
    // list then reloads, keeping its position where it can).
    bool refreshSongTitles();
    // After an import: the list shows song `songNumber` (scrolled to it), it
    // becomes the selected song and its mode popup opens.
    void showImportedSong(int songNumber);
    // The tip for a song file that cannot be played.
    void showUnplayableSongTip();

    // --- request, tips and piano callbacks ----------------------------------
    void qvRequestDidFinished(QVHTTPRequestImpl* request, rapidjson::Document& json, const char* url) override;
    void qvRequestDidFailed(QVHTTPRequestImpl* request, const char* url) override;
    void tipSelectBtn(int button, int tag) override;
    void onConnected() override;
    void onDisconnected(BlePianoErrorType error) override;
    void onPause() override {}
    void onResume() override {}
    void onCommand(unsigned, unsigned, unsigned) override {}

    // --- back and keyboard navigation (HelloWorldKeys.cpp) ----------------------
    // Closes the topmost of the notice board and the mode popup; with neither
    // shown ends the director (the program quits).
    void goBack();
    // Moves the highlighted row by `rows` (within the list), scrolling it into view.
    void moveKeyRow(int rows);
    // Enter: opens the highlighted row's mode popup, or starts the mode
    // picked on the open popup.
    void pressEnter();
    // Left (classic) and Right (speed) on the open popup.
    void pickKeyMode(int mode);
    int getKeyRow() const { return keyRow_; }
    int getKeyMode() const { return keyMode_; }

    // --- dialog order -----------------------------------------------------------
    // The notice board opens by itself only while no update prompt is shown;
    // otherwise it waits until the prompt closes. An update offer that comes
    // while the board is shown closes the board, which opens again after the
    // prompt. True while the board waits.
    bool isNoticeBoardWaiting() const { return noticeBoardWaiting_; }
    // The notice board on the layer, or null.
    engine::Node* getNoticeBoard() const;

    // --- state, for the desktop program and tests ---------------------------
    bool isModeSelOpen() const { return modeSelOpen_; }
    int getSelectedSong() const { return selectedSong_; }
    bool isInReview() const { return inReview_; }
    engine::TableView* getSongList() const { return songList_; }
    const engine::Vector<engine::RefString*>& getSongTitles() const { return songTitles_; }
    engine::MenuItemImage* getHelpButton() const { return helpButton_; }
    engine::MenuItemImage* getDeviceButton() const { return deviceButton_; }
    engine::MenuItemImage* getNoticeButton() const { return noticeButton_; }
    engine::Sprite* getNoticeBadge() const { return noticeBadge_; }
    engine::Label* getBadgeLabel() const { return badgeLabel_; }
    engine::MenuItemToggle* getConnectToggle() const { return connectToggle_; }
    float getTitleScale() const { return titleScale_; }
    float getBarScale() const { return barScale_; }
    QVHTTPRequest* getStatusRequest() const { return statusRequest_; }
    QVHTTPRequest* getNoticeRequest() const { return noticeRequest_; }
    const engine::Vector<NoticeData*>& getNotices() const { return notices_; }
    bool areNoticesLoaded() const { return noticesLoaded_; }
    // Width ÷ height of the banner pictures; 0 when the reply gave no usable size.
    double getBannerRatio() const { return bannerRatio_; }
    // Where the mode popup rests while closed (its anchor is its top centre).
    engine::Vec2 modePopupHiddenPosition(float popupHeight) const;

protected:
    HelloWorld() = default;

private:
    // The configuration request's and the notices request's addresses.
    static std::string statusUrl();
    static std::string noticesUrl();
    // The replies' readers. Every member is type-checked before it is read;
    // a member of another type counts as absent.
    void readNotices(const rapidjson::Document& json);
    void readStatus(const rapidjson::Document& json);
    // Lets go of the held request whose callback this is: its member is
    // cleared at once, the object is freed on a later frame (never inside
    // its own callback). Any other request is left alone.
    void releaseAnswered(QVHTTPRequestImpl* request);
    void freeAnswered();
    // The small mark that tells an imported song's row from a built-in one.
    // Long titles of imported songs shrink to fit the row.
    void addImportedMark(engine::TableViewCell* cell, engine::Label* title);
    void scrollSongListTo(int row);
    // Back key, wheel and veil of a notice board just added.
    void guardNoticeBoard(engine::Node* board);
    void refreshKeyRow();
    void showNoticeWhenFree();
    void yieldToUpdatePrompt();
    void onUpdatePromptClosed(engine::Ref* sender);
    void showNoKeyboardTip();

    engine::Vec2 visibleOrigin_;
    engine::Size visibleSize_;
    float titleScale_ = 0.f;
    float barScale_ = 0.f;
    bool modeSelOpen_ = false;
    int selectedSong_ = 0;
    engine::TableView* songList_ = nullptr;  // child
    engine::Vector<engine::RefString*> songTitles_;
    engine::MenuItemImage* noticeButton_ = nullptr;  // in the menu
    engine::Sprite* noticeBadge_ = nullptr;          // child of the notice button
    engine::Label* badgeLabel_ = nullptr;            // child of the badge
    engine::MenuItemToggle* connectToggle_ = nullptr;
    engine::MenuItemImage* helpButton_ = nullptr;
    engine::MenuItemImage* deviceButton_ = nullptr;
    bool inReview_ = false;

    // Web state. The requests are owned here and held only while their reply
    // is awaited: a replaced one is deleted, and one whose reply or failure
    // has been handled is freed on the next frame, which drops a late reply.
    double bannerRatio_ = 0.0;
    bool noticesLoaded_ = false;
    engine::Vector<NoticeData*> notices_;  // in reply order; filled by the notices reply
    QVHTTPRequest* noticeRequest_ = nullptr;
    QVHTTPRequest* statusRequest_ = nullptr;
    std::vector<QVHTTPRequest*> answered_;  // waiting to be freed

    int keyRow_ = -1;  // the row the keys highlight; -1 none
    int keyMode_ = 0;  // the mode the keys pick on the popup: 0 classic, 2 speed
    bool noticeBoardWaiting_ = false;
};
