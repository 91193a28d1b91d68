/*
 * Maps color codes to pictures through one table, and builds tiles that fall back to an empty
 * sprite when their picture does not load.
 */
#include "game/ViduvSprite.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace {

// Indexed by color code, so the order must follow the header's constants: entry 5 is the start
// tile, 6 to 8 are the mice.
const char* const kPictures[ViduvSprite::kColorCount] = {
    "pic_cat_0.png",     "pic_cat_1.png",   "pic_cat_2.png",   "pic_cat_3.png",   "pic_cat_4.png",
    "pic_cat_start.png", "pic_mouse_0.png", "pic_mouse_1.png", "pic_mouse_2.png",
};

}  // namespace

const char* ViduvSprite::pictureOf(int color) {
    return color >= 0 && color < kColorCount ? kPictures[color] : "";
}

ViduvSprite* ViduvSprite::create(int row, int col, int color) {
    if (color < 0 || color >= kColorCount) return nullptr;
    auto* tile = new ViduvSprite();
    tile->setScale(kScale);
    tile->row_ = row;
    tile->col_ = col;
    tile->color_ = color;
    if (!tile->initWithFile(kPictures[color])) {
        // Rows are four tiles wide and the board indexes them so: a tile
        // without its picture still takes its cell, blank but playable.
        engine::log("ViduvSprite: the tile picture \"%s\" is missing; the tile is blank", kPictures[color]);
        if (!tile->init()) {
            delete tile;
            return nullptr;
        }
        // The node is scaled, so the size is divided first: 134 / 0.792 is about 169.2, which
        // shows as 134.
        tile->setContentSize(engine::Size(kCellWidth / kScale, kCellHeight / kScale));
    }
    tile->autorelease();
    return tile;
}

void ViduvSprite::setColor(int color) {
    color_ = color;
    if (color < 0 || color >= kColorCount) return;
    setTexture(kPictures[color]);
    if (color == kMousePlayed) setFlippedX((engine::Random::getInstance()->next() & 1) != 0);
}
