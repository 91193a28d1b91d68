#pragma once
// Where the showcase scene puts each of its nodes, relative to the visible
// origin and size, so that a screenshot can be checked at known places on any
// window shape. An item's centre sits at a fraction of the visible size; its
// footprint (what it covers on screen, in points) is snapped so its corners
// lie on whole points.

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace desktop::showcase {

struct Item {
    float fx;      // centre, as a fraction of the visible width
    float fy;      // and height
    float width;   // footprint on screen, points
    float height;
};

// Sprites (pictures 169 × 164).
inline constexpr Item kPlainSprite{0.17f, 0.87f, 169.f, 164.f};    // "pic_mouse_0.png"
inline constexpr Item kFlippedSprite{0.50f, 0.87f, 169.f, 164.f};  // "pic_cat_1.png", mirrored left-right
inline constexpr Item kRotatedSprite{0.83f, 0.87f, 164.f, 169.f};  // "pic_cat_2.png", turned 90° clockwise
inline constexpr Item kFadedSprite{0.17f, 0.67f, 169.f, 164.f};    // "pic_mouse_1.png" under a half-opaque parent
inline constexpr unsigned char kFadedOpacity = 128;
// Frame "001.png" of the "highscore.plist" atlas (260 × 150).
inline constexpr Item kAtlasFrame{0.50f, 0.67f, 260.f, 150.f};
// A clipping node: the stencil "pic_mouse_light.png" (a ring with a clear
// middle) clips a coloured layer larger than the stencil.
inline constexpr Item kClipStencil{0.83f, 0.67f, 169.f, 164.f};
inline constexpr float kClipContentMargin = 20.f;  // the layer reaches this far past the stencil
inline constexpr float kClipAlphaThreshold = 0.05f;
inline constexpr engine::Color3B kClipContentColor{230, 30, 200};
// A nine-slice "btn_cell_song_normal.png" (298 × 149, caps (149, 72, 3, 4))
// stretched to 640 wide.
inline constexpr Item kNineSlice{0.50f, 0.46f, 640.f, 149.f};
inline constexpr float kNineSliceCapLeft = 149.f, kNineSliceCapTop = 72.f;
inline constexpr float kNineSliceCapWidth = 3.f, kNineSliceCapHeight = 4.f;
// A system-font label with Chinese text in a fixed box, centred in it.
inline constexpr Item kLabel{0.27f, 0.27f, 360.f, 72.f};
inline constexpr const char* kLabelText = "钢琴瓷砖 展示";
inline constexpr const char* kLabelFont = "Arial";
inline constexpr float kLabelFontSize = 44.f;
// A plain coloured layer.
inline constexpr Item kColorLayer{0.60f, 0.27f, 100.f, 100.f};
inline constexpr engine::Color3B kColorLayerColor{40, 190, 90};
// A running particle system "rat_star.plist" centred here.
inline constexpr Item kParticles{0.84f, 0.27f, 160.f, 160.f};
// A menu holding a toggle of "btn_play_discon.png" / "btn_play_con.png" (168 × 64).
inline constexpr Item kToggle{0.18f, 0.09f, 168.f, 64.f};
// A character-atlas label: "pic_number_0.png", cells 42 × 58 from '.'.
inline constexpr Item kAtlasLabel{0.64f, 0.09f, 9 * 42.f, 58.f};
inline constexpr const char* kAtlasLabelText = "2048/9.50";
inline constexpr int kAtlasCellWidth = 42, kAtlasCellHeight = 58;
inline constexpr char kAtlasFirstChar = '.';

// The background colour laid over the whole visible area.
inline constexpr engine::Color3B kBackground{28, 34, 52};

// The footprint of an item in design space.
engine::Rect footprint(const Item& item, const engine::Vec2& visibleOrigin, const engine::Size& visibleSize);

}  // namespace desktop::showcase
