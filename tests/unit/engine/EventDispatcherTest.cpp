/*
 * Drives the event dispatcher with window-level touches and keys and compares the order in which
 * listeners hear them. A touch enters through the view's handle calls, passes the dispatcher and
 * reaches listener callbacks, most of which append a word to one shared journal. Each test builds
 * nodes with listeners, sends input, then takes the journal as a single string, so a wrong order,
 * a missing call and an extra call all fail the same comparison. Taking also empties the journal,
 * so an expectation covers just what happened since the one before it.
 */
#include "engine/event/EventDispatcher.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/base/Log.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/scene/Layer.h"

namespace {

using namespace engine;
using enginetest::EngineFixture;
using enginetest::Journal;

class EventDispatcherTest : public EngineFixture {
protected:
    // The base set-up comes first because it fills in the director and gives it a view. The scene
    // must already be running, since nodes that are not on stage receive no touches.
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene();
        dispatcher = director->getEventDispatcher();
    }

    // A listener that journals "<name>.<phase>" and claims per `claims`.
    EventListenerTouchOneByOne* listen(const std::string& name, bool claims = true, bool swallows = false) {
        // The callbacks outlive this call, so they keep their own copy of the name; only the
        // fixture is held by pointer.
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // The return value is the claim: with false the listener hears nothing more of this touch,
        // which is why declining listeners show a lone "began" even after a full tap.
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            j.add(name + ".began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { j.add(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { j.add(name + ".ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { j.add(name + ".cancelled"); };
        return l;
    }
    // Registers the listener for a new node under the parent. Among siblings of equal z the one
    // added later is drawn later and so hears a touch earlier. The parent keeps the node alive;
    // the returned pointer is borrowed.
    Node* nodeWith(EventListener* l, Node* parent, int z = 0) {
        Node* n = Node::create();
        parent->addChild(n, z);
        dispatcher->addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }
    // A tap in window pixels (768 x 1024 frame, design of the same size).
    void tap(float x = 100, float y = 100) {
        // Begin and end share the id and the place, so a claiming listener logs "began" and
        // "ended" but no "moved".
        view->handleTouchesBegin(1, x, y);
        view->handleTouchesEnd(1, x, y);
    }
    std::string take() {
        std::string s = j.joined();
        j.lines.clear();
        return s;
    }

    Scene* scene = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Journal j;
};

TEST_F(EventDispatcherTest, SceneGraphListenersGetTouchesFrontMostNodeFirst) {
    // Drawing order here is behindBack (-1), back, childOfBack (0), then front (2 against back's
    // 1). Touches run through that list backwards.
    Node* back = nodeWith(listen("back", false), scene, 1);
    Node* front = nodeWith(listen("front", false), scene, 2);
    Node* childOfBack = nodeWith(listen("childOfBack", false), back, 0);
    Node* behindBack = nodeWith(listen("behindBack", false), back, -1);
    tap();
    EXPECT_EQ(take(), "front.began childOfBack.began back.began behindBack.began");

    front->setLocalZOrder(0);  // now drawn before back's subtree
    tap();
    EXPECT_EQ(take(), "childOfBack.began back.began behindBack.began front.began");

    // Only behindBack has a global z above 0, so it jumps ahead of everything although its local z
    // still puts it behind its parent.
    behindBack->setGlobalZOrder(1.f);  // global z-order goes first
    tap();
    EXPECT_EQ(take(), "behindBack.began childOfBack.began back.began front.began");
    (void)childOfBack;
}

TEST_F(EventDispatcherTest, DeepTreesHandTouchesOutInTheReverseOfTheirDrawingOrder) {
    // Drawn: a1, a1x, a2, a, a3n, a3, a3p, a4, b1, b (children below z 0
    // before their parent, the others after it, at every depth).
    Node* a = nodeWith(listen("a", false), scene, 0);
    // The 5 given to a1x below counts only among the children of a1. The whole a1 subtree is still
    // drawn before a2, because a1 itself is at -2.
    Node* a1 = nodeWith(listen("a1", false), a, -2);
    nodeWith(listen("a1x", false), a1, 5);
    nodeWith(listen("a2", false), a, -1);
    Node* a3 = nodeWith(listen("a3", false), a, 0);
    nodeWith(listen("a3p", false), a3, 1);
    nodeWith(listen("a3n", false), a3, -1);
    nodeWith(listen("a4", false), a, 3);
    Node* b = nodeWith(listen("b", false), scene, 1);
    nodeWith(listen("b1", false), b, -1);
    view->handleTouchesBegin(1, 10, 10);
    EXPECT_EQ(take(), "b.began b1.began a4.began a3p.began a3.began a3n.began a.began a2.began a1x.began a1.began");
    view->handleTouchesEnd(1, 10, 10);

    a3->setVisible(false);  // its subtree goes with it
    b->setLocalZOrder(-1);  // now drawn before a's subtree
    // Global z lifts a1 alone: it now hears the touch first, while its child a1x keeps its old
    // place after a2.
    a1->setGlobalZOrder(2.f);
    view->handleTouchesBegin(1, 10, 10);
    EXPECT_EQ(take(), "a1.began a4.began a.began a2.began a1x.began b.began b1.began");
    view->handleTouchesEnd(1, 10, 10);

    // A node taken out of the tree while it keeps its listener gets nothing.
    a->retain();
    // Without cleanup the listener stays registered for the node, so the silence of this subtree
    // comes from being off stage. The extra reference keeps the node alive without its parent and
    // must be given back for the leak check.
    a->removeFromParentAndCleanup(false);
    view->handleTouchesBegin(1, 10, 10);
    EXPECT_EQ(take(), "b.began b1.began");
    view->handleTouchesEnd(1, 10, 10);
    a->release();
}

TEST_F(EventDispatcherTest, ASwallowingClaimStopsTheTouchAndOnlyClaimersFollowIt) {
    nodeWith(listen("under"), scene, 0);
    // Set to swallow but never claims: swallowing takes effect only together with a claim, as the
    // second touch shows.
    nodeWith(listen("declines", false, true), scene, 1);
    Node* dialog = nodeWith(listen("dialog", true, true), scene, 2);
    nodeWith(listen("overlay"), scene, 3);

    view->handleTouchesBegin(1, 10, 10);
    view->handleTouchesMove(1, 20, 20);
    view->handleTouchesEnd(1, 20, 20);
    // The overlay claims without swallowing, so the dialog still gets the touch. The dialog
    // swallows it, so the two nodes below never see "began" and are left out of the later phases
    // too.
    EXPECT_EQ(take(), "overlay.began dialog.began overlay.moved dialog.moved overlay.ended dialog.ended");

    // Removing the node also takes its listener out of the delivery, which opens the way down to
    // "declines" and "under".
    dialog->removeFromParent();
    view->handleTouchesBegin(2, 10, 10);
    view->handleTouchesCancel(2, 10, 10);
    EXPECT_EQ(take(), "overlay.began declines.began under.began overlay.cancelled under.cancelled")
        << "a swallowing listener that declines does not stop the touch";
}

TEST_F(EventDispatcherTest, FixedPrioritiesGoAroundTheSceneGraphAndCanChange) {
    nodeWith(listen("scene", false), scene);
    auto* early = listen("fixed-10", false);
    auto* late = listen("fixed+5", false);
    auto* later = listen("fixed+5b", false);
    dispatcher->addEventListenerWithFixedPriority(late, 5);
    dispatcher->addEventListenerWithFixedPriority(early, -10);
    dispatcher->addEventListenerWithFixedPriority(later, 5);
    // Negative priorities go before the scene graph and positive ones after it; the two listeners
    // at 5 keep their order of registration.
    tap();
    EXPECT_EQ(take(), "fixed-10.began scene.began fixed+5.began fixed+5b.began");

    dispatcher->setPriority(later, -20);
    // A fixed listener at 0 goes after the scene graph but before 5. The journal name stays
    // "fixed-10", whatever the priority has become.
    dispatcher->setPriority(early, 0);
    tap();
    EXPECT_EQ(take(), "fixed+5b.began scene.began fixed-10.began fixed+5.began");

    // A scene-graph listener keeps following its node.
    auto* board = listen("board", false);
    nodeWith(board, scene, 10);
    // If this took effect, "board" would come before the listener at -20. It stays second, placed
    // by its node's z of 10.
    dispatcher->setPriority(board, -200);
    tap();
    EXPECT_EQ(take(), "fixed+5b.began board.began scene.began fixed-10.began fixed+5.began");
}

TEST_F(EventDispatcherTest, HiddenPausedAndOffStageNodesGetNothing) {
    Node* hiddenParent = Node::create();
    scene->addChild(hiddenParent);
    nodeWith(listen("underHidden"), hiddenParent);
    hiddenParent->setVisible(false);
    Node* hidden = nodeWith(listen("hidden"), scene);
    hidden->setVisible(false);
    Node* paused = nodeWith(listen("paused"), scene);
    paused->pause();
    Node* offStage = Node::create();
    // No parent owns this node until it joins the scene further down, so the test holds a
    // reference and releases it at the end.
    offStage->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(listen("offStage"), offStage);
    auto* disabled = listen("disabled");
    nodeWith(disabled, scene);
    disabled->setEnabled(false);
    nodeWith(listen("plain"), scene);
    tap();
    EXPECT_EQ(take(), "plain.began plain.ended");

    hiddenParent->setVisible(true);
    hidden->setVisible(true);
    paused->resume();
    scene->addChild(offStage);
    disabled->setEnabled(true);
    view->handleTouchesBegin(1, 1, 1);
    // All these nodes have z 0, so the order is the reverse of joining the scene: offStage joined
    // last and leads, underHidden belongs to the first one added and comes last.
    EXPECT_EQ(take(), "offStage.began plain.began disabled.began paused.began hidden.began underHidden.began");
    view->handleTouchesEnd(1, 1, 1);
    offStage->release();
}

TEST_F(EventDispatcherTest, ListenersMayBeRemovedOrAddedWhileATouchIsDelivered) {
    // The top dialog closes itself (and frees its node) in its handler; the
    // listener after it is removed by it too; one added meanwhile waits.
    auto* closer = EventListenerTouchOneByOne::create();
    Node* dialog = Node::create();
    scene->addChild(dialog, 3);
    auto* victim = listen("victim");
    Node* victimNode = nodeWith(victim, scene, 2);
    // Runs in the middle of a delivery. The walk must survive losing the current listener and the
    // next one, still reach "bottom", and leave out the newcomer although its z of 1 lies ahead of
    // "bottom".
    closer->onTouchBegan = [&](Touch*, Event*) {
        j.add("closer.began");
        dialog->removeFromParent();  // last reference: node and listener go
        dispatcher->removeEventListener(victim);
        nodeWith(listen("newcomer"), scene, 1);
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(closer, dialog);
    nodeWith(listen("bottom"), scene, 0);
    AutoreleasePool::getInstance()->drain();  // the dialog now lives by its parent alone

    tap();
    EXPECT_EQ(take(), "closer.began bottom.began bottom.ended");
    tap();
    EXPECT_EQ(take(), "newcomer.began bottom.began newcomer.ended bottom.ended");

    // Removal by node.
    dispatcher->removeEventListenersForTarget(victimNode);
    // With true the removal covers the scene's whole subtree, which takes the newcomer and the
    // bottom listener; the count of 0 shows that none is left registered.
    dispatcher->removeEventListenersForTarget(scene, true);
    tap();
    EXPECT_EQ(take(), "");
    EXPECT_EQ(dispatcher->getListenerCount(), 0u);
}

TEST_F(EventDispatcherTest, TouchesCarryDesignLocationsThroughTheScreenModel) {
    // 1080 x 1920 pixels on a 1024 x 1365.33 design with no border.
    view->setFrameSize(1080, 1920);
    // NO_BORDER takes the larger scale: 1920 / 1365.33 = 1.40625 against 1080 / 1024 = 1.05. The
    // frame then shows 1080 / 1.40625 = 768 of the 1024 design units, so 128 are cut off on each
    // side.
    view->setDesignResolutionSize(1024.f, 1024.f * 4.f / 3.f, ResolutionPolicy::NO_BORDER);
    Vec2 began, moved, start, previous, inView;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        began = t->getLocation();
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        moved = t->getLocation();
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        inView = t->getLocationInView();
    };
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    view->handleTouchesBegin(7, 0, 0);
    view->handleTouchesMove(7, 540, 960);
    view->handleTouchesEnd(7, 540, 960);
    // The top left pixel maps to x 128, the first visible column, and to the full design height,
    // because design y grows upwards. The middle pixel gives 384 + 128 = 512 and half the height.
    EXPECT_TRUE(began.equals(Vec2(128, 1365.333f), 1e-3f)) << began.x << "," << began.y;
    EXPECT_TRUE(moved.equals(Vec2(512, 682.667f), 1e-3f)) << moved.x << "," << moved.y;
    EXPECT_EQ(start, began);
    EXPECT_EQ(previous, began);
    EXPECT_EQ(inView, Vec2(540, 960));
}

TEST_F(EventDispatcherTest, KeysReachEveryKeyboardListenerAndTheAndroidBackKeyIsBack) {
    EXPECT_EQ(EventKeyboard::fromAndroidKeyCode(4), EventKeyboard::KeyCode::KEY_BACK);
    // Both names are one value, so Home can compare with KEY_ESCAPE and still recognise the
    // Android back key.
    EXPECT_EQ(EventKeyboard::KeyCode::KEY_BACK, EventKeyboard::KeyCode::KEY_ESCAPE);
    EXPECT_EQ(EventKeyboard::fromAndroidKeyCode(29), EventKeyboard::KeyCode::KEY_A);
    EXPECT_EQ(EventKeyboard::fromAndroidKeyCode(9999), EventKeyboard::KeyCode::KEY_NONE);

    struct Home : Layer {
        Journal* j = nullptr;
        void onKeyReleased(EventKeyboard::KeyCode key, Event*) override {
            j->add(key == EventKeyboard::KeyCode::KEY_ESCAPE ? "home.back" : "home.other");
        }
    };
    // Built by hand for want of a create function: init, then autorelease, leaves the scene as the
    // owner once the pool drains.
    auto* home = new Home();
    home->init();
    home->autorelease();
    home->j = &j;
    scene->addChild(home);
    home->setKeypadEnabled(true);
    auto* fixed = EventListenerKeyboard::create();
    fixed->onKeyPressed = [this](EventKeyboard::KeyCode, Event*) { j.add("fixed.pressed"); };
    fixed->onKeyReleased = [this](EventKeyboard::KeyCode, Event*) { j.add("fixed.released"); };
    dispatcher->addEventListenerWithFixedPriority(fixed, 1);

    view->handleKeyPressed(EventKeyboard::fromAndroidKeyCode(4));
    view->handleKeyReleased(EventKeyboard::fromAndroidKeyCode(4));
    view->handleKeyReleased(EventKeyboard::KeyCode::KEY_ENTER);
    // Home overrides only the release handler, so the press shows up once. Its layer listener
    // comes before the fixed one at priority 1, and hearing a key does not keep it from the
    // others.
    EXPECT_EQ(take(), "fixed.pressed home.back fixed.released home.other fixed.released");

    home->setKeypadEnabled(false);
    view->handleKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(take(), "fixed.released");
}

TEST_F(EventDispatcherTest, MisuseIsRefusedWithAMessage) {
    // Must exist before the misuse below in order to catch its messages.
    LogCapture log;
    auto* l = listen("once");
    Node* n = nodeWith(l, scene);
    dispatcher->addEventListenerWithSceneGraphPriority(l, n);
    dispatcher->addEventListenerWithFixedPriority(l, 3);
    dispatcher->addEventListenerWithSceneGraphPriority(listen("nobody"), nullptr);
    EXPECT_TRUE(log.containsPart("registered already"));
    EXPECT_TRUE(log.containsPart("needs a listener and a node"));
    tap();
    // One "began" and one "ended" show that the refused registrations left the first one intact
    // and added no second delivery.
    EXPECT_EQ(take(), "once.began once.ended");
}

}  // namespace
