#pragma once
// The one director of the process: the stack of scenes, the screen model (via
// the GL view), the frame loop and the services every node uses (scheduler,
// action manager, event dispatcher).
//
// Scene changes (run, push, pop, replace) are requests: they take effect at
// the start of the next frame (mainLoop), before anything else runs in it.
// Then the scene leaving the screen gets onExit, and cleanup when it has left
// the stack for good (popped or replaced, not when pushed over), and only then
// does the new scene get onEnter. Several requests in one frame: the last one
// decides which scene shows.
//
// mainLoop(dt) runs one frame: scene change, work posted from other threads
// (MainThreadQueue), the scheduler with dt (actions first, then per-frame
// updates, then timers), drawing (when a renderer is installed), and the
// autorelease pool drain. While the animation is stopped (the application is
// in the background) mainLoop does nothing.
//
// Frames on demand: the director knows when the next frame can differ from
// the last one drawn: a node or texture on stage changed (nodes report it
// through setNeedsRedraw), a scene change waits, work was posted from another
// thread, an action runs, a per-frame update runs, or a timer comes due.
// getTimeUntilNextFrame tells a platform loop how long it may sleep on its
// events; with setDrawOnlyWhenChanged a frame in which nothing changed draws
// nothing. Headless runs keep the default: every frame is drawn.
// Main thread only.

#include <memory>

#include "engine/base/Geometry.h"
#include "engine/base/Vector.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    static Director* getInstance();

    // --- scenes ---------------------------------------------------------
    // The first scene (a push onto an empty stack); refused when a scene is
    // running or waiting already.
    void runWithScene(Scene* scene);
    // Shows the scene over the current one, which stays on the stack.
    void pushScene(Scene* scene);
    // Drops the top scene and shows the one under it; popping the last scene
    // ends the director.
    void popScene();
    // Puts the scene in place of the top one (or runs it when there is none).
    void replaceScene(Scene* scene);
    // The scene on screen, or null before the first frame after runWithScene.
    Scene* getRunningScene() const { return runningScene_; }
    std::size_t getSceneStackSize() const { return stack_.size(); }
    // True from a push, pop or replace until the next frame puts its scene on
    // screen: input until then still reaches the scene that is leaving.
    bool isSceneChangePending() const { return sceneChangePending_; }

    // Ends the run at the start of the next frame: the scene exits, every
    // scene, action, schedule and listener goes, the animation stops and the
    // GL view is told to end.
    void end();
    bool isEnded() const { return ended_; }
    // Tears everything down at once, as end() does, but leaves the director
    // ready for a new runWithScene (tests). The GL view and renderer stay.
    void reset();

    // --- screen ---------------------------------------------------------
    // The view is retained. Without one, every size below is zero.
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    // The window size of the scenes: the design resolution, in points.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Window pixels (top-left, y down) to design points, and back.
    Vec2 convertToGL(const Vec2& windowPoint) const;
    Vec2 convertToUI(const Vec2& designPoint) const;

    // --- frame loop -----------------------------------------------------
    // The frame period the platform should call mainLoop with, in seconds.
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void startAnimation() { animating_ = true; }
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    // Whether the platform should draw frame statistics (kept as a flag).
    void setDisplayStats(bool display) { displayStats_ = display; }
    bool isDisplayStats() const { return displayStats_; }

    // One frame of dt seconds.
    void mainLoop(double dt);

    // Something on screen changed (a node, a texture, the window): the next
    // frame draws. Nodes call it themselves; platforms call it for window
    // events (exposed, resized).
    void setNeedsRedraw() { needsRedraw_ = true; }
    // Whether the picture changed since the last frame drawn.
    bool needsRedraw() const { return needsRedraw_; }
    // How long the platform may wait before the next frame, in seconds of
    // real time: 0 when the next frame can differ now (a change to draw, a
    // scene change, posted work, a running action or per-frame update); the
    // time until the first timer is due when only timers wait; a negative
    // value when nothing can change until outside input arrives (touches,
    // keys, window events, work posted from another thread). Also 0 when
    // the end of the run waits; negative while the animation is stopped.
    double getTimeUntilNextFrame() const;
    // With true, mainLoop draws only when the picture changed (needsRedraw);
    // default false: every frame is drawn.
    void setDrawOnlyWhenChanged(bool onlyWhenChanged) { drawOnlyWhenChanged_ = onlyWhenChanged; }
    bool isDrawOnlyWhenChanged() const { return drawOnlyWhenChanged_; }
    // Whether the last mainLoop drew (so the platform presents it).
    bool didDrawLastFrame() const { return drewLastFrame_; }
    unsigned long getTotalFrames() const { return totalFrames_; }
    double getDeltaTime() const { return deltaTime_; }

    // Not owned; null for none (nothing is drawn). Must outlive its use.
    void setRenderer(Renderer* renderer) {
        renderer_ = renderer;
        needsRedraw_ = true;
    }
    Renderer* getRenderer() const { return renderer_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

private:
    Director();
    ~Director();
    void applySceneChange();
    void teardown();
    void drawScene();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Vector<Scene*> stack_;
    Scene* runningScene_ = nullptr;  // retained
    Scene* nextScene_ = nullptr;     // not retained: it is on the stack
    bool sceneChangePending_ = false;
    bool endPending_ = false;
    bool ended_ = false;
    GLView* view_ = nullptr;  // retained
    Renderer* renderer_ = nullptr;
    double animationInterval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool displayStats_ = false;
    bool needsRedraw_ = true;
    bool drawOnlyWhenChanged_ = false;
    bool drewLastFrame_ = false;
    unsigned long totalFrames_ = 0;
    double deltaTime_ = 0.0;
};

}  // namespace engine
