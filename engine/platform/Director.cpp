/*
 * Keeps a stack of scenes and runs one frame at a time over the scheduler, actions, events and
 * drawing. Scene requests change the stack at once but only record which scene comes next; the
 * switch itself waits for the next frame, so a scene isn't taken off the screen in the middle of
 * its own update. Ending works the same way, through a flag that the frame loop checks first. The
 * running scene has a reference of its own, apart from the stack's, which keeps it alive between
 * leaving the stack and its exit callbacks.
 */
#include "engine/platform/Director.h"

#include "engine/action/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Scheduler.h"
#include "engine/platform/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes may outlive static destruction order.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {
    ActionManager* actions = actionManager_.get();
    // Actions advance as one entry of the scheduler, which is why mainLoop has no call to the
    // action manager.
    scheduler_->scheduleUpdate(actions, Scheduler::PRIORITY_SYSTEM, false,
                               [actions](double dt) { actions->update(dt); });
}

Director::~Director() { teardown(); }

// --- scenes -----------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: the scene is null");
        return;
    }
    // The stack is tested as well because a scene pushed in this frame isn't the running one until
    // the next.
    if (runningScene_ || !stack_.empty()) {
        log("Director::runWithScene: a scene is running already; use replaceScene or pushScene");
        return;
    }
    ended_ = false;
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        log("Director::pushScene: the scene is null");
        return;
    }
    stack_.pushBack(scene);
    nextScene_ = scene;
    sceneChangePending_ = true;
}

void Director::popScene() {
    if (stack_.empty()) return;
    // If the popped scene is on screen, the reference held by runningScene_ keeps it alive until
    // applySceneChange has called its onExit.
    stack_.popBack();
    if (stack_.empty()) {
        nextScene_ = nullptr;
        // With no scene left to show, a waiting change is dropped; the running scene stays until
        // the next mainLoop tears it down.
        sceneChangePending_ = false;
        end();
        return;
    }
    nextScene_ = stack_.back();
    sceneChangePending_ = true;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: the scene is null");
        return;
    }
    if (stack_.empty()) {
        pushScene(scene);
        return;
    }
    stack_.replace(stack_.size() - 1, scene);
    nextScene_ = scene;
    sceneChangePending_ = true;
}

void Director::applySceneChange() {
    if (!sceneChangePending_) return;
    // The request is taken down before any callback runs, so a scene change asked for in onExit or
    // onEnter is kept for the next frame.
    sceneChangePending_ = false;
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    // Pushing B over A and popping it within one frame ends with A as next and running, so A gets
    // neither onExit nor onEnter.
    if (!next || next == runningScene_) return;
    // Retained before the old scene's callbacks, which may alter the stack and drop its hold on
    // the new scene. This reference passes to runningScene_ below.
    next->retain();
    if (Scene* old = runningScene_) {
        old->onExit();
        // A scene pushed over stays on the stack and keeps its actions and
        // schedules (paused); one that left the stack is done for.
        if (!stack_.contains(old)) old->cleanup();
        runningScene_ = nullptr;
        eventDispatcher_->setSceneRoot(nullptr);
        old->release();
    }
    runningScene_ = next;
    // The dispatcher gets the new root before onEnter, so code in onEnter already finds it in
    // place.
    eventDispatcher_->setSceneRoot(next);
    next->onEnter();
    needsRedraw_ = true;
}

void Director::end() { endPending_ = true; }

void Director::teardown() {
    // Touches are cancelled first, while the scene and its listeners still exist to hear of it.
    if (view_) view_->cancelAllTouches();
    if (Scene* old = runningScene_) {
        old->onExit();
        old->cleanup();
        runningScene_ = nullptr;
        eventDispatcher_->setSceneRoot(nullptr);
        old->release();
    }
    for (Scene* scene : stack_) scene->cleanup();
    stack_.clear();
    nextScene_ = nullptr;
    sceneChangePending_ = false;
    // Cleared so that the next mainLoop doesn't tear down a second time.
    endPending_ = false;
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    eventDispatcher_->removeAllEventListeners();
    MainThreadQueue::getInstance()->clear();
    // Drained last, so that objects autoreleased by the steps above go too.
    AutoreleasePool::getInstance()->drain();
}

void Director::reset() {
    teardown();
    ended_ = false;
    animating_ = true;
    totalFrames_ = 0;
    deltaTime_ = 0.0;
    needsRedraw_ = true;
    scheduler_->setTimeScale(1.f);
    eventDispatcher_->setEnabled(true);
}

// --- screen -----------------------------------------------------------------

void Director::setOpenGLView(GLView* view) {
    assignRetained(view_, view);
    needsRedraw_ = true;
}

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size::ZERO; }

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2::ZERO; }

Vec2 Director::convertToGL(const Vec2& windowPoint) const {
    return view_ ? view_->convertToDesign(windowPoint) : windowPoint;
}

Vec2 Director::convertToUI(const Vec2& designPoint) const {
    return view_ ? view_->convertToWindow(designPoint) : designPoint;
}

// --- frame loop -------------------------------------------------------------

void Director::mainLoop(double dt) {
    // Checked ahead of the animation flag, so an end request is carried out even while the
    // application is in the background.
    if (endPending_) {
        teardown();
        ended_ = true;
        animating_ = false;
        if (view_) view_->end();
        return;
    }
    // Cleared before the early return, so a frame skipped while stopped doesn't report the drawing
    // of an earlier one.
    drewLastFrame_ = false;
    if (!animating_) return;
    deltaTime_ = dt;
    applySceneChange();
    MainThreadQueue::getInstance()->runPending();
    scheduler_->update(dt);
    if (renderer_ && (needsRedraw_ || !drawOnlyWhenChanged_)) {
        // Cleared before drawing, not after: a change reported during the visit then survives and
        // draws in the next frame.
        needsRedraw_ = false;
        drawScene();
        drewLastFrame_ = true;
    }
    AutoreleasePool::getInstance()->drain();
    ++totalFrames_;
}

double Director::getTimeUntilNextFrame() const {
    // The order matches mainLoop: a pending end counts even with the animation stopped, so a
    // platform loop mustn't sleep through it.
    if (endPending_) return 0.0;
    if (!animating_) return -1.0;
    if (needsRedraw_ || sceneChangePending_ || actionManager_->hasActiveActions() || scheduler_->hasFrameUpdates() ||
        MainThreadQueue::getInstance()->hasPending())
        return 0.0;
    return scheduler_->getTimeUntilNextTimer();
}

void Director::drawScene() {
    const Size design = getWinSize();
    // Without a view the design size is zero, and so is this viewport.
    const Rect viewport = view_ ? view_->getViewPortRect() : Rect(Vec2::ZERO, design);
    renderer_->beginFrame(viewport, design, view_ ? view_->getVisibleFrameRect() : viewport);
    if (runningScene_) runningScene_->visit(renderer_, AffineTransform::IDENTITY, 0);
    renderer_->endFrame();
}

}  // namespace engine
