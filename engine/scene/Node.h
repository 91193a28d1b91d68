#pragma once
// The scene graph's element. A node has a parent (not owned) and children
// (owned: one reference each), a transform (position, anchor point, content
// size, scale, rotation) relative to its parent, visibility, opacity and
// colour, and it runs actions and scheduled callbacks while it is on stage.
//
// Positions and sizes are in points of the parent's space (design space for a
// scene's children); y grows upwards; rotation is in degrees, clockwise on
// screen. Children are ordered by local z-order, equal z-orders in the order
// they were added (or last reordered); children with a negative z-order are
// drawn before their parent, the others after it.
//
// Lifecycle: a node is "running" between onEnter and onExit, i.e. while it is
// in the running scene's tree. Actions, scheduled callbacks and event
// listeners of a node that is not running are paused. cleanup() stops them for
// good. Destroying a node drops its actions, schedules, event listeners and
// notification observations, so none of them outlives it.
//
// The tree may be edited at any time on the main thread, including from
// inside callbacks that run during a traversal (visit, onEnter/onExit, touch
// dispatch, actions, schedules): nodes being visited are kept alive until the
// traversal leaves them. Misuse (adding a node that already has a parent, a
// node to itself or to its own descendant, removing a node from a parent it
// does not belong to) is refused with a log line and leaves the tree intact.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;

using SEL_SCHEDULE = void (Ref::*)(float);

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    // Flags passed down by visit(): bit 0 = the parent's world transform
    // changed this frame (children recompute theirs).
    static constexpr std::uint32_t FLAGS_TRANSFORM_DIRTY = 1u;

    // A new autoreleased node, or null.
    static Node* create();
    // Creation step; subclasses call the base and return false on failure.
    virtual bool init();
    ~Node() override;

    // --- children -------------------------------------------------------
    // The child is retained. Refused (with a log line) when it is null, has a
    // parent already, or is this node or one of its ancestors. When this node
    // is running, the child enters the stage at once.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);

    // Children in drawing order (z-order, then order of adding).
    const Vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    // The first child with this tag in drawing order, or null.
    Node* getChildByTag(int tag) const;
    // The first child with this name in drawing order, or null.
    Node* getChildByName(const std::string& name) const;
    Node* getParent() const { return parent_; }
    // The scene this node belongs to (itself for a scene), or null.
    Scene* getScene() const;

    // Removing a child: it leaves the stage (onExit) if running, then, with
    // cleanup, its actions and schedules are stopped for good (recursively);
    // then it is detached and released (freed unless someone else holds it).
    virtual void removeFromParent();  // with cleanup
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    // Removes the first child with the tag; nothing when there is none.
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();  // with cleanup
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves a child to a new z-order; it goes last among equal z-orders.
    virtual void reorderChild(Node* child, int localZOrder);

    // Local z-order: the order among siblings. Setting it on a child reorders
    // it in its parent.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    // Global z-order: touch and key delivery visits nodes with a higher global
    // z-order first, before the drawing order decides (default 0). Drawing
    // itself follows the tree.
    void setGlobalZOrder(float z) { globalZOrder_ = z; }
    float getGlobalZOrder() const { return globalZOrder_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- geometry -------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    // Anchor point as a fraction of the content size, (0, 0) bottom-left to
    // (1, 1) top-right: the point that sits at the position and around which
    // the node scales and rotates.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;

    // When set, the position places the node's bottom-left corner instead of
    // its anchor point (scale and rotation still pivot on the anchor).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale; meaningful as "the scale" only when both are equal.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise as the player sees it.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // Parent-space rectangle around the transformed content (0, 0, width,
    // height).
    Rect getBoundingBox() const;

    // Transforms. Node space: (0, 0) is the bottom-left corner of the content.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // As above, with node coordinates relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The touch's location (design space) in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // True when a world point falls inside the content rectangle (edges
    // included); what widgets use to tell whether a touch hits them.
    bool hitTest(const Vec2& worldPoint) const;

    // --- visibility, opacity, colour -------------------------------------
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;

    // Opacity 0..255 and colour of the node itself; the displayed values
    // also carry the parent's displayed values when the parent cascades
    // (displayed = own × parent's displayed / 255). Cascading is off by default.
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return realOpacity_; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Called with the parent's contribution (255 / white when it does not
    // cascade); recomputes the displayed value and passes it on. Widgets that
    // cache vertex colours override these and call the base.
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- lifecycle ------------------------------------------------------
    // Overrides call the base first (onEnter) or last (onExit) and may add
    // their own work; the base enters or exits the children too.
    virtual void onEnter();
    virtual void onExit();
    // Stops this node's actions and scheduled callbacks, and its children's.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- drawing --------------------------------------------------------
    // Draws this node alone; `transform` is its node-to-world transform. The
    // base draws nothing.
    virtual void draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t flags);
    // Draws the subtree: children with negative z-order, this node, the
    // others. Invisible nodes are skipped with their subtree. Widgets that
    // wrap their children (clipping) override this and call visitChildren.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags);
    // The world transform of the last visit (valid during draw and visit).
    const AffineTransform& getModelViewTransform() const { return modelView_; }

    // --- scheduling -----------------------------------------------------
    // Per-frame update: update(dt) runs every frame (dt in seconds) from the
    // next frame on, lower priorities first, while the node is not paused.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    // Callbacks by key. interval 0 = every frame; repeat = further calls
    // after the first (REPEAT_FOREVER for no end); delay before the first
    // call. The callback gets the time since its previous call (or since it
    // was scheduled). Scheduling a key again changes its interval only.
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;

    // Callbacks by member function of this node's class, e.g.
    // schedule(&TipsLayer::autoRemove, 4.0f).
    template <typename T>
    void schedule(void (T::*selector)(float), float interval = 0.f, unsigned repeat = REPEAT_FOREVER,
                  float delay = 0.f) {
        static_assert(std::is_base_of_v<Node, T>, "the selector must belong to a node class");
        scheduleSelector(static_cast<SEL_SCHEDULE>(selector), interval, repeat, delay);
    }
    template <typename T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        static_assert(std::is_base_of_v<Node, T>, "the selector must belong to a node class");
        scheduleSelector(static_cast<SEL_SCHEDULE>(selector), 0.f, 0, delay);
    }
    template <typename T>
    void unschedule(void (T::*selector)(float)) {
        unscheduleSelector(static_cast<SEL_SCHEDULE>(selector));
    }
    template <typename T>
    bool isScheduled(void (T::*selector)(float)) const {
        return isSelectorScheduled(static_cast<SEL_SCHEDULE>(selector));
    }
    // Every keyed and selector callback (not the per-frame update).
    void unscheduleAllCallbacks();

    // Pauses or resumes this node's schedules, actions and event listeners
    // (not its children's).
    virtual void pause();
    virtual void resume();

    // --- actions --------------------------------------------------------
    // Runs the action on this node from the next frame on; returns it. An
    // action runs on one node at a time.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    // The first running action with the tag.
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // The services this node uses (the director's).
    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

protected:
    Node();
    // Visits the children around draw(); for visit() overrides.
    void visitChildren(Renderer* renderer, std::uint32_t flags);
    // Recomputes the world transform when needed; returns the flags for the children.
    std::uint32_t processParentFlags(const AffineTransform& parentTransform, std::uint32_t parentFlags);
    // For subclasses that change what the transform depends on.
    void markTransformDirty() {
        transformDirty_ = true;
        transformUpdated_ = true;
        setNeedsRedraw();
    }
    // For subclasses whose drawing changed (texture, text, vertices, blend):
    // when this node is on stage, the next frame draws.
    void setNeedsRedraw() const;

private:
    friend class EventDispatcher;

    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    std::size_t indexAfter(Node* child, std::size_t index) const;
    // Visits children_[index] unless it is hidden; returns the index to go on from.
    std::size_t visitChild(std::size_t index, Renderer* renderer, std::uint32_t flags);
    static void enterChild(Node* child);
    static void exitChild(Node* child);
    void scheduleSelector(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay);
    void unscheduleSelector(SEL_SCHEDULE selector);
    bool isSelectorScheduled(SEL_SCHEDULE selector) const;

    Node* parent_ = nullptr;
    Vector<Node*> children_;
    int localZOrder_ = 0;
    float globalZOrder_ = 0.f;
    int tag_ = INVALID_TAG;
    std::string name_;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool ignoreAnchorPointForPosition_ = false;

    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
    bool transformUpdated_ = true;  // since the last visit
    AffineTransform modelView_;

    bool visible_ = true;
    bool running_ = false;
    bool inTransition_ = false;  // its onEnter or onExit is running
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    std::uint8_t realOpacity_ = 255;
    std::uint8_t displayedOpacity_ = 255;
    Color3B realColor_;
    Color3B displayedColor_;

    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;

    // Bookkeeping of the event dispatcher.
    int eventListenerCount_ = 0;
};

}  // namespace engine
