// GameScene: the rows of tiles. Rows are numbered from 0 upward in creation
// order and never renumbered; the board layer moves down instead.

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "game/GameScene.h"
#include "game/isKeyWhite.h"
#include "songs/SongCatalogue.h"

using engine::Vec2;

namespace {

// Letter index (C, D, E, F, G, A, B) of a pitch class; a sharp shows the
// natural note below it.
constexpr int kLetterOfPitchClass[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr double kRetireDelay = 10.0;
constexpr float kClassicFade = 3.f;

int drawTargetColumn() { return engine::Random::getInstance()->next() % 4; }

}  // namespace

Vec2 GameScene::positionOfViduvSprite(int row, int col) {
    const float x = visibleSize.width * 0.5f - 268.f + kColumnWidth * static_cast<float>(col) + 67.f;
    const float y = boxBaseY + 4.f + kRowHeight * static_cast<float>(row) + 65.f;
    engine::log("%d %d %f %f", row, col, static_cast<double>(x), static_cast<double>(y));
    return Vec2(x, y);
}

std::string GameScene::picTipFile(int note) {
    if (note < minNote || note > maxNote) return "";
    const int pitchClass = ((note % 12) + 12) % 12;
    return SongCatalogue::letterPicture(kLetterOfPitchClass[pitchClass]);
}

int GameScene::moveIntoRange(SoundSprite* record) {
    int n = record->getNote();
    while (n < minNote) n += 12;
    while (n > maxNote) n -= 12;
    record->setNote(n);
    return n;
}

void GameScene::decorateTarget(ViduvSprite* tile, SoundSprite* record) {
    const int n = moveIntoRange(record);
    const engine::Size size = tile->getContentSize();
    const std::string letter = picTipFile(n);
    if (!letter.empty()) {
        if (engine::Sprite* tip = engine::Sprite::create(letter)) {
            tip->setPosition(size.width * 0.5f, size.height * 0.67f);
            tile->addChild(tip);
        }
    }
    const char* digit = n >= 84 ? "pic_shuzi3.png" : n >= 72 ? "pic_shuzi2.png" : n >= 60 ? "pic_shuzi1.png" : nullptr;
    if (digit) {
        if (engine::Sprite* tip = engine::Sprite::create(digit)) {
            tip->setPosition(size.width * 0.63f, size.height * 0.72f);
            tile->addChild(tip);
        }
    }
    if (!isKeyWhite(((n % 12) + 12) % 12)) {
        if (engine::Sprite* tip = engine::Sprite::create("pic_shenghao.png")) {
            tip->setPosition(size.width * 0.37f, size.height * 0.72f);
            tile->addChild(tip);
        }
    }
}

int GameScene::decoyColor(int col, int target) const {
    if (col - target == 1) return ViduvSprite::kCatRight;
    if (target - col == 1) return ViduvSprite::kCatLeft;
    return ViduvSprite::kCatAway;
}

void GameScene::addFirstLine(int row) {
    if (notes.empty()) return;
    rowCount += 1;
    const int t = drawTargetColumn();
    for (int c = 0; c < 4; ++c) {
        const Vec2 position = positionOfViduvSprite(row, c);
        ViduvSprite* tile = ViduvSprite::create(row, c, c == t ? ViduvSprite::kStartTile : decoyColor(c, t));
        if (!tile) continue;
        tile->setPosition(position);
        if (c == t) {
            SoundSprite* record = notes[static_cast<std::size_t>(rowNoteIndex) % notes.size()];
            rowNoteIndex += 1;
            const int n = moveIntoRange(record);
            lightOnKey(n, true);
            if (static_cast<std::size_t>(rowNoteIndex) < notes.size())
                lightNextOnKey(notes[static_cast<std::size_t>(rowNoteIndex)]->getNote());
            decorateTarget(tile, record);
        }
        viduvLayer->addChild(tile, kZTile);
        bricks.insert(static_cast<std::size_t>(c), tile);
    }
}

void GameScene::addNormal(int row, int type) {
    const int t = drawTargetColumn();
    if (notes.empty()) return;
    if (type == 10) {
        if (bricks.size() > 3)
            for (int i = 0; i < 4; ++i) bricks.erase(0);
        rowCount += 1;
        // Placeholders keep entries 0 to 3 standing for a row; they are never shown.
        for (int c = 0; c < 4; ++c)
            if (ViduvSprite* placeholder = ViduvSprite::create(row, 2, ViduvSprite::kCatPlayed))
                bricks.pushBack(placeholder);
        return;
    }
    int boardRow = row;
    SoundSprite* record = nullptr;
    if (type == 1) {
        // A classic row is only asked for while notes remain; anything else
        // would read past the melody, so it becomes a filler instead.
        if (static_cast<std::size_t>(rowNoteIndex) >= notes.size()) {
            addNormal(row, 10);
            return;
        }
        retireLowestRow(kClassicFade);
        rowCount += 1;
        boardRow = rowCount - 1;
        record = notes[static_cast<std::size_t>(rowNoteIndex)];
    } else {
        rowCount += 1;
        // Setting up wraps round, so a song shorter than the board repeats.
        record = notes[static_cast<std::size_t>(rowNoteIndex) % notes.size()];
    }
    for (int c = 0; c < 4; ++c) {
        const Vec2 position = positionOfViduvSprite(boardRow, c);
        ViduvSprite* tile = ViduvSprite::create(row, c, c == t ? ViduvSprite::kMouse : decoyColor(c, t));
        if (!tile) continue;
        tile->setPosition(position);
        if (c == t) {
            decorateTarget(tile, record);
            rowNoteIndex += 1;
        }
        bricks.pushBack(tile);
        viduvLayer->addChild(tile, kZTile);
    }
}

void GameScene::addDown() {
    const int t = drawTargetColumn();
    if (notes.empty()) return;
    rowCount += 1;
    for (int c = 0; c < 4; ++c) {
        const Vec2 position = positionOfViduvSprite(rowCount - 1, c);
        ViduvSprite* tile =
            ViduvSprite::create(rowsOnBoard - 1, c, c == t ? ViduvSprite::kMouse : ViduvSprite::kCatAway);
        if (!tile) continue;
        tile->setPosition(position);
        if (c == t) {
            // The set-up rows may have counted past a short song: start from
            // the note this row really carries.
            const std::size_t index = static_cast<std::size_t>(rowNoteIndex) % notes.size();
            decorateTarget(tile, notes[index]);
            rowNoteIndex = static_cast<int>(index) + 1;
            if (static_cast<std::size_t>(rowNoteIndex) >= notes.size()) rowNoteIndex = 0;
        }
        viduvLayer->addChild(tile, kZTile);
        bricks.pushBack(tile);
    }
}

void GameScene::retireLowestRow(float fadeSeconds) {
    // The row stays on the board for 10 s, then each tile fades out with its
    // tips and marks (their opacity follows the tile's) and goes. One wait
    // per row rather than one per node keeps a fast board's frames short.
    engine::Vector<engine::Node*> row;
    for (int i = 0; i < 4 && !bricks.empty(); ++i) {
        ViduvSprite* tile = bricks[0];
        tile->setCascadeOpacityEnabled(true);
        row.pushBack(tile);
        retiredTiles.pushBack(tile);
        bricks.erase(0);
    }
    if (row.empty()) return;
    auto fadeRow = [this, row, fadeSeconds] {
        for (engine::Node* tile : row) {
            tile->runAction(engine::Sequence::create(
                engine::FadeOut::create(fadeSeconds),
                engine::CallFuncN::create([this](engine::Node* node) { nodeFinished(node); })));
        }
    };
    row.front()->runAction(
        engine::Sequence::create(engine::DelayTime::create(kRetireDelay), engine::CallFunc::create(fadeRow)));
}

void GameScene::removeRetiredTilesBelowWindow() {
    // Below the window a retired tile is clipped away for good, so waiting
    // for its fade would only keep it, its tips and its actions in every
    // frame's work: it goes at once (with its row's wait, when it carries it).
    const float windowBottom = boxBaseY + 8.f;
    const float boardY = viduvLayer->getPositionY();
    while (!retiredTiles.empty()) {
        ViduvSprite* tile = retiredTiles[0];
        if (tile->getParent() && boardY + tile->getBoundingBox().getMaxY() >= windowBottom) break;
        tile->removeFromParent();
        retiredTiles.erase(0);
    }
}
