/*
 * Exercises the base objects: reference counting with the autorelease pool, the owning Vector, the
 * Value variant and the geometry types. Objects start with one reference; autorelease leaves that
 * reference to the pool, and the next drain gives it up. Probes count their own destruction, which
 * lets the tests pin down the exact call that frees an object. The pool is shared, so each test
 * that uses it drains what it put in.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using namespace engine;

// The counter belongs to the test and must outlive the probe, because the destructor writes to it.
struct Probe : Ref {
    explicit Probe(int* deaths) : deaths_(deaths) {}
    ~Probe() override { ++*deaths_; }
    int* deaths_;
};

TEST(Ref, AutoreleasedObjectsLiveUntilTheDrainUnlessRetained) {
    int deaths = 0;
    auto* kept = new Probe(&deaths);
    auto* dropped = new Probe(&deaths);
    kept->autorelease();
    dropped->autorelease();
    // The count goes from 1 to 2 here and back to 1 in the drain, so the object needs one more
    // release.
    kept->retain();
    EXPECT_EQ(deaths, 0);
    AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST(Ref, ObjectsAutoreleasedDuringADrainWaitForTheNextOne) {
    int deaths = 0;
    struct Chain : Ref {
        Chain(Ref* next, int* d) : next_(next), deaths_(d) {}
        ~Chain() override {
            // Runs while the pool is draining and adds to it. The new entry has to wait for the
            // next drain, so the first one frees only the chain and leaves a pool size of 1.
            next_->autorelease();
            ++*deaths_;
        }
        Ref* next_;
        int* deaths_;
    };
    auto* tail = new Probe(&deaths);
    (new Chain(tail, &deaths))->autorelease();
    AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 1u);
    AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(deaths, 2);
}

TEST(Vector, HoldsOneReferencePerElement) {
    int deaths = 0;
    auto* a = new Probe(&deaths);
    auto* b = new Probe(&deaths);
    {
        Vector<Probe*> list;
        list.pushBack(a);
        list.pushBack(b);
        // Null is skipped, so the size stays 2.
        list.pushBack(nullptr);
        EXPECT_EQ(list.size(), 2u);
        // Gives up the creator's references; from here the list alone keeps both objects alive.
        a->release();
        b->release();
        EXPECT_EQ(deaths, 0);
        // Copying retains every element again, giving two references each.
        Vector<Probe*> copy = list;
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_TRUE(list.eraseObject(a));
        // The second attempt finds nothing and must not release again, or the copy would be left
        // with a dead object. With a gone, b has moved to index 0.
        EXPECT_FALSE(list.eraseObject(a));
        EXPECT_EQ(list.getIndex(b), 0);
        EXPECT_EQ(list.getIndex(a), -1);
        EXPECT_EQ(deaths, 0);
        copy.clear();
        EXPECT_EQ(deaths, 1);  // a had only the copy's reference left
    }
    // b went with the list at the end of the block.
    EXPECT_EQ(deaths, 2);
}

TEST(Value, ConvertsBetweenScalarsAndCopiesContainersDeeply) {
    EXPECT_EQ(Value("42").asInt(), 42);
    EXPECT_DOUBLE_EQ(Value("0.5").asDouble(), 0.5);
    EXPECT_EQ(Value(3).asString(), "3");
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_FALSE(Value("false").asBool());
    EXPECT_TRUE(Value(2.5).asBool());
    EXPECT_EQ(Value().asInt(), 0);
    // Numbers from outside that do not fit an int are clamped, never undefined.
    EXPECT_EQ(Value(1.8e19).asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e300).asInt(), INT_MIN);
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    // Digits in text that exceed an int are clamped in the same way as doubles.
    EXPECT_EQ(Value("99999999999999999999").asInt(), INT_MAX);
    EXPECT_TRUE(Value(static_cast<const char*>(nullptr)).asString().empty());

    Value root;
    root.asValueMap()["list"].asValueVector().push_back(Value(1));
    root.asValueMap()["name"] = Value("小星星");
    Value copy = root;
    copy.asValueMap()["list"].asValueVector().push_back(Value(2));
    EXPECT_EQ(root.asValueMap().at("list").asValueVector().size(), 1u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_NE(root, copy);
    EXPECT_EQ(copy.asValueMap().at("name").asString(), "小星星");
    // A scalar asked for a container gives an empty one and stays as it was.
    const Value scalar(7);
    EXPECT_TRUE(scalar.asValueMap().empty());
    EXPECT_EQ(scalar.asInt(), 7);
}

TEST(Geometry, TransformsComposeAndInvert) {
    // Chained calls reach the point in reverse order: the one written last is applied first.
    const AffineTransform t = AffineTransform::IDENTITY.translate(10, 20).rotate(float(M_PI / 2)).scale(2, 3);
    const Vec2 p(1, 1);
    const Vec2 q = t.apply(p);
    // scale first (2,3), then rotate 90 degrees (-3,2), then translate (7,22)
    EXPECT_TRUE(q.equals(Vec2(7, 22))) << q.x << "," << q.y;
    EXPECT_TRUE(t.inverse().apply(q).equals(p));

    // The far corner (4, 2) turns to (-2, 4), so the box spans x from -2 to 0 and y from 0 to 4.
    const Rect box = AffineTransform::IDENTITY.rotate(float(M_PI / 2)).apply(Rect(0, 0, 4, 2));
    EXPECT_TRUE(box.equals(Rect(-2, 0, 2, 4)));
    // The edges belong to the rectangle.
    EXPECT_TRUE(Rect(0, 0, 10, 10).containsPoint(Vec2(10, 10)));
    EXPECT_FALSE(Rect(0, 0, 10, 10).containsPoint(Vec2(10.01f, 5)));
    // The union also covers the gap: it reaches to 2 + 1 = 3 across and 3 + 1 = 4 up.
    EXPECT_EQ(Rect(0, 0, 1, 1).unionWithRect(Rect(2, 3, 1, 1)), Rect(0, 0, 3, 4));
}

}  // namespace
