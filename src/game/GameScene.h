#pragma once
// The layer one game is played on: one song of the catalogue in classic mode
// (0: the song once, timed) or speed mode (2: an endless, accelerating board,
// 100 points a note). It lays out the screen, loads the melody, builds the
// board of tiles and the 24-key strip, takes touches and piano keys, lights
// keys on the strip and on a connected piano, and puts the result layer over
// itself when the game ends.
//
// Owned by its scene (createScene); the scene makes itself the piano
// connector's delegate while it is built, and its destructor lets go of the
// connector only while it is still the delegate. A song that cannot be loaded
// or has no note is not played: a tips dialog says so and closes the scene.
// Main thread only.

#include <optional>
#include <string>

#include "engine/base/Vector.h"
#include "engine/scene/Layer.h"
#include "game/SoundSprite.h"
#include "game/ViduvSprite.h"
#include "piano/BlePianoConnectorDelegate.h"
#include "result/ScoreLayerDelegate.h"
#include "ui/TipsLayerDelegate.h"

namespace engine {
class ClippingNode;
class LabelAtlas;
class MenuItemToggle;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class ScoreLayer;

class GameScene : public engine::Layer,
                  public ScoreLayerDelegate,
                  public BlePianoConnectorDelegate,
                  public TipsLayerDelegate {
public:
    static constexpr int kModeClassic = 0;
    static constexpr int kModeSpeed = 2;

    enum GameState { kReady = 0, kPlaying = 1, kOver = 2 };

    // Z-orders on the scene layer.
    static constexpr int kZBackground = 0;
    static constexpr int kZStatus = 3;
    static constexpr int kZToggleMenu = 50;
    static constexpr int kZStage = 60;
    static constexpr int kZResult = 600;
    static constexpr int kZForeground = 2000;
    static constexpr int kZTips = 4000;
    static constexpr int kTagTips = 4000;
    // The tips dialog that reports an unplayable song (it closes the scene).
    static constexpr int kTagSongTips = 4001;
    // Inside the stage layer, the board layer and the keys.
    static constexpr int kZBox = 0;
    static constexpr int kZSidePiece = 30;
    static constexpr int kZBoardWindow = 60;
    static constexpr int kZKeyStrip = 200;
    static constexpr int kTagKeyStrip = 200;
    static constexpr int kZTile = 5;
    static constexpr int kZStar = 10;
    static constexpr int kZKeyMarker = 3000;
    static constexpr int kTagKeyMarker = 3000;
    static constexpr int kZKeyLabel = 6000;
    // The speed-mode scroll of the board layer.
    static constexpr int kTagScroll = 1000;

    static constexpr float kRowHeight = ViduvSprite::kCellHeight;
    static constexpr float kColumnWidth = ViduvSprite::kCellWidth;
    static constexpr int kKeyCount = 24;
    static constexpr float kStartTileUnset = -9999.f;
    // Speed mode adds rows while fewer tiles than this are in play.
    static constexpr std::size_t kMaxBricks = 36;

    // A new scene holding a new game layer; null when the layer cannot be made.
    static engine::Scene* createScene(int mode, int song, bool inReview);
    // Autoreleased, or null.
    static GameScene* create(int mode, int song);
    bool init() override;
    ~GameScene() override;

    // Sets the review flag; the piano toggle shows exactly when it is false.
    void resetInReview(bool flag);
    void startGame();
    void showStatus();
    void update(float dt) override;
    void viduvDownTime();
    void changeSpeed();
    // Ends the game: piano lights off, music resumed, and (once) the result layer.
    void stopTimer();
    // Decimal with "." before every group of three digits from the right.
    static std::string formatScore(int n);

    // --- notes (GameSceneMusic.cpp) ------------------------------------
    virtual void loadMusic();
    // The index of the last note of the most recently loaded song.
    static int lastNoteIndex;

    // --- board (GameSceneBoard.cpp) ------------------------------------
    engine::Vec2 positionOfViduvSprite(int row, int col);
    void addFirstLine(int row);
    // type 0 setting up, 1 a classic row, 10 a filler once the song is exhausted.
    void addNormal(int row, int type);
    void addDown();
    // The letter picture of a note, "" outside minNote to maxNote.
    std::string picTipFile(int note);

    // --- touch (GameSceneTouch.cpp) ------------------------------------
    // The classic touch handler.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    bool onTouchBeganStreet(engine::Touch* touch, engine::Event* event);
    void onTouchDown();
    void nodeFinished(engine::Node* node);
    void showStarParticleEffect(int kind, const engine::Vec2& position);
    static void vibrate(int value);

    // --- key strip (GameSceneKeys.cpp) ---------------------------------
    void addPianoKeyLayer();
    virtual void lightOnKey(int note, bool on);
    void lightNextOnKey(int note);
    void writeLightPress(bool on);
    // The back key (released): back to the home list as the result layer's
    // home button does; a game in progress ends without a record. (The result
    // layer, in front, takes the key itself while shown.)
    void listenForBackKey();
    void goBackHome();

    // --- piano (GameScenePiano.cpp) ------------------------------------
    virtual void connect(engine::Ref* sender);
    void onConnected() override;
    void onDisconnected(BlePianoErrorType error) override;
    void onPause() override;
    void onResume() override;
    void onCommand(unsigned command, unsigned value, unsigned state) override;

    // --- result layer and dialogs ---------------------------------------
    void onRestartButton() override;
    void onHomeButton() override;
    void tipSelectBtn(int button, int tag) override;

    // --- state, for the autoplayer, the desktop program and tests --------
    int getMode() const { return mode; }
    int getSongIndex() const { return songIndex; }
    bool isInReview() const { return inReview; }
    int getGameState() const { return gameState; }
    int getScore() const { return score; }
    int getPlayIndex() const { return playIndex; }
    int getRowNoteIndex() const { return rowNoteIndex; }
    int getRowCount() const { return rowCount; }
    int getRowsOnBoard() const { return rowsOnBoard; }
    double getElapsed() const { return elapsed; }
    bool isStarted() const { return started; }
    bool isTouchLocked() const { return touchLocked; }
    bool isCompleted() const { return completed; }
    float getStartTileY() const { return startTileY; }
    float getFadeBase() const { return fadeBase; }
    float getBoxBaseY() const { return boxBaseY; }
    int getMinNote() const { return minNote; }
    int getMaxNote() const { return maxNote; }
    // False when the song could not be loaded or has no note.
    bool isPlayable() const { return !notes.empty(); }
    const engine::Vector<SoundSprite*>& getNotes() const { return notes; }
    const engine::Vector<ViduvSprite*>& getBricks() const { return bricks; }
    engine::Layer* getStageLayer() const { return stageLayer; }
    engine::Layer* getViduvLayer() const { return viduvLayer; }
    engine::Layer* getKeyLayer() const { return keyLayer; }
    engine::ClippingNode* getBoardWindow() const { return boardWindow; }
    engine::Sprite* getLitKey() const { return litKey; }
    engine::Sprite* getNextKey() const { return nextKey; }
    engine::LabelAtlas* getStatusLabel() const { return statusLabel; }
    engine::MenuItemToggle* getConnectToggle() const { return connectToggle; }
    ScoreLayer* getScoreLayer() const { return scoreLayer; }

protected:
    GameScene() = default;

private:
    // The steps of init, in order. addStage returns the stage's scale from
    // the box (the foreground keeps it even when a narrow screen rescales
    // the stage), or nothing without the box picture.
    void addBackground();
    std::optional<float> addStage();
    void addSidePieces();
    void addForeground(float stageScale);
    bool addConnectToggle();
    void resetPlayFields();
    bool addBoardWindow();
    void addTouchListener();
    // Board helpers (GameSceneBoard.cpp).
    int moveIntoRange(SoundSprite* record);
    void decorateTarget(ViduvSprite* tile, SoundSprite* record);
    int decoyColor(int col, int target) const;
    void retireLowestRow(float fadeSeconds);
    // Removes retired tiles that the board has carried below its window.
    void removeRetiredTilesBelowWindow();
    // Play helpers (GameSceneTouch.cpp).
    void addLightMark(ViduvSprite* tile, bool mouse);
    void recolourRow(long entry, bool correct, bool skipEntry);
    void lightNextKey();
    void playNote(const SoundSprite* record);
    void runLossEnding(engine::Node* node);
    void loseAfterWrongTouch(engine::Node* endingNode);
    void playClassicCorrect(ViduvSprite* tile, long entry);
    void checkClassicCompleted();
    void playSpeedStart(ViduvSprite* tile, long entry);
    void playSpeedCorrect(ViduvSprite* tile, long entry);
    void loseSpeedByTouch(ViduvSprite* tile, long entry);
    ViduvSprite* lowestTarget() const;
    // This scene's own last note index (lastNoteIndex belongs to the newest scene).
    int lastNote() const { return static_cast<int>(notes.size()) - 1; }
    // Piano helpers (GameScenePiano.cpp).
    void loseByPianoKey();
    void showConnectionState();
    // A song that cannot be played: the tips dialog.
    void reportUnplayableSong();

    bool inReview = true;
    int mode = 0;
    int songIndex = 0;
    float boxBaseY = 119.f;
    bool completed = false;
    engine::Vec2 visibleOrigin;
    engine::Size visibleSize;
    engine::Layer* stageLayer = nullptr;  // a child
    engine::Layer* viduvLayer = nullptr;  // a child of the board window
    engine::Layer* keyLayer = nullptr;    // a child of the stage layer
    engine::ClippingNode* boardWindow = nullptr;
    engine::Sprite* litKey = nullptr;   // a key of keyLayer
    engine::Sprite* nextKey = nullptr;  // a key of keyLayer
    int rowCount = 0;
    engine::Vector<SoundSprite*> notes;
    int playIndex = 0;
    int rowNoteIndex = 0;
    int score = 0;
    bool touchLocked = false;
    engine::MenuItemToggle* connectToggle = nullptr;  // in a child menu
    int gameState = kReady;
    double elapsed = 0.0;
    engine::LabelAtlas* statusLabel = nullptr;  // a child
    float fadeBase = 0.5f;
    bool started = false;
    engine::Vector<ViduvSprite*> bricks;
    float startTileY = kStartTileUnset;
    int minNote = 0;
    int maxNote = 0;
    int rowsOnBoard = 5;
    ScoreLayer* scoreLayer = nullptr;  // a child once shown
    // Retired tiles still on the board, oldest first (they never come back
    // into view once below the window, so they are removed there).
    engine::Vector<ViduvSprite*> retiredTiles;
};
