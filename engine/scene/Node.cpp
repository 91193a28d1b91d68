/*
 * Keeps a tree of nodes sorted for drawing and walks it to enter, exit, clean up and draw. Adding
 * goes through insertChild and removal through detachChild, which keep children_ and parent_ in
 * step. Geometry setters only mark the transform dirty; getNodeToParentTransform rebuilds the
 * local matrix when asked, and visit combines it with the parent's. running_ ties the rest
 * together: it decides whether an added child enters at once, whether new schedules and actions
 * start paused, and whether a change asks for a redraw. Walks that call handlers go by index and
 * hold the current child, because a handler may edit the list under them.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/NotificationCenter.h"
#include "engine/event/Scheduler.h"
#include "engine/event/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"

namespace engine {

// The service pointers are taken from the director once and then used without a null check, in the
// destructor too. The director must therefore have them before the first node is built and keep
// them until the last one is gone.
Node::Node()
    : scheduler_(Director::getInstance()->getScheduler()),
      actionManager_(Director::getInstance()->getActionManager()),
      eventDispatcher_(Director::getInstance()->getEventDispatcher()) {}

Node::~Node() {
    // The children lose their parent quietly: no onExit, no cleanup (a node
    // being destroyed is not on stage).
    for (Node* child : children_) child->parent_ = nullptr;
    // Comes after the loop because dropping the references may destroy children the loop still has
    // to touch. A child held elsewhere survives with a null parent_ instead of a dangling one.
    children_.clear();
    actionManager_->removeAllActionsFromTarget(this);
    scheduler_->unscheduleAllForTarget(this);
    // The count is maintained by the event dispatcher, a friend class; a node without listeners
    // skips the call.
    if (eventListenerCount_ > 0) eventDispatcher_->removeEventListenersForTarget(this);
    NotificationCenter::getInstance()->removeAllObservers(this);
}

Node* Node::create() {
    auto* node = new Node();
    if (!node->init()) {
        // Deleted directly because autorelease() has not been called yet, so no pool owes this
        // node a release.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool Node::init() { return true; }

// --- children -----------------------------------------------------------

void Node::addChild(Node* child) {
    if (!child) {
        log("Node::addChild: the child is null");
        return;
    }
    // Passes on the z-order and tag the child already has. These calls are virtual and end in the
    // three-argument overload, so a subclass that overrides that one sees the shorter forms too.
    // The null check has to come first, since the child's fields are read here.
    addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("Node::addChild: the child is null");
        return;
    }
    addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        log("Node::addChild: the child is null");
        return;
    }
    if (child->parent_) {
        log("Node::addChild: the node already has a parent; remove it from its parent first");
        return;
    }
    // Walks from this node up to the root; meeting the child on the way means the add would close
    // a loop, and upward walks such as getScene would never end. If A is a root with child B,
    // B->addChild(A) passes the parent check, as A has none, and is caught here on the second
    // step.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            log("Node::addChild: a node cannot be added to itself or to one of its descendants");
            return;
        }
    }
    if (child->running_) {
        log("Node::addChild: the node is on stage already (a running scene cannot become a child)");
        return;
    }
    // The child is changed only from here on, after the last check, so a refused add leaves its
    // tag and z-order as they were.
    child->tag_ = tag;
    insertChild(child, localZOrder);
    child->parent_ = this;
    // Forces the child's world transform to be rebuilt at its next visit: what it cached, if
    // anything, was relative to another parent, and this node may not have moved itself.
    child->markTransformDirty();
    // 255 is the neutral factor, as own × 255 / 255 gives back own. White plays the same part for
    // the colour below.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
    // Entering comes last, so onEnter finds the child with its parent, place, tag and displayed
    // colours set. The redraw is asked for through this node, because the child's own requests
    // above did nothing while it was not running.
    if (running_) {
        enterChild(child);
        setNeedsRedraw();
    }
}

void Node::insertChild(Node* child, int localZOrder) {
    child->localZOrder_ = localZOrder;
    // After every sibling of an equal or lower z-order: equal z-orders keep
    // the order of adding.
    const auto& raw = children_.raw();
    // A binary search, which works only because children_ is kept sorted. With z-orders -1, 0, 0,
    // 5 a new 0 lands at index 3, between the second 0 and the 5.
    auto it = std::upper_bound(raw.begin(), raw.end(), localZOrder,
                               [](int z, const Node* n) { return z < n->localZOrder_; });
    children_.insert(static_cast<std::size_t>(it - raw.begin()), child);
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only; deeper descendants are not searched.
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    // In a subtree that does not hang from a scene, the root is a plain node and the cast gives
    // null.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    // Goes through the parent's virtual removeChild, so a parent that overrides it also notices
    // children that remove themselves. Without a parent nothing happens.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    if (child->parent_ != this) {
        log("Node::removeChild: the node is not a child of this node");
        return;
    }
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Bounded by the count at the start, so that children added by an onExit
    // handler stay instead of looping for ever.
    // An onExit handler may drop this node's last holder; a node already
    // being destroyed (a subclass destructor clearing up) is not held again.
    const bool hold = getReferenceCount() > 0;
    if (hold) retain();
    // Index 0 is read afresh each round because detachChild has erased the previous first child.
    // The empty test covers handlers that removed siblings themselves, which makes the starting
    // count too high.
    for (std::size_t n = children_.size(); n > 0 && !children_.empty(); --n) detachChild(children_[0], cleanup);
    if (hold) release();
}

void Node::detachChild(Node* child, bool cleanup) {
    // Both stay alive until the end: onExit and cleanup run outside code.
    const bool hold = getReferenceCount() > 0;
    if (hold) retain();
    child->retain();
    // Tested before exitChild, which leads to the child's running_ being cleared.
    if (child->running_) setNeedsRedraw();
    // Exit and cleanup run while parent_ is still set, so their handlers can still reach the
    // parent and the scene.
    exitChild(child);
    if (cleanup) child->cleanup();
    // onExit or cleanup may have moved the child already.
    if (child->parent_ == this) {
        child->parent_ = nullptr;
        // Takes this node's share out of the child's displayed value. A child of opacity 200 under
        // a displayed 128 shows 200 × 128 / 255 = 100, and goes back to 200 here.
        if (cascadeOpacity_) child->updateDisplayedOpacity(255);
        if (cascadeColor_) child->updateDisplayedColor(Color3B::WHITE);
        children_.eraseObject(child);
    }
    child->release();
    if (hold) release();
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) {
        log("Node::reorderChild: the node is not a child of this node");
        return;
    }
    // eraseObject drops the list's reference, which may be the only one; this hold keeps the child
    // alive until insertChild has stored it again. The child stays on stage throughout, with no
    // onExit or onEnter.
    child->retain();
    children_.eraseObject(child);
    insertChild(child, localZOrder);
    child->release();
    setNeedsRedraw();
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // Writing the field directly would leave the parent's list out of order, and both
        // insertChild's search and the split in visitChildren rely on that order. Setting the same
        // value again still moves the node behind its equals.
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

// --- geometry -----------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    // An unchanged value returns early and so costs neither a new matrix nor a redraw; the other
    // geometry setters do the same.
    if (position == position_) return;
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchorPoint_) return;
    anchorPoint_ = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition_) return;
    ignoreAnchorPointForPosition_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    // The transform depends on the size through the anchor: with an anchor x of 0.5, going from
    // width 100 to 200 moves the pivot from 50 to 100.
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    // Uses the virtual per-axis setters, so a subclass that overrides them sees uniform scaling as
    // well.
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) {
    if (scaleX == scaleX_) return;
    scaleX_ = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    if (scaleY == scaleY_) return;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    markTransformDirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        const Vec2 anchor = getAnchorPointInPoints();
        float x = position_.x, y = position_.y;
        // Shifts the pivot so that the corner lands on the position while unscaled and unrotated.
        // With position 10 and an anchor at 50 points, x becomes 60 and tx is 60 - 50 = 10. At
        // scale 2, tx is 60 - 100 = -40, and the pivot stays at 60.
        if (ignoreAnchorPointForPosition_) {
            x += anchor.x;
            y += anchor.y;
        }
        // parent = translate(x, y) · rotate · scale · translate(-anchor); the
        // rotation is clockwise on screen, i.e. negative in the y-up space.
        float cosR = 1.f, sinR = 0.f;
        if (rotation_ != 0.f) {
            // For 90 degrees this gives cos 0 and sin -1, so a point on the node's right-hand x
            // axis ends up below the pivot, which is a clockwise turn.
            const double radians = -static_cast<double>(rotation_) * M_PI / 180.0;
            cosR = static_cast<float>(std::cos(radians));
            sinR = static_cast<float>(std::sin(radians));
        }
        AffineTransform& t = transform_;
        t.a = cosR * scaleX_;
        t.b = sinR * scaleX_;
        t.c = -sinR * scaleY_;
        t.d = cosR * scaleY_;
        // Solved so that the anchor maps exactly onto (x, y): a × anchor.x + c × anchor.y + tx =
        // x, and likewise for y.
        t.tx = x - (t.a * anchor.x + t.c * anchor.y);
        t.ty = y - (t.b * anchor.x + t.d * anchor.y);
        // transformUpdated_ is left set on purpose of the next visit: reading the transform
        // between frames must not hide the change from processParentFlags.
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Applies the node's own transform first, then each ancestor's up to the root. It is built
    // from the local transforms, so it is right between frames too, when modelView_ may still hold
    // the last visit's result.
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Moves the origin from the bottom-left corner to the anchor: in a 100 × 50 node anchored at
    // (0.5, 0.5), the centre is (50, 25) in node space and (0, 0) here.
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

bool Node::hitTest(const Vec2& worldPoint) const {
    // Testing in node space takes rotation and scale into account without extra work. Visibility
    // is not considered; callers that care need isVisibleInTree.
    return Rect(Vec2::ZERO, contentSize_).containsPoint(convertToNodeSpace(worldPoint));
}

Rect Node::getBoundingBox() const { return getNodeToParentTransform().apply(Rect(Vec2::ZERO, contentSize_)); }

// --- visibility, opacity, colour ----------------------------------------

void Node::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    setNeedsRedraw();
}

void Node::setNeedsRedraw() const {
    // Changes made off stage ask for nothing; addChild makes the request when the node joins a
    // running parent.
    if (running_) Director::getInstance()->setNeedsRedraw();
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::setOpacity(std::uint8_t opacity) {
    realOpacity_ = opacity;
    // The parent's share is looked up again because only the combined result is stored, never the
    // factor that went into it.
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::WHITE);
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The product is computed as int, at most 255 × 255 = 65025, so it cannot overflow, and the
    // quotient fits a byte. Fractions are cut off: 128 under 128 gives 64.
    const auto displayed = static_cast<std::uint8_t>(realOpacity_ * parentOpacity / 255);
    if (displayed != displayedOpacity_) {
        displayedOpacity_ = displayed;
        setNeedsRedraw();
    }
    if (!cascadeOpacity_) return;
    // The children are told even if this node's own value came out unchanged. Indexing with a
    // fresh size each round stays valid if an override edits the list.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->updateDisplayedOpacity(displayedOpacity_);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    const Color3B displayed{static_cast<std::uint8_t>(realColor_.r * parentColor.r / 255),
                            static_cast<std::uint8_t>(realColor_.g * parentColor.g / 255),
                            static_cast<std::uint8_t>(realColor_.b * parentColor.b / 255)};
    if (displayed.r != displayedColor_.r || displayed.g != displayedColor_.g || displayed.b != displayedColor_.b) {
        displayedColor_ = displayed;
        setNeedsRedraw();
    }
    if (!cascadeColor_) return;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == cascadeOpacity_) return;
    cascadeOpacity_ = enabled;
    // Switching off sends the neutral 255, which frees the children from this node's opacity; the
    // node's own displayed value does not change.
    const std::uint8_t passed = enabled ? displayedOpacity_ : 255;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->updateDisplayedOpacity(passed);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == cascadeColor_) return;
    cascadeColor_ = enabled;
    const Color3B passed = enabled ? displayedColor_ : Color3B::WHITE;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->updateDisplayedColor(passed);
}

// --- lifecycle ----------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so a child added to this node by one of their handlers enters
    // through addChild, and what they schedule on this node does not start paused.
    running_ = true;
    resume();
    for (std::size_t i = 0; i < children_.size();) {
        Node* child = children_[i];
        // Held because indexAfter reads the child after its handler, which may have removed it and
        // dropped the last other reference.
        child->retain();
        enterChild(child);  // nothing for a child added meanwhile: it entered already
        i = indexAfter(child, i);
        child->release();
    }
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added by one of their handlers does not enter a
    // node that is leaving the stage.
    running_ = false;
    for (std::size_t i = 0; i < children_.size();) {
        Node* child = children_[i];
        child->retain();
        exitChild(child);
        i = indexAfter(child, i);
        child->release();
    }
}

// An override runs its own code before or after the base; what that code
// does to the tree may lead back to the same node while its onEnter or onExit
// is still running. The flag keeps it from being entered or exited twice.
void Node::enterChild(Node* child) {
    // inTransition_ covers the part of an override that runs before the base has set running_;
    // running_ covers the time after the handler.
    if (child->running_ || child->inTransition_) return;
    child->inTransition_ = true;
    child->onEnter();
    child->inTransition_ = false;
}

void Node::exitChild(Node* child) {
    if (!child->running_ || child->inTransition_) return;
    child->inTransition_ = true;
    child->onExit();
    child->inTransition_ = false;
}

std::size_t Node::indexAfter(Node* child, std::size_t index) const {
    // Where a walk over the children goes on after `child`, which sat at
    // `index` before its callback: the callback may have removed it (the next
    // child now sits at `index`), moved it, or changed the siblings.
    if (index < children_.size() && children_[index] == child) return index + 1;
    if (child->parent_ != this) return index;
    return static_cast<std::size_t>(children_.getIndex(child)) + 1;
}

void Node::cleanup() {
    // Reaches the whole subtree whether or not it is running. Event listeners are not touched
    // here; the destructor removes them.
    stopAllActions();
    scheduler_->unscheduleAllForTarget(this);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

// --- drawing ------------------------------------------------------------

void Node::draw(Renderer*, const AffineTransform&, std::uint32_t) {}

std::uint32_t Node::processParentFlags(const AffineTransform& parentTransform, std::uint32_t parentFlags) {
    std::uint32_t flags = parentFlags;
    // transformUpdated_ catches a change whose matrix a getter has already rebuilt, and the
    // parent's flag catches a move further up. The returned flag makes the whole visited subtree
    // recompute, while unmoved branches keep their cached modelView_.
    if (transformUpdated_ || transformDirty_ || (parentFlags & FLAGS_TRANSFORM_DIRTY)) {
        modelView_ = getNodeToParentTransform().concat(parentTransform);
        transformUpdated_ = false;
        flags |= FLAGS_TRANSFORM_DIRTY;
    }
    return flags;
}

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) {
    if (!visible_) return;
    // Must precede visitChildren, since draw and the children's visits read modelView_.
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    visitChildren(renderer, flags);
}

void Node::visitChildren(Renderer* renderer, std::uint32_t flags) {
    if (children_.empty()) {  // most nodes: tiles, labels, pictures
        draw(renderer, modelView_, flags);
        return;
    }
    // Children are kept sorted, so drawing needs no sort. Hidden children are
    // skipped with their subtrees without a call.
    std::size_t i = 0;
    while (i < children_.size() && children_[i]->localZOrder_ < 0) i = visitChild(i, renderer, flags);
    // The index carries over between the two loops: with z-orders -2, -1, 0, 3 the first draws two
    // children, then this node draws, then the second loop draws the other two.
    draw(renderer, modelView_, flags);
    while (i < children_.size()) i = visitChild(i, renderer, flags);
}

std::size_t Node::visitChild(std::size_t index, Renderer* renderer, std::uint32_t flags) {
    Node* child = children_[index];
    if (!child->visible_) return index + 1;
    // Held while it is visited, so a draw that edits the tree cannot free it.
    child->retain();
    child->visit(renderer, modelView_, flags);
    // An unchanged list is recognised here without calling indexAfter; the result is needed before
    // release(), which may free the child.
    const std::size_t next =
        index < children_.size() && children_[index] == child ? index + 1 : indexAfter(child, index);
    child->release();
    return next;
}

// --- scheduling ---------------------------------------------------------

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

// The last argument is the paused state: what is scheduled off stage waits until onEnter calls
// resume(). The other scheduling calls and runAction pass it in the same way.
void Node::scheduleUpdateWithPriority(int priority) { scheduler_->scheduleUpdate(this, priority, !running_); }

void Node::unscheduleUpdate() { scheduler_->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    schedule(callback, 0.f, REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    scheduler_->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    // A repeat of 0 means no call after the first, so the interval of 0 plays no part and only the
    // delay counts.
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler_->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler_->isScheduled(key, this); }

void Node::scheduleSelector(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay) {
    // The header's templates cast the selector from the subclass's member type to one of Ref, so
    // it has to belong to a class this object really is.
    scheduler_->schedule(selector, this, interval, repeat, delay, !running_);
}

void Node::unscheduleSelector(SEL_SCHEDULE selector) { scheduler_->unschedule(selector, this); }

bool Node::isSelectorScheduled(SEL_SCHEDULE selector) const { return scheduler_->isScheduled(selector, this); }

void Node::unscheduleAllCallbacks() { scheduler_->unscheduleAllTimersForTarget(this); }

void Node::pause() {
    // Children are left alone; on leaving the stage they are paused because onExit walks them and
    // each pauses itself.
    scheduler_->pauseTarget(this);
    actionManager_->pauseTarget(this);
    eventDispatcher_->pauseEventListenersForTarget(this);
}

void Node::resume() {
    // onEnter calls this unconditionally, so a pause() made before the node enters the stage does
    // not last beyond that.
    scheduler_->resumeTarget(this);
    actionManager_->resumeTarget(this);
    eventDispatcher_->resumeEventListenersForTarget(this);
}

// --- actions ------------------------------------------------------------

Action* Node::runAction(Action* action) {
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actionManager_->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { actionManager_->removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager_->removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { actionManager_->removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager_->getActionByTag(tag, this); }

std::size_t Node::getNumberOfRunningActions() const {
    return actionManager_->getNumberOfRunningActionsInTarget(this);
}

}  // namespace engine
