/*
 * Puts a game on the director and reports on it. start records why a game cannot be played and
 * owns the optional autoplayer. The result queries keep no scene pointer but look up the running
 * game on each call, so they follow a replay to its new scene.
 */
#include "game/GameLauncher.h"

#include <memory>
#include <string>

#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Scene.h"
#include "game/GameAutoplayer.h"
#include "game/GameScene.h"
#include "result/ScoreLayer.h"
#include "songs/SongCatalogue.h"

namespace {

std::unique_ptr<GameAutoplayer> player;
std::string unplayable;

}  // namespace

namespace GameLauncher {

GameScene* start(const Options& options) {
    // Set before anything can fail, so the early return leaves a reason; it is replaced once the
    // new layer is found.
    unplayable = "the game scene cannot be made";
    engine::Scene* scene = GameScene::createScene(options.mode, options.song, options.inReview);
    if (!scene) return nullptr;
    engine::Director* director = engine::Director::getInstance();
    // runWithScene is left for an empty director; a scene on the stack counts even when none is
    // running.
    if (director->getRunningScene() || director->getSceneStackSize() > 0) director->pushScene(scene);
    else director->runWithScene(scene);
    // The player of an earlier start goes even when this one asks for none.
    stopAutoplay();
    if (options.autoplay) {
        player = std::make_unique<GameAutoplayer>(options.autoplayByPiano ? GameAutoplayer::Input::Piano
                                                                          : GameAutoplayer::Input::Touch);
        player->start();
    }
    for (engine::Node* child : scene->getChildren()) {
        if (auto* game = dynamic_cast<GameScene*>(child)) {
            unplayable = game->isPlayable() ? std::string()
                                            : "\"" + std::string(SongCatalogue::midiFileName(options.song)) +
                                                  "\" has no notes to play (missing, unreadable, too big or empty)";
            return game;
        }
    }
    return nullptr;
}

std::string whyUnplayable() { return unplayable; }

void stopAutoplay() { player.reset(); }

GameAutoplayer* autoplayer() { return player.get(); }

bool isOver() {
    GameScene* game = GameAutoplayer::runningGame();
    return game && game->getScoreLayer();
}

std::string resultText() {
    GameScene* game = GameAutoplayer::runningGame();
    ScoreLayer* result = game ? game->getScoreLayer() : nullptr;
    if (!result) return {};
    // A missing label adds no text, but the spaces stay.
    std::string text = result->getModeLabel() ? result->getModeLabel()->getString() : "";
    text += " ";
    text += result->getScoreLabel() ? result->getScoreLabel()->getString() : "失败";
    text += " ";
    text += result->getBestLabel() ? result->getBestLabel()->getString() : "";
    return text;
}

}  // namespace GameLauncher
