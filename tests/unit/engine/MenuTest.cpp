// Menus and their items: select under the finger, activate on release over
// the item, toggles that switch before their callback, disabled items, and
// touches swallowed so that the game below a dialog gets nothing.
#include "engine/scene/Menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "WidgetFixture.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;
using enginetest::WidgetFixture;

// Builds menus in a running scene and records what reaches them. Item callbacks and layer
// listeners write to the same journal, so its order shows who got each touch and who didn't.
class MenuTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        scene = runScene();
        normalPicture = writeOpaquePicture("normal.png", 100, 40);
        selectedPicture = writeOpaquePicture("selected.png", 100, 40);
        disabledPicture = writeOpaquePicture("disabled.png", 100, 40);
    }

    // An image item centred at (x, y) of a menu at (0, 0) in the scene.
    MenuItemImage* button(const std::string& name, float x, float y) {
        // The name is captured by value because the callback runs long after button has returned.
        // The journal and the sender list belong to the fixture, which outlives the taps of its
        // test.
        auto* item = MenuItemImage::create(normalPicture, selectedPicture, disabledPicture,
                                           [this, name](Ref* sender) {
                                               journal.add(name);
                                               senders.push_back(sender);
                                           });
        item->setPosition(x, y);
        return item;
    }
    Menu* menuOf(std::initializer_list<MenuItem*> items, Node* parent = nullptr, int z = 0) {
        Menu* menu = Menu::createWithArray(Vector<MenuItem*>(items));
        // With the menu at the origin, item positions equal scene coordinates, so tests can tap at
        // the numbers they gave to button.
        menu->setPosition(0, 0);
        (parent ? parent : scene)->addChild(menu, z);
        return menu;
    }
    // A listener on a full-window layer that journals the touches it gets.
    Layer* listeningLayer(const std::string& name, bool swallowAll, Node* parent = nullptr, int z = 0) {
        Layer* layer = Layer::create();
        (parent ? parent : scene)->addChild(layer, z);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallowAll);
        // Returning true claims the touch for this listener. Whether listeners below still get it
        // is a separate matter, decided by swallowAll.
        listener->onTouchBegan = [this, name](Touch*, Event*) {
            journal.add(name);
            return true;
        };
        // The listener's turn follows the layer's place in the scene graph, so a higher z order
        // gets the touch earlier.
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        return layer;
    }
    // Both pictures are checked, since showing the selected one without hiding the normal one
    // would be wrong too.
    bool showsSelected(MenuItemSprite* item) {
        return item->getSelectedImage()->isVisible() && !item->getNormalImage()->isVisible();
    }

    Scene* scene = nullptr;
    std::string normalPicture, selectedPicture, disabledPicture;
    enginetest::Journal journal;
    std::vector<Ref*> senders;
};

TEST_F(MenuTest, TapActivatesTheItemUnderTheFingerWithItselfAsSender) {
    MenuItemImage* play = button("play", 200, 300);
    MenuItemImage* home = button("home", 400, 300);
    menuOf({play, home});
    EXPECT_EQ(play->getContentSize(), Size(100, 40));

    // The item is 100 × 40 around (200, 300), so it covers x 150 to 250 and y 280 to 320, and
    // (210, 310) is inside.
    touchDown(210, 310);
    EXPECT_TRUE(showsSelected(play));
    EXPECT_FALSE(showsSelected(home));
    EXPECT_TRUE(journal.lines.empty()) << "nothing happens before release";
    touchUp(210, 310);
    EXPECT_EQ(journal.joined(), "play");
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], play);
    EXPECT_FALSE(showsSelected(play));

    // This item ends at x = 450 and y = 320, so the point lies one unit inside both edges.
    tap(449, 319);  // the item's far corner still counts
    EXPECT_EQ(journal.joined(), "play home");
    // x = 300 falls in the gap between 250, where the first item ends, and 350, where the second
    // begins.
    tap(300, 300);  // between the two
    EXPECT_EQ(journal.joined(), "play home");
}

TEST_F(MenuTest, ReleaseAwayFromTheItemActivatesNothing) {
    MenuItemImage* play = button("play", 200, 300);
    MenuItemImage* home = button("home", 400, 300);
    Menu* menu = menuOf({play, home});

    touchDown(200, 300);
    touchMove(300, 300);
    EXPECT_FALSE(play->isSelected()) << "unselected when the finger leaves";
    // The menu still follows the touch after the finger has left, but it has no selected item, so
    // the release has nothing to activate.
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    touchUp(300, 300);
    EXPECT_TRUE(journal.lines.empty());

    // Sliding onto another item selects that one, and release activates it.
    touchDown(200, 300);
    touchMove(400, 300);
    EXPECT_FALSE(play->isSelected());
    EXPECT_TRUE(showsSelected(home));
    touchUp(400, 300);
    EXPECT_EQ(journal.joined(), "home");

    // A cancelled touch only unselects.
    touchDown(200, 300);
    touchCancel(200, 300);
    EXPECT_FALSE(play->isSelected());
    EXPECT_EQ(journal.joined(), "home");
    // Cancelling must also bring the menu back to its waiting state, or it would not be ready for
    // the next touch.
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, DisabledItemIsNeverSelectedAndLetsTheTouchThrough) {
    // This layer claims touches without swallowing them and lies below the menu, so "game" in the
    // journal means that the menu let the touch pass.
    listeningLayer("game", false);
    MenuItemImage* arrow = button("arrow", 200, 300);
    Menu* menu = menuOf({arrow}, nullptr, 1);
    arrow->setEnabled(false);
    EXPECT_TRUE(arrow->getDisabledImage()->isVisible());
    EXPECT_FALSE(arrow->getNormalImage()->isVisible());

    touchDown(200, 300);
    EXPECT_FALSE(arrow->isSelected());
    touchUp(200, 300);
    EXPECT_EQ(journal.joined(), "game") << "the menu claimed nothing";

    arrow->setEnabled(true);
    EXPECT_TRUE(arrow->getNormalImage()->isVisible());
    tap(200, 300);
    // There is no second "game": the menu swallows a touch that it claims, although the layer
    // below would have accepted it.
    EXPECT_EQ(journal.joined(), "game arrow");

    // A disabled menu and an invisible item claim nothing either.
    arrow->setVisible(false);
    tap(200, 300);
    EXPECT_EQ(journal.joined(), "game arrow game");
    arrow->setVisible(true);
    menu->setEnabled(false);
    tap(200, 300);
    EXPECT_EQ(journal.joined(), "game arrow game game");
}

TEST_F(MenuTest, MenuSwallowsWhatItClaimsAndADialogKeepsTouchesFromTheGame) {
    listeningLayer("game", false);
    MenuItemImage* pause = button("pause", 100, 100);
    menuOf({pause}, nullptr, 1);
    tap(100, 100);
    EXPECT_EQ(journal.joined(), "pause") << "the game below does not get a pressed button";
    tap(600, 600);
    EXPECT_EQ(journal.joined(), "pause game");

    // A modal dialog above: a swallow-all layer holding its own menu.
    journal.lines.clear();
    // At z order 600 the dialog lies above the pause menu at 1. Its own menu is a child of the
    // layer and so gets touches before the layer does.
    Layer* dialog = listeningLayer("dialog", true, nullptr, 600);
    MenuItemImage* ok = button("ok", 384, 500);
    menuOf({ok}, dialog);
    tap(384, 500);
    EXPECT_EQ(journal.joined(), "ok") << "the dialog's button comes first";
    // The point is over the pause button, but the dialog's layer swallows the touch before that
    // button's menu is asked.
    tap(100, 100);
    EXPECT_EQ(journal.joined(), "ok dialog") << "neither the game nor its button under the dialog";
}

TEST_F(MenuTest, ToggleSwitchesItsIndexBeforeItsCallback) {
    const std::string on = writeOpaquePicture("on.png", 60, 60);
    MenuItemImage* off = MenuItemImage::create(normalPicture, selectedPicture);
    MenuItemImage* connected = MenuItemImage::create(on, on);
    std::vector<unsigned> seen;
    // The callback captures this variable by reference, so it must exist before the toggle is
    // created. It is assigned by the time a tap runs the callback.
    MenuItemToggle* toggle = nullptr;
    // The variadic list of sub-items needs the closing nullptr to mark its end.
    toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) {
            EXPECT_EQ(sender, toggle);
            seen.push_back(toggle->getSelectedIndex());
        },
        off, connected, nullptr);
    ASSERT_NE(toggle, nullptr);
    toggle->setPosition(300, 300);
    menuOf({toggle});
    EXPECT_EQ(toggle->getSubItems().size(), 2u);
    EXPECT_EQ(toggle->getSelectedItem(), off);
    EXPECT_EQ(toggle->getContentSize(), Size(100, 40));

    tap(300, 300);
    // The index is recorded inside the callback, so the 1 shows that the switch from 0 had already
    // happened.
    EXPECT_EQ(seen, (std::vector<unsigned>{1}));
    EXPECT_EQ(toggle->getSelectedItem(), connected);
    EXPECT_EQ(toggle->getContentSize(), Size(60, 60)) << "the toggle takes the shown item's size";
    // The shown item is a child of the toggle and the other has no parent, so switching takes one
    // out and puts the other in.
    EXPECT_EQ(connected->getParent(), toggle);
    EXPECT_EQ(off->getParent(), nullptr);
    tap(300, 300);
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 0})) << "wraps round";

    // Setting the index shows the item and calls nothing; out of range changes nothing.
    toggle->setSelectedIndex(1);
    // With two items the valid indices are 0 and 1, so 7 is ignored and index 1 stays.
    toggle->setSelectedIndex(7);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(seen.size(), 2u);

    toggle->setEnabled(false);
    // Disabling the toggle is passed on to the item that it shows.
    EXPECT_FALSE(connected->isEnabled());
    tap(300, 300);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    Layer* dialog = Layer::create();
    scene->addChild(dialog);
    auto* close = MenuItemImage::create(normalPicture, selectedPicture, [&](Ref*) {
        journal.add("close");
        // The dialog goes away while its own menu is still handling the release, so the menu and
        // the item must survive until the callback has returned.
        dialog->removeFromParent();
    });
    close->setPosition(100, 100);
    menuOf({close}, dialog);
    tap(100, 100);
    EXPECT_EQ(journal.joined(), "close");
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // A frame passes before the second tap, which shows that no listener of the removed menu still
    // answers at that place.
    frames(1);
    tap(100, 100);
    EXPECT_EQ(journal.joined(), "close");
}

TEST_F(MenuTest, LabelAndSpriteItemsShowTheirNodes) {
    Label* text = Label::createWithSystemFont("确定", "Arial", 21, Size(301, 44), TextHAlignment::CENTER,
                                              TextVAlignment::CENTER);
    MenuItemLabel* ok = MenuItemLabel::create(text, [&](Ref*) { journal.add("ok"); });
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getContentSize(), Size(301, 44));
    ok->setPosition(384, 22);
    ok->setTag(0);
    menuOf({ok});
    // The box of 301 × 44 is centred at (384, 22), so it reaches from y = 0 to 44 and the touch
    // hits its middle.
    touchDown(384, 22);
    // A label item has no second picture, so it shows selection by growing to 1.2 times its size
    // until release.
    EXPECT_FLOAT_EQ(ok->getScale(), 1.2f);
    touchUp(384, 22);
    EXPECT_FLOAT_EQ(ok->getScale(), 1.f);
    EXPECT_EQ(journal.joined(), "ok");
    ok->setEnabled(false);
    // Being disabled is shown by a grey colour on the label itself, and enabling puts back the
    // former white.
    EXPECT_EQ(text->getColor(), Color3B(126, 126, 126));
    ok->setEnabled(true);
    EXPECT_EQ(text->getColor(), Color3B::WHITE);

    // A sprite item keeps a content size set to widen its touch area.
    Sprite* banner = Sprite::create(normalPicture);
    MenuItemSprite* item = MenuItemSprite::create(banner, Sprite::create(selectedPicture), nullptr,
                                                  [&](Ref*) { journal.add("banner"); });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    item->setAnchorPoint(Vec2(0.5f, 1.f));
    item->setPosition(300, 700);
    item->setContentSize(Size(600, 200));
    menuOf({item});
    // Anchored at the middle of its top edge at (300, 700), the 600 × 200 area covers x 0 to 600
    // and y 500 to 700. The point is inside it but far outside the 100 × 40 picture.
    tap(550, 550);
    EXPECT_EQ(journal.joined(), "ok banner");

    // A sprite item needs a normal image, and an image item needs a normal picture that loads;
    // otherwise create returns null. A missing disabled image is accepted, as the banner item
    // shows.
    EXPECT_EQ(MenuItemSprite::create(nullptr, banner), nullptr);
    EXPECT_EQ(MenuItemImage::create(fixtureDir + "missing.png", selectedPicture), nullptr);
}

}  // namespace
