#pragma once
// The end-of-game layer: it dims the game, shows the mode, the score and the
// best record of the song in that mode, keeps a better record in the settings
// store (key "<song name>_<mode>", an int; 0 = none), celebrates a new record,
// marks a lost game, and offers replay and home. Touches never get past it.
// The piano's black keys act as replay and its mode button as home, from the
// frame after the layer was built (so the key press that ended the game is
// not taken as a button); the buttons show their piano pictures while a
// piano is connected.
//
// mode: 0 classic (score = whole seconds, the shorter the better), 2 speed
// (score = points, the more the better). A lost game (completed false) never
// changes the record. The delegate is not owned and may be null (the buttons
// then do nothing). Main thread only.

#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class Label;
class LabelAtlas;
class MenuItemToggle;
class Sprite;
}  // namespace engine

class ScoreLayerDelegate;

class ScoreLayer : public engine::Layer {
public:
    // An autoreleased layer, or null. The record is written here, before the
    // layer is shown.
    static ScoreLayer* createLayer(int mode, const std::string& songName, int score, bool completed,
                                   ScoreLayerDelegate* delegate);

    bool initWith(int mode, const std::string& songName, int score, bool completed, ScoreLayerDelegate* delegate);

    // The buttons (and the piano's "bleBlackDown" / "bleMode"): with a
    // delegate, stop observing every notification, then tell the delegate.
    void onRestartButton(engine::Ref* sender);
    void onHomeButton(engine::Ref* sender);
    // The back key (released) acts as the home button.
    void listenForBackKey();
    // "bleConnect" / "bleDisconnect": both buttons to their piano (1) or plain (0) pictures.
    void bleConnect(engine::Ref* sender);
    void bleDisconnect(engine::Ref* sender);

    // Decimal text with thousands grouped by "." (formatScore) or ","
    // (formatScore2): 1234567 → "1.234.567" / "1,234,567".
    static std::string formatScore(int number);
    static std::string formatScore2(int number);

    // The record key of a song and mode: "%s_%d".
    static std::string recordKey(const std::string& songName, int mode);

    // What the layer shows (for the game and tests).
    bool isNewRecord() const { return newRecord_; }
    int getBest() const { return best_; }
    engine::Sprite* getPanel() const { return panel_; }
    engine::Sprite* getTitle() const { return title_; }
    engine::Label* getModeLabel() const { return modeLabel_; }
    // Null after a lost game (the game-over picture takes its place).
    engine::LabelAtlas* getScoreLabel() const { return scoreLabel_; }
    engine::Label* getBestLabel() const { return bestLabel_; }
    engine::MenuItemToggle* getReplayToggle() const { return replayToggle_; }
    engine::MenuItemToggle* getHomeToggle() const { return homeToggle_; }

protected:
    ScoreLayer() = default;

private:
    void addScoreLayer();
    void keepRecord();
    void addRecordDecoration();
    void addLostGamePictures();
    void setToggles(unsigned index);
    // "bleMode" and "bleBlackDown" (scheduled for the next frame by initWith).
    void observePianoButtons();
    // After a choice: no more notifications, none waiting for the next frame.
    void stopListening();

    // The Part's fields.
    std::string songName_;
    int mode_ = 0;
    int score_ = 0;
    bool completed_ = false;
    engine::Size visibleSize_;
    ScoreLayerDelegate* delegate_ = nullptr;
    engine::MenuItemToggle* replayToggle_ = nullptr;  // children of the panel's menu
    engine::MenuItemToggle* homeToggle_ = nullptr;

    // What addScoreLayer found and built (children; not retained here).
    int best_ = 0;
    bool newRecord_ = false;
    engine::Sprite* panel_ = nullptr;
    engine::Sprite* title_ = nullptr;
    engine::Label* modeLabel_ = nullptr;
    engine::LabelAtlas* scoreLabel_ = nullptr;
    engine::Label* bestLabel_ = nullptr;
};
