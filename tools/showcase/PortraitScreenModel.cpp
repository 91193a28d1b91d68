/*
 * Enlarges the portrait design by the mismatch between the frame's two side ratios, so the crop of
 * the no-border policy never cuts into the base design.
 */
#include "tools/showcase/PortraitScreenModel.h"

#include "engine/platform/GLView.h"

namespace desktop {

float portraitDesignScale(const engine::Size& frame) {
    if (frame.width <= 0.f || frame.height <= 0.f) return 1.f;
    const double sx = static_cast<double>(frame.width) / kDesignWidth;
    const double sy = static_cast<double>(frame.height) / kDesignHeight;
    return static_cast<float>(sx > sy ? sx / sy : sy / sx);
}

void applyPortraitScreenModel(engine::GLView* view) {
    const float scale = portraitDesignScale(view->getFrameSize());
    // A 768 × 2048 frame gives scale 2 and a 1536 × 2048 design, of which 768 × 2048 points are
    // visible.
    view->setDesignResolutionSize(kDesignWidth * scale, kDesignHeight * scale, engine::ResolutionPolicy::NO_BORDER);
}

}  // namespace desktop
