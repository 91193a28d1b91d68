#pragma once
// Writes what the GL renderer drew (its back buffer, before the swap) as a
// PNG file, opaque, rows top first.

#include <string>

namespace engine {
class GLRenderer;
}

namespace desktop {

// False (with a log line) when the pixels cannot be read or the file written.
bool writeScreenshot(const engine::GLRenderer& renderer, const std::string& path);

}  // namespace desktop
