/*
 * Exercises the scene graph's base node through a running engine: child order, refused edits,
 * transforms, cascading opacity and colour, lifecycle, cleanup and ownership. Probe nodes append a
 * line to a shared Journal when they enter, exit or draw, and the tests compare the joined journal
 * with the expected order. Some tests build loose trees and call them directly, while others put
 * nodes under a running scene and step it with frames(). Nodes start out owned by the autorelease
 * pool, so a test that drains the pool or steps frames must give a parent or a retain() to any
 * node it reads later.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "EngineFixture.h"
#include "engine/action/ActionManager.h"
#include "engine/action/MoveBy.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/NotificationCenter.h"
#include "engine/event/Scheduler.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"

namespace {

using namespace engine;
using enginetest::EngineFixture;
using enginetest::Journal;

// A node that writes its lifecycle and drawing into a journal and can run a
// hook from any of them.
class Probe : public Node {
public:
    // The pool owns the new probe until a parent takes it. The journal is a plain pointer, so it
    // must outlive the probe, whose exit still writes to it.
    static Probe* make(const std::string& name, Journal* journal) {
        auto* p = new Probe();
        p->setName(name);
        p->journal_ = journal;
        p->autorelease();
        return p;
    }
    // Logs before the base call, which enters the children, so a parent's line comes before those
    // of its children. The hook runs after the base call, when the children present have entered.
    void onEnter() override {
        journal_->add(getName() + ".enter");
        Node::onEnter();
        if (onEnterHook) onEnterHook();
    }
    // The hook runs before the base call, so it can edit the tree while this node's children have
    // not exited yet.
    void onExit() override {
        journal_->add(getName() + ".exit");
        if (onExitHook) onExitHook();
        Node::onExit();
    }
    // Adds the bare name with no suffix, which keeps drawing apart from enter and exit lines in
    // the same journal.
    void draw(Renderer*, const AffineTransform&, std::uint32_t) override {
        journal_->add(getName());
        if (onDrawHook) onDrawHook();
    }
    std::function<void()> onEnterHook, onExitHook, onDrawHook;

private:
    Journal* journal_ = nullptr;
};

class NodeTest : public EngineFixture {
protected:
    Journal j;  // outlives the scene, which exits in TearDown
};

// Reads the children in stored order without sorting, so the result shows the order the node
// itself keeps.
std::string childNames(const Node* parent) {
    std::string out;
    // The separator goes in front of every name but the first: "b", then "b d".
    for (const Node* c : parent->getChildren()) out += (out.empty() ? "" : " ") + c->getName();
    return out;
}

TEST_F(NodeTest, ChildrenAreOrderedByZOrderThenByOrderOfAdding) {
    Node* parent = Probe::make("parent", &j);
    parent->addChild(Probe::make("a", &j), 5);
    parent->addChild(Probe::make("b", &j), -1);
    parent->addChild(Probe::make("c", &j), 5);
    // The third argument is the tag that getChildByTag(42) looks up below.
    parent->addChild(Probe::make("d", &j), 0, 42);
    parent->addChild(Probe::make("e", &j), 5);
    // Sorted by z-order: b at -1, d at 0, then a, c and e, which share 5 and keep the order they
    // were added in.
    EXPECT_EQ(childNames(parent), "b d a c e");
    EXPECT_EQ(parent->getChildByTag(42)->getName(), "d");

    // A reordered child goes last among its new equals.
    parent->reorderChild(parent->getChildByName("a"), 5);
    EXPECT_EQ(childNames(parent), "b d c e a");
    // Changing the z-order through the child also sorts the parent's list, and b lands behind a,
    // the last of those at 5.
    parent->getChildByName("b")->setLocalZOrder(5);
    EXPECT_EQ(childNames(parent), "d c e a b");

    // Drawing: negative z-orders before the parent, the rest after it.
    parent->getChildByName("d")->setLocalZOrder(-3);
    NullRenderer renderer;
    // The parent was never entered, so the journal holds nothing but the names written by draw().
    parent->visit(&renderer, AffineTransform::IDENTITY, 0);
    EXPECT_EQ(j.joined(), "d parent c e a b");
}

TEST_F(NodeTest, MisuseIsRefusedWithAMessageAndLeavesTheTreeIntact) {
    Node* root = Probe::make("root", &j);
    Node* a = Probe::make("a", &j);
    Node* b = Probe::make("b", &j);
    root->addChild(a);
    a->addChild(b);

    // Capture has to start before the refused calls, or their messages would be missed.
    LogCapture log;
    Node* other = Node::create();
    other->addChild(b);  // b has a parent already
    // root has no parent, so the check that refused the line above cannot be what stops this one.
    b->addChild(root);   // an ancestor under its descendant
    a->addChild(a);      // itself
    a->addChild(nullptr);
    other->removeChild(a);  // not its child
    EXPECT_TRUE(log.containsPart("already has a parent"));
    EXPECT_TRUE(log.containsPart("itself or to one of its descendants"));
    EXPECT_TRUE(log.containsPart("the child is null"));
    EXPECT_TRUE(log.containsPart("not a child of this node"));
    // From here on the links are checked from both ends: parent pointers and child counts must be
    // as they were before the refused calls.
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(a->getParent(), root);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(a->getChildrenCount(), 1u);
}

TEST_F(NodeTest, TransformPlacesTheAnchorAtThePositionAndRotatesClockwise) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 300);
    // The anchor lies at (50, 25) inside the content, so the bottom-left corner is 200 - 50 = 150
    // and 300 - 25 = 275.
    EXPECT_TRUE(n->getBoundingBox().equals(Rect(150, 275, 100, 50)));

    n->setScale(2.f, 0.5f);
    // Scaling keeps the anchor in place: the size becomes 200 by 25, and the corner 200 - 100 =
    // 100 and 300 - 12.5 = 287.5.
    EXPECT_TRUE(n->getBoundingBox().equals(Rect(100, 287.5f, 200, 25)));

    // 90 degrees clockwise on screen: the content's right edge points down.
    n->setScale(1.f);
    n->setRotation(90.f);
    // The point lies 50 to the right of the anchor. With y pointing up, a clockwise quarter turn
    // makes that 50 below it, at (200, 250).
    const Vec2 rightMiddle = n->getNodeToParentTransform().apply(Vec2(100, 25));
    // The tolerance allows for sine and cosine of 90 degrees not being exact in floating point.
    EXPECT_TRUE(rightMiddle.equals(Vec2(200, 250), 1e-3f)) << rightMiddle.x << "," << rightMiddle.y;
    // Width and height change places around the centre (200, 300): 200 - 25 = 175 and 300 - 50 =
    // 250.
    EXPECT_TRUE(n->getBoundingBox().equals(Rect(175, 250, 50, 100), 1e-3f));

    // Ignoring the anchor for position: the position is the bottom-left corner.
    Node* m = Node::create();
    m->setContentSize(Size(100, 50));
    m->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Without this flag the box below would start at 10 - 50 = -40 and 20 - 25 = -5.
    m->setIgnoreAnchorPointForPosition(true);
    m->setPosition(10, 20);
    EXPECT_TRUE(m->getBoundingBox().equals(Rect(10, 20, 100, 50)));
}

TEST_F(NodeTest, ConversionsBetweenNodeAndWorldSpaceGoThroughEveryAncestor) {
    Node* outer = Node::create();
    outer->setPosition(100, 100);
    outer->setScale(2.f);
    Node* inner = Node::create();
    inner->setContentSize(Size(40, 40));
    inner->setAnchorPoint(Vec2(0.5f, 0.5f));
    inner->setPosition(10, 0);
    inner->setRotation(180.f);
    outer->addChild(inner);

    // inner (0, 0) is its bottom-left; rotated half a turn about its centre (10, 0) in outer.
    const Vec2 world = inner->convertToWorldSpace(Vec2(0, 0));
    // The corner is (-20, -20) from the anchor, (20, 20) after the half turn and (30, 20) once the
    // position (10, 0) is added. The outer node then doubles that and shifts it by 100, giving
    // (160, 140).
    EXPECT_TRUE(world.equals(Vec2(100 + 2 * 30, 100 + 2 * 20), 1e-3f)) << world.x << "," << world.y;
    const Vec2 back = inner->convertToNodeSpace(world);
    EXPECT_TRUE(back.equals(Vec2(0, 0), 1e-3f));
    // The AR variant measures from the anchor, which sits at 100 + 2 * 10 = 120 and 100 in the
    // world.
    EXPECT_TRUE(inner->convertToNodeSpaceAR(Vec2(120, 100)).equals(Vec2(0, 0), 1e-3f));
    EXPECT_TRUE(inner->hitTest(Vec2(120, 100)));
    // 50 world units from the centre are 25 in inner's own space, beyond its half width of 20.
    EXPECT_FALSE(inner->hitTest(Vec2(170, 100)));
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyFromParentsThatCascade) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    child->setOpacity(128);
    grandchild->setOpacity(255);

    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);  // parent does not cascade
    parent->setCascadeOpacityEnabled(true);
    // The child's own value is scaled by what its parent displays: 128 * 128 / 255 = 64.25, shown
    // as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // child does not cascade
    child->setCascadeOpacityEnabled(true);
    // Switching cascading on updates the nodes below at once. The factor is the child's displayed
    // 64 and not its own 128.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    parent->setOpacity(0);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);
    // The cascade changes the displayed value alone, so a node's own opacity is not lost while its
    // parent is fully transparent.
    EXPECT_EQ(grandchild->getOpacity(), 255);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    child->setColor(Color3B(128, 255, 255));
    // Channels multiply separately: 255 * 128 / 255 = 128, 0 * 255 / 255 = 0 and 128 * 255 / 255 =
    // 128.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 0, 128));
    // Opacity and colour have separate switches. The child cascades its opacity but not its
    // colour, so the grandchild stays white.
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE);

    // Leaving a cascading parent brings the node back to its own values.
    child->removeFromParent();
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 255, 255));
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtreeAndAddingToARunningParentEnters) {
    Scene* scene = Scene::create();
    Probe* a = Probe::make("a", &j);
    Probe* b = Probe::make("b", &j);
    a->addChild(b);
    scene->addChild(a);
    // The scene is not running yet, so joining it does not enter the node.
    EXPECT_FALSE(a->isRunning());
    director->runWithScene(scene);
    EXPECT_TRUE(j.lines.empty()) << "the scene enters at the next frame";
    frames(1);
    EXPECT_EQ(j.joined(), "a.enter b.enter");
    EXPECT_TRUE(b->isRunning());

    j.lines.clear();
    Probe* c = Probe::make("c", &j);
    b->addChild(c);
    // b is running already, so just the new child enters, within addChild itself and without
    // waiting for a frame.
    EXPECT_EQ(j.joined(), "c.enter");

    j.lines.clear();
    a->removeFromParent();
    // Exits read from the top down because Probe logs its own exit before the base call passes it
    // on to the children.
    EXPECT_EQ(j.joined(), "a.exit b.exit c.exit");
    // c can still be read: nothing has drained the pool since it was made, so its autorelease
    // reference is still there.
    EXPECT_FALSE(c->isRunning());
}

TEST_F(NodeTest, RemovingWithCleanupStopsActionsForGoodWithoutCleanupOnlyPausesThem) {
    Scene* scene = runScene();
    Node* kept = Node::create();
    Node* dropped = Node::create();
    scene->addChild(kept);
    scene->addChild(dropped);
    int ticks = 0;
    for (Node* n : {kept, dropped}) {
        // Ten seconds is far longer than the frames stepped here, so the action cannot finish by
        // itself and confuse the counts.
        n->runAction(MoveBy::create(10.0, Vec2(100, 0)));
        n->schedule([&ticks](float) { ++ticks; }, "tick");
    }
    frames(1);
    EXPECT_EQ(ticks, 2);

    // Both nodes are retained before removal, since the test goes on reading them after their
    // parent lets go.
    kept->retain();
    // Passing false keeps actions and schedules attached but paused, while the plain
    // removeFromParent() used for the other node discards them.
    kept->removeFromParentAndCleanup(false);
    dropped->retain();
    dropped->removeFromParent();
    const float keptX = kept->getPositionX();
    frames(3);
    EXPECT_EQ(ticks, 2) << "nodes off stage are paused";
    EXPECT_EQ(kept->getPositionX(), keptX);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(dropped->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(dropped->isScheduled("tick"));

    scene->addChild(kept);
    scene->addChild(dropped);
    frames(1);
    // One tick more than before: kept's schedule ran once, and dropped has none left to resume.
    EXPECT_EQ(ticks, 3) << "only the node removed without cleanup resumes";
    EXPECT_GT(kept->getPositionX(), keptX);
    kept->release();
    dropped->release();
}

TEST_F(NodeTest, TreeEditsFromInsideTraversalsAreSafe) {
    Scene* scene = runScene();
    Probe* a = Probe::make("a", &j);
    Probe* b = Probe::make("b", &j);
    Probe* c = Probe::make("c", &j);
    scene->addChild(a);
    scene->addChild(b);
    scene->addChild(c);

    // While drawing, a removes itself and b; c is still drawn.
    a->onDrawHook = [&] {
        // b goes before its turn to be drawn, so the journal shows its exit but no drawing line
        // for it.
        b->removeFromParent();
        a->removeFromParent();
    };
    NullRenderer renderer;
    director->setRenderer(&renderer);
    j.lines.clear();
    frames(1);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(j.joined(), "a b.exit a.exit c");

    // An exiting child that removes its sibling, and an entering one that adds one.
    Probe* d = Probe::make("d", &j);
    Probe* e = Probe::make("e", &j);
    scene->addChild(d);
    scene->addChild(e);
    // The hook takes e out of the list while removeAllChildren() is still working through it. Each
    // child must leave once, and none may remain.
    d->onExitHook = [&] { e->removeFromParent(); };
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    Probe* f = Probe::make("f", &j);
    Node* holder = Node::create();
    holder->addChild(f);
    // g joins while holder is still entering its children. It may be entered by addChild or by the
    // running traversal, but not by both.
    f->onEnterHook = [&] { holder->addChild(Probe::make("g", &j)); };
    j.lines.clear();
    scene->addChild(holder);
    EXPECT_EQ(j.joined(), "f.enter g.enter") << "the child added during enter enters once";

    // A child whose exit drops the last holder of the node clearing it.
    Node* box = Node::create();
    Probe* k = Probe::make("k", &j);
    Probe* l = Probe::make("l", &j);
    box->addChild(k);
    box->addChild(l);
    scene->addChild(box);
    AutoreleasePool::getInstance()->drain();  // box now lives by the scene alone
    k->onExitHook = [&] { box->removeFromParentAndCleanup(false); };
    j.lines.clear();
    // Clearing box makes k exit, and k's hook drops the scene's reference in the middle of the
    // call. The node has to stay valid until l has exited too. The local pointer must not be used
    // afterwards.
    box->removeAllChildren();
    EXPECT_EQ(j.joined(), "k.exit l.exit");
}

TEST_F(NodeTest, ANodeFreedByTheTreeTakesItsActionsSchedulesListenersAndObservationsAlong) {
    Scene* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1.0, Vec2(1, 1)));
    n->schedule([](float) {}, 1.f, "later");
    n->scheduleUpdate();
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, n);
    NotificationCenter::getInstance()->addObserver(n, "ping", [](Ref*) {});
    // Counted once n has registered, so the checks below expect a drop of exactly one each and do
    // not depend on what else is registered.
    const std::size_t listeners = director->getEventDispatcher()->getListenerCount();
    const std::size_t observers = NotificationCenter::getInstance()->getObserverCount();

    // Removes the pool's reference. Without this the removal below would not free the node, and
    // the checks would fail.
    AutoreleasePool::getInstance()->drain();
    // No cleanup is requested, so it is the node's destruction that has to unregister everything.
    n->removeFromParentAndCleanup(false);  // the last reference: the node is freed
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(director->getEventDispatcher()->getListenerCount(), listeners - 1);
    EXPECT_EQ(NotificationCenter::getInstance()->getObserverCount(), observers - 1);
    NotificationCenter::getInstance()->postNotification("ping");  // would call a dead node
    // If the scheduler still held the node, its per-frame update would be called here.
    frames(2);
}

TEST_F(NodeTest, AutoreleasedNodesLiveUntilTheDrainUnlessSomeoneHoldsThem) {
    const long before = Ref::liveCount();
    Node::create();  // nobody takes it
    Node* parent = Node::create();
    parent->addChild(Node::create());
    // Stands in for an outside owner. Otherwise the drain would free the parent, and its child
    // with it.
    parent->retain();
    // Three objects are new: the orphan, the parent and the child.
    EXPECT_EQ(Ref::liveCount(), before + 3);
    AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(Ref::liveCount(), before + 2) << "the orphan goes, the parent and its child stay";
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    // With the pool's reference gone, the parent's is the only one left, which is why releasing
    // the parent below frees the child as well.
    EXPECT_EQ(parent->getChildren()[0]->getReferenceCount(), 1u);
    parent->release();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(NodeTest, LayersCoverTheWindowAndColourLayersDrawTheirDisplayedColour) {
    Scene* scene = runScene();
    EXPECT_EQ(scene->getContentSize(), Size(768, 1024));
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(768, 1024));
    layer->setPosition(5, 5);
    EXPECT_TRUE(layer->getBoundingBox().equals(Rect(5, 5, 768, 1024)));

    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 127));
    // The alpha of the creation colour becomes the node's opacity.
    EXPECT_EQ(dim->getOpacity(), 127);
    LayerColor* clear = LayerColor::create(Color4B(0, 0, 0, 0), 430, 660);
    EXPECT_EQ(clear->getContentSize(), Size(430, 660));
    LayerColor* hidden = LayerColor::create(Color4B(255, 0, 0, 255));
    hidden->setVisible(false);
    scene->addChild(layer);
    layer->addChild(dim);
    layer->addChild(clear);
    layer->addChild(hidden);

    NullRenderer renderer;
    director->setRenderer(&renderer);
    frames(1);
    // dim is the one rectangle: its alpha of 127 is drawn, and the plain layer has no colour to
    // fill with.
    EXPECT_EQ(renderer.getLastFrame().solidRects, 1u) << "transparent and invisible layers draw nothing";
}

}  // namespace
