#pragma once
// The window the scenes are shown in, and the screen model that maps the
// design space onto it.
//
// Frame size: the window (or surface) in pixels. Design resolution: the size
// of the design space the scenes are laid out in (the window size every
// scene sees). The policy fixes the scale from design points to pixels:
//   NO_BORDER  one factor, the larger of frame/design width and height: the
//              design rectangle covers the frame and what sticks out is cut;
//   SHOW_ALL   one factor, the smaller one: all of the design rectangle shows,
//              with bars beside it;
//   EXACT_FIT  each axis on its own (the picture may stretch).
// The visible size is the part of the design rectangle on screen, the visible
// origin its bottom-left corner in design space; the design rectangle is
// centred on the frame. Until a design resolution is set it equals the frame
// size (scale 1).
//
// A new frame size (a resized window) keeps the design resolution and the
// policy, so by default the visible area follows the frame's shape. A view
// told to keep its visible area on resize shows the visible area it had
// instead, whole, with bars beside it (see setKeepVisibleAreaOnResize).
//
// Input: the platform reports touches in window coordinates (pixels, origin
// top-left, y down, as Android and SDL do); the view converts them into
// design space and hands them to the director's event dispatcher.
// Main thread only.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/event/EventKeyboard.h"

namespace engine {

class Touch;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL };

// Bits per channel asked of the GL context; plain data for the platform.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

class GLView : public Ref {
public:
    // Autoreleased. A headless view starts with a 768 × 1024 pixel frame
    // until the platform sets the real one.
    static GLView* create(const std::string& viewName);
    static GLView* createWithFrameSize(const std::string& viewName, const Size& frameSize);
    ~GLView() override;

    // Process-wide, asked for before a view exists.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    const std::string& getViewName() const { return viewName_; }

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }
    // Pixels per design point on each axis.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Where the design rectangle lands in the frame, in pixels with the
    // origin at the bottom-left (what a GL viewport takes).
    Rect getViewPortRect() const;
    // Where the visible area lands in the frame, in the same pixels: the part
    // of the frame that shows the scene. Outside it (bars) nothing is drawn.
    Rect getVisibleFrameRect() const;

    // Off (the default): a frame-size change recomputes the scale with the
    // policy, so with no border a frame of another shape crops the scenes
    // laid out for the old visible area. On: the visible origin and size
    // the policy gave when the design resolution was set (or when the mode
    // was turned on after that) stay as they are through every later
    // frame size; they are shown whole at the largest uniform scale that
    // fits the frame, centred to the whole pixel, with letter-box or
    // pillar-box bars where the shapes differ. Setting the design resolution
    // again takes the visible area anew from the policy for the frame of
    // that moment. EXACT_FIT stretches the design over any frame and has
    // nothing to keep; it is unaffected.
    void setKeepVisibleAreaOnResize(bool keep);
    bool isKeepVisibleAreaOnResize() const { return keepVisible_; }

    // For a platform view that replaces a stand-in the scenes were laid out
    // on (a window opened while they were being built): takes the stand-in's
    // design resolution, policy and kept visible area, as if the stand-in
    // had been resized to this view's frame. Frame, DPI and input stay.
    void takeScreenModelFrom(const GLView& standIn);

    // Window pixels (top-left origin, y down) to design points and back.
    Vec2 convertToDesign(const Vec2& windowPoint) const;
    Vec2 convertToWindow(const Vec2& designPoint) const;

    // Dots per inch of the screen (default 160).
    void setDPI(int dpi) { dpi_ = dpi; }
    int getDPI() const { return dpi_; }

    // Touch input by touch id. A begin for an id that is down already, or a
    // move/end/cancel for an id that is not, is ignored. While the visible
    // area is kept, a begin outside getVisibleFrameRect() (in a bar) is
    // ignored too, so nothing of that touch is delivered; a touch that began
    // inside is delivered to its end wherever it moves.
    void handleTouchesBegin(int id, float x, float y);
    void handleTouchesMove(int id, float x, float y);
    void handleTouchesEnd(int id, float x, float y);
    void handleTouchesCancel(int id, float x, float y);
    // Cancels every touch that is down (the platform lost its input).
    void cancelAllTouches();
    std::size_t getActiveTouchCount() const { return touches_.size(); }

    void handleKeyPressed(EventKeyboard::KeyCode keyCode);
    void handleKeyReleased(EventKeyboard::KeyCode keyCode);
    // A wheel or touchpad scroll at frame pixel (x, y), in wheel steps
    // (EventMouse); ignored in a bar while the visible area is kept.
    void handleMouseScroll(float x, float y, float scrollX, float scrollY);

    // The director ended: the platform should close the window and quit.
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

protected:
    GLView(const std::string& viewName, const Size& frameSize);

private:
    void updateScale();
    // Fixes the policy's visible area for the current frame, when there is
    // one to keep.
    void keepCurrentVisibleArea();
    bool showsScene(float windowX, float windowY) const;
    Touch* findTouch(int id) const;
    void dispatchTouch(Touch* touch, int phase);

    std::string viewName_;
    Size frameSize_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::EXACT_FIT;
    bool designSet_ = false;
    bool keepVisible_ = false;
    bool visibleKept_ = false;  // keptVisible_ holds the area in use
    Rect keptVisible_;          // design points
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    int dpi_ = 160;
    bool ended_ = false;
    std::vector<Touch*> touches_;  // retained, touches that are down
};

}  // namespace engine
