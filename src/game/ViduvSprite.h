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
