/*
 * Opens an SDL window with an OpenGL context and runs it as the engine's GL view. Surface::open
 * goes through a short list of context kinds and keeps the first one that gives both a window and
 * a context. create() then moves the two handles from the surface into a new view, so that one
 * object at a time is responsible for deleting them. From then on the view reads sizes from the
 * window and swaps its buffers.
 */
#include "engine/platform/desktop/SDLGLView.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace engine {

namespace {

struct ContextTry {
    GLRenderer::ContextKind kind;
    int profile;
    int major;
    int minor;
    const char* name;
};

// Tried from first to last, so the order is the order of preference. Profile 0 asks for no
// particular profile: desktop OpenGL has profiles only from 3.2 on.
const ContextTry kTries[] = {
    {GLRenderer::ContextKind::GLES2, SDL_GL_CONTEXT_PROFILE_ES, 2, 0, "OpenGL ES 2.0"},
    {GLRenderer::ContextKind::GL21, 0, 2, 1, "OpenGL 2.1"},
};

// SDL keeps these attributes globally and reads them while it creates a window and its context, so
// they must be set before SDL_CreateWindow. The reset keeps values from an earlier attempt out of
// this one.
void setAttributes(const GLContextAttrs& attrs, const ContextTry& attempt) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, attempt.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, attempt.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, attempt.minor);
}

}  // namespace

std::unique_ptr<SDLGLView::Surface> SDLGLView::Surface::open(const std::string& title,
                                                             const WindowOptions& options) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        log("SDLGLView: SDL video is not initialised");
        return nullptr;
    }
    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;

    for (const ContextTry& attempt : kTries) {
        setAttributes(attrs, attempt);
        // Every attempt makes its own window, because SDL chooses the window's pixel format from
        // the attributes at creation.
        SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              options.width, options.height, flags);
        if (!window) {
            log("SDLGLView: no window for %s: %s", attempt.name, SDL_GetError());
            continue;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            log("SDLGLView: no %s context: %s", attempt.name, SDL_GetError());
            SDL_DestroyWindow(window);
            continue;
        }
        // The driver may grant other sizes than those asked for, so the stencil size is read back
        // from the new context. Too few bits are only logged; the surface is still returned.
        int stencil = 0;
        SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
        if (stencil < attrs.stencilBits)
            log("SDLGLView: asked for %d stencil bits and got %d", attrs.stencilBits, stencil);

        std::unique_ptr<Surface> surface(new Surface);
        surface->window_ = window;
        surface->context_ = context;
        surface->kind_ = attempt.kind;
        return surface;
    }
    return nullptr;
}

SDLGLView::Surface::~Surface() {
    // The context goes before the window it was made for. Both are null once a view has taken
    // them, and then nothing is deleted.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

SDLGLView* SDLGLView::create(const std::string& title, const WindowOptions& options) {
    std::unique_ptr<Surface> surface = Surface::open(title, options);
    return surface ? create(title, std::move(surface)) : nullptr;
}

SDLGLView* SDLGLView::create(const std::string& title, std::unique_ptr<Surface> surface) {
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(surface->window_, &pw, &ph);
    auto* view = new SDLGLView(title, Size(static_cast<float>(pw), static_cast<float>(ph)));
    view->window_ = surface->window_;
    view->context_ = surface->context_;
    view->kind_ = surface->kind_;
    // The view owns both handles now. Left set, they would be deleted with the surface when this
    // function returns.
    surface->window_ = nullptr;
    surface->context_ = nullptr;
    // The constructor was already given the pixel size; this call also works out the pixel ratios.
    view->syncFrameSize();
    view->autorelease();
    return view;
}

SDLGLView::SDLGLView(const std::string& title, const Size& frameSize) : GLView(title, frameSize) {}

SDLGLView::~SDLGLView() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

void* SDLGLView::getProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

bool SDLGLView::syncFrameSize() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    // A window 768 units wide with 1536 drawable pixels gives 2. A zero size gives 1 instead of a
    // division by zero. The ratios are set before the early return below, so they stay current
    // even when the pixel size is unchanged.
    ratioX_ = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.f;
    ratioY_ = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.f;
    const Size size(static_cast<float>(pw), static_cast<float>(ph));
    if (size == getFrameSize()) return false;
    setFrameSize(size.width, size.height);
    return true;
}

bool SDLGLView::setSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

void SDLGLView::swapBuffers() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
