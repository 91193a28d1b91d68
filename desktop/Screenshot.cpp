/*
 * Reads the renderer's pixels, makes them opaque, encodes them as PNG and writes the file; the
 * first step that fails logs an error and ends the call.
 */
#include "desktop/Screenshot.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/gl/GLRenderer.h"

namespace desktop {

bool writeScreenshot(const engine::GLRenderer& renderer, const std::string& path) {
    // Four bytes a pixel with alpha last, so the loop below overwrites indices 3, 7, 11 and so on.
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    if (!renderer.readPixels(rgba, width, height)) {
        engine::log(engine::LogLevel::Error, "screenshot: the back buffer cannot be read");
        return false;
    }
    // What the window shows is opaque whatever alpha the blending left.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    std::vector<unsigned char> png;
    if (!engine::Image::encodePNG(rgba.data(), rgba.size(), width, height, png)) {
        engine::log(engine::LogLevel::Error, "screenshot: a %d x %d picture cannot be encoded", width, height);
        return false;
    }
    // Reached only with an encoded PNG in memory, so a failed read or encode leaves the file at
    // `path` untouched.
    if (!engine::FileUtils::getInstance()->writeDataToFile(png, path)) {
        engine::log(engine::LogLevel::Error, "screenshot: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace desktop
