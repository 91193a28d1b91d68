/*
 * Exercises the notification center: delivery by name and posted object, edits made by handlers
 * during a post, removal by target, and lifetimes. Handlers write to a journal, whose joined text
 * shows who was called and in which order. The center is a process-wide singleton, so each test
 * resets it in TearDown. A handler holds captured references or a target that must still be valid
 * whenever a post reaches it.
 */
#include "engine/event/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/RefString.h"
#include "engine/scene/Layer.h"

namespace {

using namespace engine;
using enginetest::EngineFixture;
using enginetest::Journal;

class NotificationCenterTest : public EngineFixture {
protected:
    // Handlers capture the test object and its locals, so they must be gone from the shared center
    // before the fixture is torn down.
    void TearDown() override {
        center->reset();
        EngineFixture::TearDown();
    }
    NotificationCenter* center = NotificationCenter::getInstance();
    Journal j;
};

// A bare counted object that serves just as an identity to register under and remove by. It has no
// node behaviour.
struct Observer : Ref {
    static Observer* make() {
        auto* o = new Observer();
        o->autorelease();
        return o;
    }
};

TEST_F(NotificationCenterTest, PostsReachObserversOfTheNameInOrderAndFilterByObject) {
    Observer* a = Observer::make();
    Observer* b = Observer::make();
    RefString* sender = RefString::create("sender");
    RefString* stranger = RefString::create("stranger");
    center->addObserver(a, "bleConnect", [this](Ref*) { j.add("a"); });
    center->addObserver(
        b, "bleConnect", [this](Ref* o) { j.add(o ? "b+" + static_cast<RefString*>(o)->getString() : "b"); },
        sender);
    // The target and the name match the first registration, so this one is dropped even though its
    // handler differs.
    center->addObserver(a, "bleConnect", [this](Ref*) { j.add("a again"); });  // ignored
    center->addObserver(b, "bleMode", [this](Ref*) { j.add("mode"); });

    center->postNotification("bleConnect");
    center->postNotification("bleConnect", sender);
    center->postNotification("bleConnect", stranger);
    center->postNotification("nobody");
    // By post: without an object both are called, as b's filter lets that through. With sender
    // both are called again. With stranger just a is. The unknown name reaches nobody.
    EXPECT_EQ(j.joined(), "a b a b+sender a");
    EXPECT_TRUE(center->isObserving(b, "bleMode"));
}

TEST_F(NotificationCenterTest, ObserversMayBeRemovedOrAddedWhilePosting) {
    // The result layer: a piano button removes all its observations and hands
    // over to a delegate, which may remove or add others.
    Observer* layer = Observer::make();
    Observer* later = Observer::make();
    Observer* newcomer = Observer::make();
    center->addObserver(layer, "bleBlackDown", [&](Ref*) {
        j.add("layer");
        // The running handler removes itself and goes on using its captures, so the center must
        // keep the callable alive until it returns.
        center->removeAllObservers(layer);
        // later has not had its turn in this post and must now be skipped, although it was
        // registered when the post began.
        center->removeObserver(later, "bleBlackDown");
        center->addObserver(newcomer, "bleBlackDown", [&](Ref*) { j.add("newcomer"); });
    });
    center->addObserver(layer, "bleMode", [&](Ref*) { j.add("layer.mode"); });
    center->addObserver(later, "bleBlackDown", [&](Ref*) { j.add("later"); });
    center->postNotification("bleBlackDown");
    // newcomer was added during the post and has to wait for the next one.
    EXPECT_EQ(j.joined(), "layer");
    center->postNotification("bleBlackDown");
    center->postNotification("bleMode");
    // The second post finds newcomer alone, and "bleMode" finds nobody, since layer's removal
    // covered all its names.
    EXPECT_EQ(j.joined(), "layer newcomer");
    EXPECT_EQ(center->getObserverCount(), 1u);

    // Nested posts from a handler.
    center->addObserver(layer, "outer", [&](Ref*) {
        j.add("outer");
        center->postNotification("inner");
    });
    center->addObserver(later, "inner", [&](Ref*) {
        j.add("inner");
        // Removes the outer observation while its handler is still on the stack, two posts deep.
        // The second outer post therefore reaches nobody.
        center->removeAllObservers(layer);
    });
    j.lines.clear();
    center->postNotification("outer");
    center->postNotification("outer");
    EXPECT_EQ(j.joined(), "outer inner");
}

TEST_F(NotificationCenterTest, AHandlerMayRemoveAndAddItsOwnObservationAgain) {
    // Removed during the post and added again: the new observation waits for
    // the next post and comes after those already there.
    Observer* banner = Observer::make();
    Observer* other = Observer::make();
    center->addObserver(banner, "tag", [&](Ref*) {
        j.add("banner");
        center->removeObserver(banner, "tag");
        center->addObserver(banner, "tag", [&](Ref*) { j.add("banner again"); });
    });
    center->addObserver(other, "tag", [&](Ref*) { j.add("other"); });
    center->postNotification("tag");
    center->postNotification("tag");
    // The first post gives "banner other". The second gives "other banner again", the new
    // observation having moved behind.
    EXPECT_EQ(j.joined(), "banner other other banner again");
    EXPECT_EQ(center->getObserverCount(), 2u);

    // Many targets on many names: each removal takes only its own.
    std::vector<Observer*> many;
    for (int i = 0; i < 50; ++i) {
        many.push_back(Observer::make());
        for (int name = 0; name < 3; ++name) center->addObserver(many.back(), "n" + std::to_string(name), [](Ref*) {});
    }
    EXPECT_EQ(center->getObserverCount(), 2u + 150u);
    // Returns how many observations were removed: one for each of the three names, then none on a
    // repeated call.
    EXPECT_EQ(center->removeAllObservers(many[7]), 3);
    EXPECT_EQ(center->removeAllObservers(many[7]), 0);
    center->removeObserver(many[8], "n1");
    EXPECT_FALSE(center->isObserving(many[8], "n1"));
    EXPECT_TRUE(center->isObserving(many[8], "n2"));
    // 50 targets with 3 names make 150; 3 went with the first removal and 1 with the second.
    EXPECT_EQ(center->getObserverCount(), 2u + 146u);
}

TEST_F(NotificationCenterTest, MemberHandlersThePostedObjectsLifetimeAndDeadNodes) {
    struct Result : Layer {
        Journal* j = nullptr;
        void bleConnect(Ref* object) { j->add(object ? "connect+object" : "connect"); }
    };
    Scene* scene = runScene();
    auto* result = new Result();
    result->init();
    result->autorelease();
    result->j = &j;
    scene->addChild(result);
    // The null object means no filter, so posts are delivered with or without an object.
    center->addObserver(result, &Result::bleConnect, "bleConnect", nullptr);

    // The poster's only reference is released by the handler chain: the
    // object stays alive until the post is over.
    auto* payload = RefDictionary::create();
    payload->retain();
    // Takes away the pool's reference to payload, leaving the one from retain() for the handler to
    // release.
    AutoreleasePool::getInstance()->drain();
    center->addObserver(Observer::make(), "bleConnect", [&](Ref* o) {
        // Drops the test's last reference in mid-post. Reading the count on the next line works
        // only because the center holds the object until the post ends.
        payload->release();
        j.add(static_cast<RefDictionary*>(o)->count() == 0 ? "alive" : "?");
    });
    center->postNotification("bleConnect", payload);
    EXPECT_EQ(j.joined(), "connect+object alive");

    // A removed node's observations end with it.
    j.lines.clear();
    // Also removes the handler that releases payload, since a second run would release it once too
    // often.
    center->reset();
    center->addObserver(result, &Result::bleConnect, "bleConnect", nullptr);
    // The pool let go of result at the drain above, so leaving the scene frees it along with its
    // observations.
    result->removeFromParent();
    AutoreleasePool::getInstance()->drain();
    center->postNotification("bleConnect");
    EXPECT_TRUE(j.lines.empty());
    EXPECT_EQ(center->getObserverCount(), 0u);
}

}  // namespace
