#pragma once
// The game's screen model: a portrait design space of 768 × 1024 points,
// enlarged along one side to the frame's shape and shown with the no-border
// policy, so the visible area is at least 768 × 1024 points and every layout
// placed from the visible origin and size fills the window.

#include "engine/base/Geometry.h"

namespace engine {
class GLView;
}

namespace desktop {

inline constexpr float kDesignWidth = 768.f;
inline constexpr float kDesignHeight = 1024.f;

// The factor (≥ 1) the 768 × 1024 design is enlarged by for a frame size.
float portraitDesignScale(const engine::Size& frameSize);

// Sets the view's design resolution for its current frame size.
void applyPortraitScreenModel(engine::GLView* view);

}  // namespace desktop
