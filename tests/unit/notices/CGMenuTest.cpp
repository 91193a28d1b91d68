// The clipped menu: touches only inside its visible rectangle, the 30-point
// rule between a tap and a drag, and touches always passed on to what lies
// beneath.

#include "ui/CGMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PictureFixture.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

class CGMenuTest : public webpicstest::PictureFixture {
protected:
    // A running scene that counts the touches reaching it, holding a clipped
    // menu with one 200 x 100 item centred at (200, 200) and, when given,
    // the visible rectangle.
    void build(const Rect* visible = nullptr, Vec2 itemAt = Vec2(200, 200)) {
        scene = runScene();
        auto* beneath = engine::EventListenerTouchOneByOne::create();
        beneath->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++touchesBeneath;
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(beneath, scene);

        item = engine::MenuItem::create([this](engine::Ref*) { ++activations; });
        item->setContentSize(Size(200, 100));
        item->setPosition(itemAt);
        menu = CGMenu::createWithArray(engine::Vector<engine::MenuItem*>{item});
        ASSERT_NE(menu, nullptr);
        menu->setPosition(0, 0);
        if (visible) menu->setVisibleRect(*visible);
        scene->addChild(menu);
    }

    engine::Scene* scene = nullptr;
    CGMenu* menu = nullptr;
    engine::MenuItem* item = nullptr;
    int activations = 0;
    int touchesBeneath = 0;
};

// The rectangle covers the left part of the item: x 100 to 250.
const Rect kVisible(100, 100, 150, 200);

TEST_F(CGMenuTest, OnlyTouchesThatBeginInsideTheRectangleReachTheItems) {
    build(&kVisible);
    EXPECT_EQ(menu->getVisibleRect(), kVisible);
    struct Case {
        const char* what;
        Vec2 at;
        int activations;
    };
    const std::vector<Case> cases = {
        {"on the item inside the rectangle", Vec2(150, 200), 1},
        {"on the rectangle's edge", Vec2(250, 200), 1},
        {"on the item outside the rectangle", Vec2(280, 200), 0},
        {"inside the rectangle beside the item", Vec2(150, 280), 0},
    };
    int touches = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activations = 0;
        tap(c.at.x, c.at.y);
        EXPECT_EQ(activations, c.activations);
        EXPECT_EQ(touchesBeneath, ++touches);  // never swallowed
    }
}

TEST_F(CGMenuTest, AFingerLiftedThirtyPointsOrMoreFromWhereItWentDownPressesNothing) {
    build(&kVisible);
    struct Case {
        const char* what;
        Vec2 end;
        int activations;
    };
    const Vec2 start(150, 200);
    const std::vector<Case> cases = {
        {"29 points to the right", Vec2(179, 200), 1},
        {"29.9 points up", Vec2(150, 229.9f), 1},
        {"30 points exactly (18, 24)", Vec2(168, 224), 0},
        {"30 points to the right", Vec2(180, 200), 0},
        {"a long drag lifted over the item", Vec2(240, 180), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activations = 0;
        touchDown(start.x, start.y);
        EXPECT_TRUE(item->isSelected());
        touchMove(c.end.x, c.end.y);
        touchUp(c.end.x, c.end.y);
        EXPECT_EQ(activations, c.activations);
        EXPECT_FALSE(item->isSelected());
    }
    EXPECT_EQ(touchesBeneath, static_cast<int>(cases.size()));
}

TEST_F(CGMenuTest, MovesOutsideTheRectangleAreIgnoredAndTheEndDecidesByDistance) {
    build(&kVisible);
    // Inside the rectangle the selection follows the finger.
    touchDown(150, 200);
    touchMove(150, 260);  // off the item, still inside
    EXPECT_FALSE(item->isSelected());
    touchMove(150, 210);
    EXPECT_TRUE(item->isSelected());
    // Outside it nothing changes: the item stays selected though the finger left it.
    touchMove(150, 320);
    EXPECT_TRUE(item->isSelected());
    touchUp(150, 320);
    EXPECT_EQ(activations, 0);  // 120 points from the start
    EXPECT_FALSE(item->isSelected());

    touchDown(240, 200);
    touchMove(262, 200);  // outside the rectangle, 22 points away
    touchUp(262, 200);
    EXPECT_EQ(activations, 1);
}

TEST_F(CGMenuTest, WithoutARectangleOnlyATouchAtTheWorldOriginIsAccepted) {
    build(nullptr, Vec2(0, 0));
    EXPECT_EQ(menu->getVisibleRect(), Rect::ZERO);
    tap(10, 10);
    EXPECT_EQ(activations, 0);
    tap(0, 0);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(touchesBeneath, 2);
}

TEST_F(CGMenuTest, ACancelledTouchActivatesNothing) {
    build(&kVisible);
    touchDown(150, 200);
    EXPECT_TRUE(menu->isTracking());
    view()->handleTouchesCancel(1, window(150, 200).x, window(150, 200).y);
    EXPECT_FALSE(menu->isTracking());
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(activations, 0);
}

TEST_F(CGMenuTest, LeavingItsParentEndsItsObservations) {
    build(&kVisible);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    EXPECT_TRUE(center->isObserving(menu, "bleConnect"));
    center->postNotification("bleConnect");  // nothing to do, nothing breaks
    menu->retain();
    menu->removeFromParent();
    EXPECT_FALSE(center->isObserving(menu, "bleConnect"));
    EXPECT_EQ(menu->getParent(), nullptr);
    menu->release();
}

}  // namespace
