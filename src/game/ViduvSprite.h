#pragma once
// One tile of the board: its row, column and color code. The color (0 to 8)
// picks the picture and tells decoys (0-2), targets (5 start, 6 mouse) and
// decided tiles (3, 4, 7, 8) apart. Made scaled by 0.792, so a 169 x 164
// picture fills a 134 x 130 board cell.

#include <string>

#include "engine/scene/Sprite.h"

class ViduvSprite : public engine::Sprite {
public:
    static constexpr float kScale = 0.792f;
    static constexpr int kColorCount = 9;
    // A board cell, in points of the tile's parent.
    static constexpr float kCellWidth = 134.f;
    static constexpr float kCellHeight = 130.f;

    // The color codes.
    static constexpr int kCatAway = 0;      // decoy, not next to the target
    static constexpr int kCatRight = 1;     // decoy one column right of the target
    static constexpr int kCatLeft = 2;      // decoy one column left of the target
    static constexpr int kCatPlayed = 3;    // a cat of a row played correctly; the placeholders
    static constexpr int kCatLost = 4;      // a cat of the row that lost the game
    static constexpr int kStartTile = 5;    // the first target of a game
    static constexpr int kMouse = 6;        // a target
    static constexpr int kMousePlayed = 7;  // a target played correctly
    static constexpr int kMouseLost = 8;    // the target of the row that lost the game
    // Decoys (0 to 2) are the tiles a wrong touch hits; targets are 5 and 6.
    static constexpr bool isDecoy(int color) { return color <= kCatLeft; }
    static constexpr bool isTarget(int color) { return color == kStartTile || color == kMouse; }
    // Cats (0 to 4) take the cat's light mark and loss colour, the others the mouse's.
    static constexpr bool isCat(int color) { return color < kStartTile; }

    // Autoreleased, or null for a color outside 0 to 8. A tile whose picture
    // cannot be loaded is blank (no texture) and still fills a cell, so that
    // a broken package leaves the board playable.
    static ViduvSprite* create(int row, int col, int color);
    // The picture of a color, "" outside 0 to 8.
    static const char* pictureOf(int color);

    int getRow() const { return row_; }
    void setRow(int row) { row_ = row; }
    int getCol() const { return col_; }
    void setCol(int col) { col_ = col; }

    // The tile's color code (the node's tint stays reachable as engine::Node::getColor).
    int getColor() const { return color_; }
    using engine::Sprite::setColor;
    // Stores the color; 0 to 8 also change the picture, and 7 (a played
    // mouse) is mirrored at random, from the process-wide generator.
    void setColor(int color);

protected:
    ViduvSprite() = default;

private:
    int row_ = 0;
    int col_ = 0;
    int color_ = 0;
};
