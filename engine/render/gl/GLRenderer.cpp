/*
 * Batches quads and triangle lists into GL draw calls, with small pictures packed into one atlas
 * page and nested clip masks kept in stencil bits. A draw gets a GL texture and a coordinate map
 * from textureNameFor, prepareBatch sends the waiting batch if the new draw cannot join it, and
 * the transformed vertices wait for flush. beginFrame sets up the GL state that later calls rely
 * on, so draws and clip calls belong between it and endFrame. Textures hold backend slots that
 * share a Context with the renderer, which lets a texture outlive it.
 */
#include "engine/render/gl/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/Texture2D.h"

namespace engine {

namespace {

// Must stay in ascending order, since take uses the first size that fits, and each size must
// divide the block evenly.
constexpr int kCellSizes[] = {32, 64, 128, GLRenderer::kAtlasBlockSize};

// Cells of the atlas page: blocks of kAtlasBlockSize, each cut into cells of
// one size once its first cell is taken, and whole again when its last goes.
class AtlasAllocator {
public:
    // Forgets every cell handed out so far, so cells taken before a reset must not be given back
    // after it.
    void reset(int pageSize) {
        perSide_ = pageSize / GLRenderer::kAtlasBlockSize;
        blocks_.assign(static_cast<std::size_t>(perSide_ * perSide_), Block{});
    }
    // A cell of at least `needed` pixels square; false when none is free.
    bool take(int needed, GLRenderer::AtlasCell& cell) {
        // Picks the smallest listed size that holds the request: 50 pixels get a cell of 64, and 4
        // pixels still take one of 32. A request larger than a block leaves size at 0 and fails.
        int size = 0;
        for (int s : kCellSizes)
            if (s >= needed) {
                size = s;
                break;
            }
        if (size == 0) return false;
        const int perBlock = GLRenderer::kAtlasBlockSize / size;
        Block* open = nullptr;
        // A block already cut to this size is filled up before a whole one is cut, which leaves
        // whole blocks available for other sizes.
        for (Block& b : blocks_)
            if (b.cellSize == size && b.used < perBlock * perBlock) {
                open = &b;
                break;
            }
        if (!open) {
            for (Block& b : blocks_)
                if (b.cellSize == 0) {
                    open = &b;
                    open->cellSize = size;
                    // A whole block may carry the flags of an earlier cell size, so they are
                    // rebuilt for the new number of cells.
                    open->taken.assign(static_cast<std::size_t>(perBlock * perBlock), false);
                    break;
                }
        }
        if (!open) return false;
        // Blocks and the cells inside them are both numbered row by row. With 64-pixel cells and
        // four cells to a side, cell 6 lies 128 pixels right and 64 pixels down from its block's
        // corner.
        const auto index = static_cast<int>(open - blocks_.data());
        for (std::size_t i = 0; i < open->taken.size(); ++i) {
            if (open->taken[i]) continue;
            open->taken[i] = true;
            ++open->used;
            const int inBlock = static_cast<int>(i);
            cell.size = size;
            cell.x = (index % perSide_) * GLRenderer::kAtlasBlockSize + (inBlock % perBlock) * size;
            cell.y = (index / perSide_) * GLRenderer::kAtlasBlockSize + (inBlock / perBlock) * size;
            return true;
        }
        return false;
    }
    // Reverses the arithmetic of take to find the block and the flag. A cell with negative x was
    // never taken and is ignored, as is one whose block has since been cut to another size or
    // whose flag is already clear, so giving twice in a row does not upset the count.
    void give(const GLRenderer::AtlasCell& cell) {
        if (cell.x < 0 || perSide_ == 0) return;
        const int bx = cell.x / GLRenderer::kAtlasBlockSize, by = cell.y / GLRenderer::kAtlasBlockSize;
        Block& b = blocks_[static_cast<std::size_t>(by * perSide_ + bx)];
        if (b.cellSize != cell.size) return;
        const int perBlock = GLRenderer::kAtlasBlockSize / cell.size;
        const int i = ((cell.y % GLRenderer::kAtlasBlockSize) / cell.size) * perBlock +
                      (cell.x % GLRenderer::kAtlasBlockSize) / cell.size;
        if (!b.taken[static_cast<std::size_t>(i)]) return;
        b.taken[static_cast<std::size_t>(i)] = false;
        // The last cell to go makes the block whole again, and any cell size may then claim it.
        if (--b.used == 0) b.cellSize = 0;
    }

private:
    // One square of the page. The count in used equals the number of set flags in taken, which
    // lets take skip full blocks without scanning them.
    struct Block {
        int cellSize = 0;  // 0: whole and free
        int used = 0;
        std::vector<bool> taken;
    };
    int perSide_ = 0;
    std::vector<Block> blocks_;
};

}  // namespace

// State shared by the renderer and the slots of its textures. The gl pointer refers to a member of
// the renderer, so it may be followed only while alive is true.
struct GLRenderer::Context {
    const GLFunctions* gl = nullptr;
    bool alive = true;
    AtlasAllocator atlas;
    // Textures drawn from a texture of their own for a frame, to go into
    // the atlas before the next frame draws: (their slot, the texture).
    std::vector<std::pair<TextureBackendData*, const Texture2D*>> moves;
};

namespace {

// The GL state of one texture, kept in the texture's backend slot.
class GLTextureSlot : public TextureBackendData {
public:
    // Each slot holds a share of the Context, so the alive flag can still be read after the
    // renderer has gone.
    explicit GLTextureSlot(std::shared_ptr<GLRenderer::Context> context) : context_(std::move(context)) {}
    const GLRenderer::Context* context() const { return context_.get(); }

    ~GLTextureSlot() override;  // (the body gives the atlas cell back)
    GLuint name = 0;    // a texture of its own; 0 while it lives in the atlas
    // A negative x means that the texture has no place in the atlas.
    GLRenderer::AtlasCell cell;
    bool uploaded = false;
    bool moving = false;  // listed in the context's moves
    // The texture's pixel version at the last upload; a different number on the texture means its
    // pixels must be sent again.
    std::uint64_t version = 0;
    int width = 0;
    int height = 0;
    // The filtering mode at the last upload. A change makes the slot stale even when the pixels
    // are the same, because atlas pictures are filtered linearly.
    bool antiAlias = true;

private:
    std::shared_ptr<GLRenderer::Context> context_;
};

// After the renderer is destroyed its function table no longer exists, so nothing but the alive
// flag is looked at. Otherwise the slot also leaves the moves list, which holds raw pointers that
// moveIntoAtlas would follow in the next frame.
GLTextureSlot::~GLTextureSlot() {
    if (!context_->alive) return;
    if (name) context_->gl->glDeleteTextures(1, &name);
    context_->atlas.give(cell);
    if (moving) std::erase_if(context_->moves, [this](const auto& move) { return move.first == this; });
}

const Color4B kBarColor{0, 0, 0, 255};

// A draw-area edge (pixels) on the nearest pixel boundary in [0, limit].
int pixelEdge(float edge, int limit) {
    if (!(edge > 0.f)) return 0;  // NaN too
    if (edge >= static_cast<float>(limit)) return limit;
    // Rounds to the nearest boundary, halves upwards: 10.4 gives 10 and 10.5 gives 11.
    return static_cast<int>(std::lround(edge));
}

}  // namespace

// Returns null when any step of init fails; the half-built renderer is then destroyed, and its
// destructor skips the GL objects that were not made.
std::unique_ptr<GLRenderer> GLRenderer::create(GLFunctions::ProcLoader loader, ContextKind kind) {
    std::unique_ptr<GLRenderer> renderer(new GLRenderer(kind));
    if (!renderer->init(loader)) return nullptr;
    return renderer;
}

GLRenderer::GLRenderer(ContextKind kind) : kind_(kind), context_(std::make_shared<Context>()) {
    // Points into this object, so the renderer must stay at one address while slots use the
    // Context.
    context_->gl = &gl_;
}

// Needs the GL context to be current. Functions are loaded first because every later step calls
// through them.
bool GLRenderer::init(GLFunctions::ProcLoader loader) {
    if (!gl_.load(loader)) return false;
    const bool es = kind_ == ContextKind::GLES2;
    if (!plain_.build(gl_, es, false) || !alphaTest_.build(gl_, es, true)) return false;

    vertices_.reserve(kMaxBatchVertices);
    indices_.reserve(kMaxBatchIndices);
    gl_.glGenBuffers(1, &vertexBuffer_);
    gl_.glGenBuffers(1, &indexBuffer_);

    const unsigned char white[4] = {255, 255, 255, 255};
    gl_.glGenTextures(1, &whiteTexture_);
    gl_.glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps, and without them this texture would count as
    // incomplete and not sample as white.
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    gl_.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    // The page itself is made when the second frame begins: making it costs
    // the first frame (on screen as soon as it can be) some 10 ms in a
    // software driver; that frame's pictures move in then.
    atlasSize_ = std::min<int>(kAtlasPageSize, maxTextureSize_);
    // A page with fewer than two blocks to a side is not used. Size 0 turns the atlas off for
    // good: fitsAtlas then refuses every texture and beginFrame never makes the page.
    if (atlasSize_ < 2 * kAtlasBlockSize) atlasSize_ = 0;
    GLint stencilBits = 0;
    gl_.glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // Each clip level owns one stencil bit, so the number of bits limits how many nested levels
    // can really clip.
    clipCapacity_ = static_cast<unsigned>(std::clamp<GLint>(stencilBits, 0, kMaxClipLevels));
    if (clipCapacity_ == 0) log("GLRenderer: the framebuffer has no stencil bits; clipping nodes do not clip");

    // A first size for the framebuffer, kept until setFramebufferSize or the first beginFrame
    // replaces it.
    GLint viewport[4] = {0, 0, 0, 0};
    gl_.glGetIntegerv(GL_VIEWPORT, viewport);
    fbWidth_ = viewport[2];
    fbHeight_ = viewport[3];

    // GL keeps an error flag until it is read, so one check here covers the calls made above.
    if (gl_.glGetError() != GL_NO_ERROR) {
        log("GLRenderer: the GL context reported an error while the renderer was set up");
        return false;
    }
    return true;
}

// Runs once, from beginFrame, since a non-zero atlasPage_ keeps it from being called again. The
// page's contents are undefined until cells are written into it.
void GLRenderer::initAtlas() {
    gl_.glGenTextures(1, &atlasPage_);
    gl_.glBindTexture(GL_TEXTURE_2D, atlasPage_);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, atlasSize_, atlasSize_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    context_->atlas.reset(atlasSize_);
    // A white cell for solid colours: every draw of it samples its centre.
    AtlasCell white;
    // Without a white cell the page still serves pictures, and solid colours keep using the
    // one-pixel white texture.
    if (!context_->atlas.take(4, white)) return;
    whiteInAtlas_ = true;
    atlasScratch_.assign(static_cast<std::size_t>(white.size) * white.size * 4, 255);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, white.x, white.y, white.size, white.size, GL_RGBA, GL_UNSIGNED_BYTE,
                        atlasScratch_.data());
    const float page = static_cast<float>(atlasSize_);
    // Zero scales make every texture coordinate land on the centre of the cell, far from its
    // neighbours. A 32-pixel cell at x = 64 is sampled at 80 / page.
    whiteMap_ = UvMap{0.f, (static_cast<float>(white.x) + white.size * 0.5f) / page, 0.f,
                      (static_cast<float>(white.y) + white.size * 0.5f) / page};
}

// The GL context must still be current here. Names that are 0 were never made and are skipped.
GLRenderer::~GLRenderer() {
    if (atlasPage_) gl_.glDeleteTextures(1, &atlasPage_);
    if (whiteTexture_) gl_.glDeleteTextures(1, &whiteTexture_);
    if (vertexBuffer_) gl_.glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) gl_.glDeleteBuffers(1, &indexBuffer_);
    // Textures that outlive us keep their slots but must not call GL any more.
    context_->alive = false;
}

// From this call on beginFrame stops deriving the framebuffer size from its viewport. Negative
// sizes become 0.
void GLRenderer::setFramebufferSize(int width, int height) {
    fbWidth_ = std::max(width, 0);
    fbHeight_ = std::max(height, 0);
    fbSizeGiven_ = true;
}

// --- frame ----------------------------------------------------------------

void GLRenderer::beginFrame(const Rect& viewport, const Size& designSize, const Rect& drawArea) {
    // Until a size has been given, the viewport is taken to cover the whole framebuffer.
    if (!fbSizeGiven_) {
        fbWidth_ = static_cast<int>(std::lround(viewport.size.width));
        fbHeight_ = static_cast<int>(std::lround(viewport.size.height));
    }
    current_ = FrameStats{};
    // Anything submitted outside a frame and not flushed is dropped here.
    vertices_.clear();
    indices_.clear();
    // Has to come before moveIntoAtlas, which can place nothing without a page. On the second
    // frame this is what lets the first frame's textures move in.
    if (!atlasPage_ && atlasSize_ > 0 && framesBegun_ > 0) initAtlas();
    ++framesBegun_;
    moveIntoAtlas();
    atlasDrawnThisFrame_ = false;

    // Design point p lands at pixel viewport.origin + p × viewport / design;
    // the projection takes it straight to normalised device coordinates of
    // the whole framebuffer, so a viewport reaching out of the frame (the
    // no-border crop) needs no GL viewport outside it.
    const float fw = static_cast<float>(std::max(fbWidth_, 1));
    // At least 1, because the projection divides by it; a minimised window may well have a height
    // of 0.
    const float fh = static_cast<float>(std::max(fbHeight_, 1));
    const float dw = designSize.width > 0.f ? designSize.width : fw;
    const float dh = designSize.height > 0.f ? designSize.height : fh;
    const float vw = viewport.size.width > 0.f ? viewport.size.width : fw;
    const float vh = viewport.size.height > 0.f ? viewport.size.height : fh;
    // For a design width of 480 shown in a viewport of 960 on a framebuffer of 960, the scale is
    // 1/240 and the offset -1, so x = 0 maps to -1 and x = 480 to +1. A viewport starting at pixel
    // 80 would make the offset -0.83.
    projection_[0] = 2.f * vw / (dw * fw);
    projection_[1] = 2.f * vh / (dh * fh);
    projection_[2] = 2.f * viewport.origin.x / fw - 1.f;
    projection_[3] = 2.f * viewport.origin.y / fh - 1.f;

    gl_.glViewport(0, 0, fbWidth_, fbHeight_);
    gl_.glDisable(GL_DEPTH_TEST);
    gl_.glDisable(GL_CULL_FACE);
    gl_.glEnable(GL_BLEND);
    appliedBlend_ = BlendFunc{0, 0};
    gl_.glActiveTexture(GL_TEXTURE0);

    // Uniforms belong to one program, so both need the projection and the sampler. The plain
    // program comes last and is therefore the one left in use, which the assignment to
    // currentProgram_ below depends on.
    for (const GLProgram* program : {&alphaTest_, &plain_}) {
        gl_.glUseProgram(program->name());
        gl_.glUniform4f(program->projection(), projection_[0], projection_[1], projection_[2], projection_[3]);
        gl_.glUniform1i(program->sampler(), 0);
    }
    currentProgram_ = &plain_;
    currentThreshold_ = -2.f;

    // The attribute pointers below remember the buffer bound at the time of the call, so the
    // vertex buffer must be bound first. flush refills the same buffers, which keeps the pointers
    // valid for the whole frame.
    gl_.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    gl_.glEnableVertexAttribArray(GLProgram::kPositionSlot);
    gl_.glEnableVertexAttribArray(GLProgram::kColorSlot);
    gl_.glEnableVertexAttribArray(GLProgram::kTexCoordSlot);
    gl_.glVertexAttribPointer(GLProgram::kPositionSlot, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, x)));
    // Normalised bytes: 255 reaches the shader as 1.0.
    gl_.glVertexAttribPointer(GLProgram::kColorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, r)));
    gl_.glVertexAttribPointer(GLProgram::kTexCoordSlot, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, u)));

    // glClear obeys the colour mask, the stencil mask and the scissor. The previous frame may have
    // ended with any of them restricted, so they are opened up before the clear.
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.glStencilMask(0xFF);
    gl_.glClearStencil(0);
    // The draw area in whole pixels of the framebuffer; around it, bars.
    const int x0 = pixelEdge(drawArea.getMinX(), fbWidth_);
    const int y0 = pixelEdge(drawArea.getMinY(), fbHeight_);
    // Keeping the far edge at or beyond the near one means glScissor is not given a negative
    // width, which GL rejects. An inverted or empty area becomes an empty one.
    const int x1 = std::max(pixelEdge(drawArea.getMaxX(), fbWidth_), x0);
    const int y1 = std::max(pixelEdge(drawArea.getMaxY(), fbHeight_), y0);
    const bool bars = x0 > 0 || y0 > 0 || x1 < fbWidth_ || y1 < fbHeight_;
    gl_.glDisable(GL_SCISSOR_TEST);
    // With bars, the whole framebuffer takes the bar colour first and the draw area is cleared
    // again below. Without bars one clear is enough.
    const Color4B& whole = bars ? kBarColor : clearColor_;
    gl_.glClearColor(whole.r / 255.f, whole.g / 255.f, whole.b / 255.f, 1.f);
    gl_.glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (bars) {
        // Every draw and clear from here on (clip masks too) stays inside.
        gl_.glEnable(GL_SCISSOR_TEST);
        // For a framebuffer of 1000 x 600 and a draw area from x = 100 to 900 over the full
        // height, this is (100, 0, 800, 600).
        gl_.glScissor(x0, y0, x1 - x0, y1 - y0);
        // The area already has the bar colour, so a second clear is needed only if the clear
        // colour differs. Stencil and depth were cleared above.
        if (clearColor_.r != kBarColor.r || clearColor_.g != kBarColor.g || clearColor_.b != kBarColor.b) {
            gl_.glClearColor(clearColor_.r / 255.f, clearColor_.g / 255.f, clearColor_.b / 255.f, 1.f);
            gl_.glClear(GL_COLOR_BUFFER_BIT);
        }
    }

    clipDepth_ = 0;
    clipIgnored_ = 0;
    applyClipState();
}

void GLRenderer::endFrame() {
    // The last batch is sent before the statistics are copied, so its draw call is counted.
    flush();
    if (clipDepth_ != 0 || clipIgnored_ != 0) {
        // An unbalanced frame; the next one starts clean anyway.
        clipDepth_ = 0;
        clipIgnored_ = 0;
        applyClipState();
    }
    last_ = current_;
}

// --- textures ---------------------------------------------------------------

bool GLRenderer::fitsAtlas(const Texture2D* texture) const {
    // The page is filtered linearly as a whole, so a texture that wants hard pixels cannot live
    // there. The 2 is the one-pixel border on each side: a picture of 126 pixels needs a cell of
    // 128.
    return atlasSize_ > 0 && texture->isAntiAlias() &&
           std::max(texture->getPixelsWide(), texture->getPixelsHigh()) + 2 <= kAtlasBlockSize;
}

// Called before the frame's first draw, while writing to the page holds nothing up. A texture that
// no longer fits, or finds no free cell, keeps its own GL texture and is not tried again until it
// goes stale.
void GLRenderer::moveIntoAtlas() {
    for (const auto& [data, texture] : context_->moves) {
        auto* slot = static_cast<GLTextureSlot*>(data);
        slot->moving = false;
        if (!fitsAtlas(texture) || !uploadToAtlas(texture, slot->cell)) continue;
        if (slot->name) gl_.glDeleteTextures(1, &slot->name);
        slot->name = 0;
        // The upload used the texture's present pixels, which may be newer than those drawn last
        // frame. Recording their version spares the next draw another upload.
        slot->version = texture->getPixelsVersion();
        ++current_.textureUploads;
    }
    context_->moves.clear();
}

// On success the cell holds the picture. If no cell is free, the old one has already been given
// back and cell is left empty, so the caller must find the texture another home.
bool GLRenderer::uploadToAtlas(const Texture2D* texture, AtlasCell& cell) {
    const int width = texture->getPixelsWide(), height = texture->getPixelsHigh();
    const int needed = std::max(width, height) + 2;
    if (!atlasPage_ || !fitsAtlas(texture)) return false;
    // The present cell is kept while it is big enough but less than twice what is needed: a need
    // of 40 keeps a cell of 64, while a need of 32 trades it for a smaller one. The old cell goes
    // back first so that its space can be used again.
    if (cell.x < 0 || cell.size < needed || cell.size >= 2 * needed) {
        context_->atlas.give(cell);
        cell = AtlasCell{};
        if (!context_->atlas.take(needed, cell)) return false;
    }
    // The picture with a border of its edge texels repeated, so that linear
    // filtering at its edges reads what a clamped texture would.
    const int w = width + 2, h = height + 2;
    atlasScratch_.resize(static_cast<std::size_t>(w) * h * 4);
    const unsigned char* pixels = texture->getPixels().data();
    for (int y = 0; y < h; ++y) {
        // Clamping repeats the edge rows and columns. For a picture 3 pixels wide, the 5 columns
        // written read source columns 0, 0, 1, 2, 2.
        const int sy = std::clamp(y - 1, 0, height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(x - 1, 0, width - 1);
            std::memcpy(&atlasScratch_[(static_cast<std::size_t>(y) * w + x) * 4],
                        pixels + (static_cast<std::size_t>(sy) * width + sx) * 4, 4);
        }
    }
    gl_.glBindTexture(GL_TEXTURE_2D, atlasPage_);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, cell.x, cell.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, atlasScratch_.data());
    return true;
}

// Returns the GL texture to draw with and fills map, which turns the picture's coordinates into
// those of that texture. It may upload pixels and flush the waiting batch, so callers run it
// before they prepare a batch or note a base vertex.
GLuint GLRenderer::textureNameFor(const Texture2D* texture, UvMap& map) {
    map = UvMap{};
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        if (!whiteInAtlas_) return whiteTexture_;
        map = whiteMap_;
        // Solid colours sample the page too, so they also end the time in which it may be written
        // this frame.
        atlasDrawnThisFrame_ = true;
        return atlasPage_;
    }
    const int width = texture->getPixelsWide();
    const int height = texture->getPixelsHigh();
    if (width > maxTextureSize_ || height > maxTextureSize_) {
        if (!warnedTextureSize_) {
            log("GLRenderer: a %d x %d texture exceeds the GL limit of %d; it is drawn blank", width, height,
                maxTextureSize_);
            warnedTextureSize_ = true;
        }
        return whiteTexture_;
    }

    auto* slot = dynamic_cast<GLTextureSlot*>(texture->getBackendData());
    // A slot that belongs to another renderer's Context holds names and cells that mean nothing
    // here, so it is replaced by a new one.
    if (!slot || slot->context() != context_.get()) {
        auto fresh = std::make_unique<GLTextureSlot>(context_);
        slot = fresh.get();
        texture->setBackendData(std::move(fresh));
    }

    const bool stale = !slot->uploaded || slot->version != texture->getPixelsVersion() ||
                       slot->antiAlias != texture->isAntiAlias();
    if (stale) {
        // Draws already batched with the old pixels go out first.
        const GLuint before = slot->name ? slot->name : (slot->cell.x >= 0 ? atlasPage_ : 0);
        // The waiting batch refers to the texture by name only and would show the new pixels, or a
        // cell that has been given away.
        if (before && before == batchTexture_ && !indices_.empty()) flush();
        // Pixels written into the page while this frame's draws of it wait
        // would hold the GL driver up (it finishes those draws first): a
        // texture new or changed once the page has been drawn from gets a
        // texture of its own for this frame and moves in before the next.
        const bool later = (atlasDrawnThisFrame_ || !atlasPage_) && fitsAtlas(texture);
        // On the first frame there is no page yet, so textures that fit also take the other branch
        // and are listed for the move.
        if (!later && uploadToAtlas(texture, slot->cell)) {
            if (slot->name) gl_.glDeleteTextures(1, &slot->name);
            slot->name = 0;
            ++current_.textureUploads;
        } else {
            // The freed cell cannot be overwritten later in this frame if the page has been drawn
            // from, because uploads to the page are then put off.
            context_->atlas.give(slot->cell);
            slot->cell = AtlasCell{};
            const bool fresh = !slot->name;
            if (fresh) gl_.glGenTextures(1, &slot->name);
            gl_.glBindTexture(GL_TEXTURE_2D, slot->name);
            // When only the filtering mode changed, the pixels in GL are still right and just the
            // filter below is set.
            if (fresh || !slot->uploaded || slot->version != texture->getPixelsVersion() || slot->width != width ||
                slot->height != height) {
                gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                const unsigned char* pixels = texture->getPixels().data();
                // Same size, so the existing storage is refilled instead of being allocated again.
                if (!fresh && slot->width == width && slot->height == height) {
                    gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
                } else {
                    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                     pixels);
                    // Any size works in GL ES 2 with clamped edges and no mipmaps.
                    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                }
                ++current_.textureUploads;
            }
            const GLint filter = texture->isAntiAlias() ? GL_LINEAR : GL_NEAREST;
            gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            // A texture that changes several times in one frame is listed once; moveIntoAtlas
            // reads its newest pixels anyway.
            if (later && !slot->moving) {
                slot->moving = true;
                context_->moves.emplace_back(slot, texture);
            }
        }
        slot->width = width;
        slot->height = height;
        slot->version = texture->getPixelsVersion();
        slot->antiAlias = texture->isAntiAlias();
        slot->uploaded = true;
    }
    // A texture of its own takes precedence over a cell, and its coordinates need no mapping.
    if (slot->name) return slot->name;
    atlasDrawnThisFrame_ = true;
    const float page = static_cast<float>(atlasSize_);
    // The 1 steps over the border. On a page of 1024, a picture 30 wide in a cell at x = 64 gets
    // scale 30/1024 and offset 65/1024, so u = 0 maps to pixel 65 and u = 1 to pixel 95.
    map.su = static_cast<float>(width) / page;
    map.ou = (static_cast<float>(slot->cell.x) + 1.f) / page;
    map.sv = static_cast<float>(height) / page;
    map.ov = (static_cast<float>(slot->cell.y) + 1.f) / page;
    return atlasPage_;
}

// --- batching ---------------------------------------------------------------

void GLRenderer::prepareBatch(GLuint texture, const BlendFunc& blend, std::size_t vertexCount,
                              std::size_t indexCount) {
    // Draws share a batch only with the same texture and blend function. The flush must use the
    // old values, so the new ones are stored after it.
    if (!indices_.empty() &&
        (texture != batchTexture_ || blend != batchBlend_ || vertices_.size() + vertexCount > kMaxBatchVertices ||
         indices_.size() + indexCount > kMaxBatchIndices))
        flush();
    batchTexture_ = texture;
    batchBlend_ = blend;
}

void GLRenderer::pushVertex(const AffineTransform& t, const V2F_C4B_T2F& v, const UvMap& map) {
    // Points are transformed here and not in the shader, so draws with different transforms can
    // share one batch.
    const Vec2 p = t.apply(v.vertex);
    vertices_.push_back(Vertex{p.x, p.y, v.color.r, v.color.g, v.color.b, v.color.a,
                               v.texCoords.u * map.su + map.ou, v.texCoords.v * map.sv + map.ov});
}

void GLRenderer::flush() {
    // Vertices without indices are left when every triangle of a list was skipped; there is
    // nothing to draw from them.
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    if (batchBlend_ != appliedBlend_) {
        // Colour blends as asked; alpha accumulates coverage, so an opaque
        // frame stays opaque (what a screenshot reads back).
        gl_.glBlendFuncSeparate(batchBlend_.src, batchBlend_.dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        appliedBlend_ = batchBlend_;
    }
    // Bound for every batch, because uploads bind other textures in between.
    gl_.glBindTexture(GL_TEXTURE_2D, batchTexture_);
    // Passing the whole store anew lets the driver use fresh memory and not wait for draws that
    // still read the old contents.
    gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                     GL_STREAM_DRAW);
    gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint16_t)),
                     indices_.data(), GL_STREAM_DRAW);
    gl_.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    ++current_.drawCalls;
    current_.triangles += static_cast<unsigned>(indices_.size() / 3);
    vertices_.clear();
    indices_.clear();
}

void GLRenderer::drawQuad(const Texture2D* texture, const V2F_C4B_T2F_Quad& quad, const AffineTransform& t,
                          const BlendFunc& blend) {
    // Counted even if the draw is then dropped, so submissions can exceed what reaches GL.
    ++current_.submissions;
    if (dropDraws_) return;
    UvMap map;
    const GLuint name = textureNameFor(texture, map);
    prepareBatch(name, blend, 4, 6);
    // Read after prepareBatch, whose flush may have emptied the vertex list.
    const auto base = static_cast<std::uint16_t>(vertices_.size());
    pushVertex(t, quad.bl, map);
    pushVertex(t, quad.br, map);
    pushVertex(t, quad.tl, map);
    pushVertex(t, quad.tr, map);
    // Two triangles that share the diagonal from bottom right to top left. With 8 vertices already
    // waiting, the indices become 8, 9, 10, 10, 9, 11.
    const std::uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    for (std::uint16_t i : order) indices_.push_back(static_cast<std::uint16_t>(base + i));
}

void GLRenderer::drawSolidRect(const Rect& rect, const Color4B& color, const AffineTransform& t,
                               const BlendFunc& blend) {
    V2F_C4B_T2F_Quad quad;
    quad.bl = {Vec2(rect.getMinX(), rect.getMinY()), color, {0.f, 0.f}};
    quad.br = {Vec2(rect.getMaxX(), rect.getMinY()), color, {0.f, 0.f}};
    quad.tl = {Vec2(rect.getMinX(), rect.getMaxY()), color, {0.f, 0.f}};
    quad.tr = {Vec2(rect.getMaxX(), rect.getMaxY()), color, {0.f, 0.f}};
    // A null texture selects white, so the vertex colour comes out unchanged. The coordinates do
    // not matter.
    drawQuad(nullptr, quad, t, blend);
}

void GLRenderer::drawTriangles(const Texture2D* texture, const V2F_C4B_T2F* vertices, std::size_t vertexCount,
                               const std::uint16_t* indices, std::size_t indexCount, const AffineTransform& t,
                               const BlendFunc& blend) {
    ++current_.submissions;
    if (dropDraws_ || !vertices || !indices || vertexCount == 0) return;
    // Sixteen-bit indices reach no further than this.
    vertexCount = std::min(vertexCount, kMaxBatchVertices);
    // Leftover indices that make no whole triangle are ignored: 7 become 6.
    indexCount -= indexCount % 3;
    UvMap map;
    const GLuint name = textureNameFor(texture, map);

    std::size_t done = 0;
    while (done < indexCount) {
        // A list longer than one batch goes in slices of whole triangles,
        // each with the full vertex set.
        const std::size_t slice = std::min(indexCount - done, kMaxBatchIndices);
        // Slices consist of whole triangles only while kMaxBatchIndices is a multiple of three,
        // which the loop below relies on.
        prepareBatch(name, blend, vertexCount, slice);
        const std::size_t base = vertices_.size();
        for (std::size_t i = 0; i < vertexCount; ++i) pushVertex(t, vertices[i], map);
        for (std::size_t i = done; i < done + slice; i += 3) {
            const std::uint16_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            // Indices count from the caller's own vertices, so they are checked before base is
            // added. Past the end they would pick up vertices of other draws in the batch.
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount) {
                if (!warnedBadIndex_) {
                    log("GLRenderer: a triangle list indexes past its %zu vertices; such triangles are skipped",
                        vertexCount);
                    warnedBadIndex_ = true;
                }
                continue;
            }
            indices_.push_back(static_cast<std::uint16_t>(base + a));
            indices_.push_back(static_cast<std::uint16_t>(base + b));
            indices_.push_back(static_cast<std::uint16_t>(base + c));
        }
        done += slice;
    }
}

// --- clipping ---------------------------------------------------------------

void GLRenderer::useProgram(const GLProgram& program) {
    // Relies on currentProgram_ matching GL, so programs must be switched through here once
    // beginFrame has run.
    if (currentProgram_ == &program) return;
    gl_.glUseProgram(program.name());
    currentProgram_ = &program;
}

// Derives the whole clip state from the level stack, so push, apply and pop only edit the stack
// and call this. They flush first, because waiting draws belong to the state they were submitted
// under.
void GLRenderer::applyClipState() {
    dropDraws_ = false;
    if (clipDepth_ == 0) {
        gl_.glDisable(GL_STENCIL_TEST);
        gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        useProgram(plain_);
        return;
    }

    // The mask being drawn is the innermost level not applied yet; every
    // applied level (with a bit) is a test.
    int writer = -1;
    // A mask may itself be clipped. After push A, push B and apply B, level A is the one being
    // drawn and B is tested; applying A then ends the mask drawing.
    for (int i = static_cast<int>(clipDepth_) - 1; i >= 0; --i) {
        if (!clips_[i].applied) {
            writer = i;
            break;
        }
    }
    GLuint testMask = 0;
    GLuint testRef = 0;
    // Levels beyond the available bits are left out of the test, so they do not clip.
    const unsigned tracked = std::min(clipDepth_, clipCapacity_);
    for (unsigned i = 0; i < tracked; ++i) {
        if (!clips_[i].applied) continue;
        testMask |= 1u << i;
        // An inverted level shows what lies outside its shape, so its bit must be 0 and is left
        // out of the reference value.
        if (!clips_[i].inverted) testRef |= 1u << i;
    }

    if (writer >= static_cast<int>(clipCapacity_)) {
        // A mask with no bit to go to: its shape is not drawn anywhere.
        dropDraws_ = true;
        return;
    }
    // Reached when the framebuffer has no stencil bits and each level is applied: nothing can be
    // tested, so content is drawn unclipped.
    if (testMask == 0 && writer < 0) {
        gl_.glDisable(GL_STENCIL_TEST);
        gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        useProgram(plain_);
        return;
    }
    gl_.glEnable(GL_STENCIL_TEST);
    if (writer >= 0) {
        const GLuint bit = 1u << writer;
        // Mask shapes mark the stencil buffer and must not appear on screen.
        gl_.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gl_.glStencilMask(bit);
        // With level 0 applied, level 1 applied and inverted, and level 2 being drawn, testMask is
        // 011, testRef 001 and the reference 101. A pixel passes if bit 0 is set and bit 1 clear;
        // the replace then writes the reference through the stencil mask 100, which sets bit 2
        // alone.
        gl_.glStencilFunc(testMask ? GL_EQUAL : GL_ALWAYS, static_cast<GLint>(testRef | bit), testMask);
        gl_.glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        const float threshold = clips_[writer].threshold;
        // A threshold of 1 or more means no alpha test, so even transparent parts of the shape
        // count as mask.
        if (threshold < 1.f) {
            // The threshold uniform goes to the program in use, so the switch must come before it
            // is set.
            useProgram(alphaTest_);
            if (currentThreshold_ != threshold) {
                gl_.glUniform1f(alphaTest_.alphaThreshold(), threshold);
                currentThreshold_ = threshold;
            }
        } else {
            useProgram(plain_);
        }
    } else {
        gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Content is tested against the masks but must not alter them.
        gl_.glStencilMask(0);
        gl_.glStencilFunc(GL_EQUAL, static_cast<GLint>(testRef), testMask);
        gl_.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        useProgram(plain_);
    }
}

// Opens a new clip level. Draws that follow form its mask until applyStencil, after which they are
// content clipped by it until popStencil.
void GLRenderer::pushStencil(float alphaThreshold, bool inverted) {
    flush();
    if (clipDepth_ == kMaxClipNesting) {
        // Levels past the fixed stack are only counted, so that their apply and pop calls do not
        // touch the levels below.
        ++clipIgnored_;
        return;
    }
    if (clipDepth_ >= clipCapacity_ && !warnedClipOverflow_) {
        log("GLRenderer: clipping nodes nest deeper than the %u stencil bits; the deeper ones do not clip",
            clipCapacity_);
        warnedClipOverflow_ = true;
    }
    // A NaN compares false with everything, so it is replaced by 1, which draws the mask without
    // an alpha test.
    const float threshold = std::isnan(alphaThreshold) ? 1.f : alphaThreshold;
    clips_[clipDepth_] = ClipLevel{threshold, inverted, false};
    if (clipDepth_ < clipCapacity_) {
        // A fresh, empty mask on this level's bit only.
        gl_.glStencilMask(1u << clipDepth_);
        // The stencil mask limits the clear to one bit, so outer masks survive. Pop leaves its bit
        // as it is, which makes this clear necessary when a later node reuses the depth.
        gl_.glClear(GL_STENCIL_BUFFER_BIT);
    }
    ++clipDepth_;
    current_.maxClipDepth = std::max(current_.maxClipDepth, clipDepth_);
    applyClipState();
}

void GLRenderer::applyStencil() {
    flush();
    if (clipIgnored_ > 0 || clipDepth_ == 0) return;
    // Turns the innermost level from a mask being drawn into one that is tested.
    clips_[clipDepth_ - 1].applied = true;
    applyClipState();
}

void GLRenderer::popStencil() {
    flush();
    // Ignored levels are the innermost ones, so they are popped first.
    if (clipIgnored_ > 0) {
        --clipIgnored_;
        return;
    }
    if (clipDepth_ == 0) return;
    --clipDepth_;
    // The state returns to what the remaining levels call for, which may be drawing an outer mask
    // again.
    applyClipState();
}

// --- read-back --------------------------------------------------------------

bool GLRenderer::readPixels(std::vector<unsigned char>& rgba, int& width, int& height) const {
    // Both sizes are set even if the call then fails. Draws still waiting in a batch are not in
    // the result, so endFrame should come first.
    width = fbWidth_;
    height = fbHeight_;
    if (width <= 0 || height <= 0) return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    rgba.resize(row * static_cast<std::size_t>(height));
    // Clears older errors so that the check after the read reports on the read itself. The limit
    // of 16 ends the loop even if the context keeps on reporting errors.
    for (int i = 0; i < 16 && gl_.glGetError() != GL_NO_ERROR; ++i) {
    }
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (gl_.glGetError() != GL_NO_ERROR) return false;
    // GL's first row is the bottom one.
    std::vector<unsigned char> swap(row);
    // Swaps rows from the outside in until the two meet. With 5 rows, 0 and 4 change places, then
    // 1 and 3, and row 2 stays where it is.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = rgba.data() + static_cast<std::size_t>(top) * row;
        unsigned char* b = rgba.data() + static_cast<std::size_t>(bottom) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return true;
}

}  // namespace engine
