/*
 * Defines the shared blend presets as GL factor pairs, source first.
 */
#include "engine/render/Renderer.h"

namespace engine {

const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1, 0x303};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{0x302, 0x303};
const BlendFunc BlendFunc::ADDITIVE{0x302, 1};

}  // namespace engine
