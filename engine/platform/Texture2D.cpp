/*
 * Keeps a picture's RGBA bytes in memory and answers alpha queries on them. Image and raw-byte
 * input both end in store(), the one place that changes pixels, size, alpha flag and version, so
 * these stay in step. Input is checked before anything changes, so a refused call leaves the old
 * picture as it was.
 */
#include "engine/platform/Texture2D.h"

#include <cmath>

#include "engine/platform/Director.h"
#include "engine/platform/Image.h"

namespace engine {
namespace {

long& liveTextures() {
    static long count = 0;
    return count;
}

// One counter for every texture, so a version never repeats even when a
// texture is destroyed and another takes its address.
uint64_t nextVersion() {
    // Counts from 1, which leaves 0 to mean "no pixels stored yet"; store() relies on that.
    static uint64_t version = 0;
    return ++version;
}

// The sides are checked first, so the casts see no negative number. A 2 × 3 picture needs exactly
// 24 bytes.
bool validSize(size_t size, int width, int height) {
    return width > 0 && height > 0 && width <= Image::kMaxDimension && height <= Image::kMaxDimension &&
           uint64_t(size) == uint64_t(width) * uint64_t(height) * 4;
}

bool anyTranslucent(const std::vector<unsigned char>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) return true;
    }
    return false;
}

}  // namespace

Texture2D* Texture2D::createWithImage(const Image& image) {
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        // Gives up the creation reference, the only one so far, which destroys the half-made
        // texture.
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithData(const unsigned char* rgba, size_t size, int width, int height) {
    auto* texture = new Texture2D();
    if (!texture->initWithData(rgba, size, width, height)) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture2D::Texture2D() { ++liveTextures(); }

Texture2D::~Texture2D() {
    // Runs the renderer's cleanup while the texture's other members still exist and it still
    // counts as live.
    backend_.reset();
    --liveTextures();
}

long Texture2D::liveCount() { return liveTextures(); }

bool Texture2D::initWithImage(const Image& image) {
    if (!image.isValid()) return false;
    std::vector<unsigned char> pixels = image.getPixels();
    return store(std::move(pixels), image.getWidth(), image.getHeight(), image.hasAlpha());
}

bool Texture2D::initWithData(const unsigned char* rgba, size_t size, int width, int height) {
    return updateWithData(rgba, size, width, height);
}

bool Texture2D::updateWithData(const unsigned char* rgba, size_t size, int width, int height) {
    if (rgba == nullptr || !validSize(size, width, height)) return false;
    // Copied before store() replaces pixels_, so `rgba` may even point into this texture's own
    // pixels.
    std::vector<unsigned char> pixels(rgba, rgba + size);
    const bool alpha = anyTranslucent(pixels);
    return store(std::move(pixels), width, height, alpha);
}

bool Texture2D::store(std::vector<unsigned char>&& pixels, int width, int height, bool hasAlpha) {
    if (!validSize(pixels.size(), width, height)) return false;
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    hasAlpha_ = hasAlpha;
    // New pixels of a texture in use show in the next frame.
    if (version_ != 0) Director::getInstance()->setNeedsRedraw();
    version_ = nextVersion();
    return true;
}

Size Texture2D::getContentSizeInPixels() const { return Size(float(width_), float(height_)); }

Size Texture2D::getContentSize() const { return getContentSizeInPixels(); }

unsigned char Texture2D::getAlphaAtPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // With width 4, the pixel x = 1, y = 2 has its alpha at byte (2 * 4 + 1) * 4 + 3 = 39.
    return pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4 + 3];
}

unsigned char Texture2D::getAlphaAtPoint(const Vec2& point) const {
    if (!(point.x >= 0.f && point.y >= 0.f)) return 0;  // also refuses NaN
    const float column = std::floor(point.x);
    const float rowFromBottom = std::floor(point.y);
    // Compared as floats, so a huge or infinite coordinate is refused before the casts to int. The
    // row is then flipped: with height 10, y = 0.5 reads row 9 and y = 9.5 reads row 0.
    if (column >= float(width_) || rowFromBottom >= float(height_)) return 0;
    return getAlphaAtPixel(int(column), height_ - 1 - int(rowFromBottom));
}

}  // namespace engine
