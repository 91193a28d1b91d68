#pragma once
// A picture the scene graph draws: RGBA8888 pixels kept in memory (straight
// alpha, top row first) so the headless engine can measure and hit-test it,
// plus a slot where a renderer keeps its own per-texture state (e.g. a GL
// texture name). One point of content is one pixel. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Image;

// What a renderer attaches to a texture. Destroyed with the texture (or when
// replaced), on the main thread, so a GL renderer can delete its name there.
class TextureBackendData {
public:
    virtual ~TextureBackendData() = default;
};

class Texture2D : public Ref {
public:
    // Autoreleased texture, or null when the image is empty.
    static Texture2D* createWithImage(const Image& image);
    // Autoreleased texture from width × height RGBA8888 pixels (`size` must be
    // width × height × 4, both sides 1 to Image::kMaxDimension), or null.
    static Texture2D* createWithData(const unsigned char* rgba, size_t size, int width, int height);

    Texture2D();
    ~Texture2D() override;

    bool initWithImage(const Image& image);
    bool initWithData(const unsigned char* rgba, size_t size, int width, int height);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSizeInPixels() const;
    // In points; equal to the size in pixels.
    Size getContentSize() const;
    bool hasAlpha() const { return hasAlpha_; }

    // width × height × 4 bytes, RGBA8888, top row first.
    const std::vector<unsigned char>& getPixels() const { return pixels_; }

    // Alpha (0-255) of the pixel at column x, row y counted from the top; 0
    // outside the picture.
    unsigned char getAlphaAtPixel(int x, int y) const;
    // Alpha at a point of the texture's content, origin at the bottom-left,
    // y up (node space of a sprite showing the whole texture); 0 outside.
    unsigned char getAlphaAtPoint(const Vec2& point) const;

    // Replaces the pixels (the size may change); the pixel version changes.
    bool updateWithData(const unsigned char* rgba, size_t size, int width, int height);
    // Grows on every change of the pixels, so a renderer re-uploads when the
    // version it saw differs. Never 0 for a texture holding pixels.
    uint64_t getPixelsVersion() const { return version_; }

    // Smooth (linear) or pixelated (nearest) sampling; a hint for renderers.
    void setAntiAliasTexParameters() { antiAlias_ = true; }
    void setAliasTexParameters() { antiAlias_ = false; }
    bool isAntiAlias() const { return antiAlias_; }

    // The renderer's slot; the texture owns what is stored here. It is a
    // cache of the renderer's, not part of the picture, so a renderer may
    // fill it while drawing, where it sees the texture as const.
    TextureBackendData* getBackendData() const { return backend_.get(); }
    void setBackendData(std::unique_ptr<TextureBackendData> data) const { backend_ = std::move(data); }

    // Number of textures alive in the process (for leak checks in tests).
    static long liveCount();

private:
    bool store(std::vector<unsigned char>&& pixels, int width, int height, bool hasAlpha);

    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
    bool antiAlias_ = true;
    uint64_t version_ = 0;
    std::vector<unsigned char> pixels_;
    mutable std::unique_ptr<TextureBackendData> backend_;  // the renderer's cache: see setBackendData
};

}  // namespace engine
