#pragma once
// The GL view of the desktop runtime: an SDL2 window with a GL context made
// from GLView::getGLContextAttrs() (colour, depth and stencil bits), OpenGL
// ES 2.0 first and desktop OpenGL 2.1 when ES is not offered. Its frame size
// is the window's drawable size in pixels; call syncFrameSize() after a
// resize so the screen model follows.
//
// SDL's video subsystem must be initialised before create() and outlive the
// view; the context is current on the calling (main) thread from create()
// until the view is destroyed, which deletes context and window. Anything
// holding GL objects of the context (the GL renderer) must go first.
//
// The window and context can be made first, on their own (Surface::open):
// that touches no engine object, so another thread may build the scenes
// meanwhile; create() then wraps the surface in the view.

#include <memory>
#include <string>

#include "engine/platform/GLView.h"
#include "engine/render/gl/GLRenderer.h"

struct SDL_Window;

namespace engine {

class SDLGLView : public GLView {
public:
    struct WindowOptions {
        int width = 768;    // window size in screen units (pixels on X11)
        int height = 1024;
        bool hidden = false;
        bool resizable = true;
    };

    // A window with its GL context, current on the calling thread; both are
    // deleted with the surface unless a view took them.
    class Surface {
    public:
        // Null (with a log line saying why) when no window or context can be
        // made. Engine objects are not touched; only the log is written.
        static std::unique_ptr<Surface> open(const std::string& title, const WindowOptions& options);
        ~Surface();
        Surface(const Surface&) = delete;
        Surface& operator=(const Surface&) = delete;

        SDL_Window* getWindow() const { return window_; }
        GLRenderer::ContextKind getContextKind() const { return kind_; }

    private:
        friend class SDLGLView;
        Surface() = default;
        SDL_Window* window_ = nullptr;
        void* context_ = nullptr;  // SDL_GLContext
        GLRenderer::ContextKind kind_ = GLRenderer::ContextKind::GLES2;
    };

    // Autoreleased, or null (with a log line saying why) when no window or
    // context can be made.
    static SDLGLView* create(const std::string& title, const WindowOptions& options);
    // Autoreleased; the view takes the surface (not null) over.
    static SDLGLView* create(const std::string& title, std::unique_ptr<Surface> surface);
    ~SDLGLView() override;

    SDL_Window* getWindow() const { return window_; }
    GLRenderer::ContextKind getContextKind() const { return kind_; }
    // For GLRenderer::create: SDL_GL_GetProcAddress.
    static void* getProcAddress(const char* name);

    // Re-reads the drawable size into the frame size; true when it changed.
    bool syncFrameSize();
    // Drawable pixels per window unit (1 unless the platform scales windows).
    float getPixelRatioX() const { return ratioX_; }
    float getPixelRatioY() const { return ratioY_; }

    // 1 waits for the display's refresh, 0 does not; false when refused.
    bool setSwapInterval(int interval);
    void swapBuffers();

protected:
    SDLGLView(const std::string& title, const Size& frameSize);

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    GLRenderer::ContextKind kind_ = GLRenderer::ContextKind::GLES2;
    float ratioX_ = 1.f;
    float ratioY_ = 1.f;
};

}  // namespace engine
