/*
 * Checks reference-counted strings and dictionaries, then the random generator. Objects from
 * create() wait in the autorelease pool, so the tests drain it to make pending releases happen and
 * compare the count of live objects before and after. The generator tests compare two generators
 * given the same seed, and one of them sets a process-wide test seed that it must clear again.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/RefString.h"

namespace {

using namespace engine;

// The leading number counts and the rest is ignored: "-7.5px" is -7.5, cut towards zero to -7 as
// an int. Truth is not the same as a non-zero number, since "abc" reads as 0 but is true.
TEST(RefString, ReadsNumbersAndTruthTheWayTheTextSays) {
    struct Case {
        const char* text;
        int i;
        double d;
        bool b;
    };
    for (const Case& c : {Case{"42", 42, 42.0, true}, Case{"-7.5px", -7, -7.5, true}, Case{"", 0, 0.0, false},
                          Case{"0", 0, 0.0, false}, Case{"false", 0, 0.0, false}, Case{"abc", 0, 0.0, true}}) {
        RefString* s = RefString::create(c.text);
        EXPECT_EQ(s->intValue(), c.i) << c.text;
        EXPECT_DOUBLE_EQ(s->doubleValue(), c.d) << c.text;
        EXPECT_FLOAT_EQ(s->floatValue(), static_cast<float>(c.d)) << c.text;
        EXPECT_EQ(s->boolValue(), c.b) << c.text;
        EXPECT_STREQ(s->getCString(), c.text);
    }
    EXPECT_EQ(RefString::createWithFormat("%s_%d", "001_little_star.mid", 0)->getString(), "001_little_star.mid_0");
    AutoreleasePool::getInstance()->drain();
}

TEST(RefDictionary, RetainsItsObjectsAndKeepsKeysInOrder) {
    const long before = Ref::liveCount();
    RefDictionary* d = RefDictionary::create();
    // Keeps the dictionary through the drains below; the release near the end balances it.
    d->retain();
    d->setObject(RefString::create("abc"), "file_tag");
    d->setObject(RefString::create("spriteWebs"), "scene_tag");
    d->setObject(RefString::create(".png"), "file_ext");
    AutoreleasePool::getInstance()->drain();
    // Four objects: the dictionary and its three strings.
    EXPECT_EQ(Ref::liveCount(), before + 4) << "the dictionary holds its strings";
    EXPECT_EQ(d->count(), 3u);
    EXPECT_EQ(d->stringForKey("scene_tag"), "spriteWebs");
    EXPECT_EQ(d->stringForKey("isSuccess"), "");
    EXPECT_EQ(d->objectForKey("isSuccess"), nullptr);
    EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"file_tag", "scene_tag", "file_ext"}));

    d->setObject(RefString::create(".jpg"), "file_ext");  // replaces, releasing the old one
    d->removeObjectForKey("file_tag");
    // Setting null removes the key, as the list of keys below shows.
    d->setObject(nullptr, "scene_tag");
    AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"file_ext"}));
    EXPECT_EQ(d->objectForKey<RefString>("file_ext")->getString(), ".jpg");
    // Only the dictionary and ".jpg" are left.
    EXPECT_EQ(Ref::liveCount(), before + 2);
    d->release();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST(Random, ASeedReplaysTheSameColumnsOnEveryBuild) {
    Random r(1234);
    std::vector<int> first;
    for (int i = 0; i < 8; ++i) first.push_back(r.next() % 4);
    r.seed(1234);
    std::vector<int> again;
    for (int i = 0; i < 8; ++i) again.push_back(r.next() % 4);
    EXPECT_EQ(first, again);

    // Pinned values: the generator's algorithm is part of a replay.
    Random pinned(0);
    // Shifting 64 bits right by 33 leaves 31, so the result is a non-negative int.
    EXPECT_EQ(pinned.next(), static_cast<int>(0xE220A8397B1DCDAFull >> 33));

    Random spread(99);
    int counts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        const int v = spread.next();
        // Must stop the test on a negative value, which would index outside counts in the next
        // step.
        ASSERT_GE(v, 0);
        ++counts[v % 4];
        const int k = spread.nextInt(-2, 2);
        ASSERT_TRUE(k >= -2 && k <= 2);
        const double d = spread.nextDouble();
        ASSERT_TRUE(d >= 0.0 && d < 1.0);
    }
    // 4000 draws over four columns average 1000 each. The seed is fixed, so the counts don't vary
    // between runs.
    for (int c : counts) EXPECT_NEAR(c, 1000, 120);
    EXPECT_EQ(spread.nextInt(5, 5), 5);
    // A reversed range gives its first argument.
    EXPECT_EQ(spread.nextInt(5, 1), 5);
}

TEST(Random, ATestSeedStandsInForTheClockUntilCleared) {
    Random::setTestSeed(20240601);
    Random seeded(7);
    // Replaces the seed 7 with the test seed instead of the time.
    seeded.seedWithTime();
    Random expected(20240601);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(seeded.next(), expected.next());

    Random::getInstance()->seed(5);
    Random::getInstance()->seedWithTime();
    Random again(20240601);
    EXPECT_EQ(Random::getInstance()->next(), again.next()) << "the process-wide generator too";

    // The test seed is shared by the whole process and would otherwise reach later tests.
    Random::clearTestSeed();
    Random clock(20240601);
    clock.seedWithTime();
    Random fixed(20240601);
    EXPECT_NE(clock.next(), fixed.next()) << "the clock seeds again";
}

}  // namespace
