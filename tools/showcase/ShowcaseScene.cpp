/*
 * Builds a scene of sample nodes, placed through one Placer that takes the visible area once at
 * the start. Required nodes are checked after creation, and a missing one is logged and ends the
 * build with null, so the caller never gets a half-built scene. The atlas frame and the particles
 * may be absent without stopping the build. The view's design resolution must be set before the
 * call, because nothing here is laid out again later.
 */
#include "tools/showcase/ShowcaseScene.h"

#include "tools/showcase/ShowcaseLayout.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/platform/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

namespace desktop {

namespace {

using namespace engine;
namespace sc = showcase;

// Re-fires the burst of the star particles so the system never runs dry.
constexpr float kParticleRestartSeconds = 0.4f;

struct Placer {
    Vec2 origin;
    Size visible;
    Rect box(const sc::Item& item) const { return sc::footprint(item, origin, visible); }
    // The centre of the snapped box, not the raw fraction: a 169 wide box at x 46 has its centre
    // at 130.5, not 130.56. An odd size needs this half point for its edges to fall on whole
    // points.
    Vec2 centre(const sc::Item& item) const {
        const Rect r = box(item);
        return Vec2(r.getMidX(), r.getMidY());
    }
};

// True for a null node, after logging it; in a chain of checks joined with || only the first
// missing one is logged.
bool missing(const void* node, const char* what) {
    if (node) return false;
    log("showcase: cannot build %s", what);
    return true;
}

}  // namespace

Scene* createShowcaseScene() {
    Director* director = Director::getInstance();
    const Placer at{director->getVisibleOrigin(), director->getVisibleSize()};
    Scene* scene = Scene::create();
    if (!scene) return nullptr;

    LayerColor* background = LayerColor::create(Color4B(sc::kBackground, 255), at.visible.width, at.visible.height);
    if (missing(background, "the background layer")) return nullptr;
    background->setPosition(at.origin);
    // Order -1 keeps the background beneath the nodes added without an order.
    scene->addChild(background, -1);

    // --- sprites ---------------------------------------------------------
    Sprite* plain = Sprite::create("pic_mouse_0.png");
    Sprite* flipped = Sprite::create("pic_cat_1.png");
    Sprite* rotated = Sprite::create("pic_cat_2.png");
    Sprite* faded = Sprite::create("pic_mouse_1.png");
    if (missing(plain, "pic_mouse_0.png") || missing(flipped, "pic_cat_1.png") || missing(rotated, "pic_cat_2.png") ||
        missing(faded, "pic_mouse_1.png"))
        return nullptr;
    plain->setPosition(at.centre(sc::kPlainSprite));
    scene->addChild(plain);
    flipped->setFlippedX(true);
    flipped->setPosition(at.centre(sc::kFlippedSprite));
    scene->addChild(flipped);
    // kRotatedSprite is 164 × 169, the picture's sides swapped, because it describes the box after
    // the quarter turn.
    rotated->setRotation(90.f);
    rotated->setPosition(at.centre(sc::kRotatedSprite));
    scene->addChild(rotated);

    // The fade is the parent's: the sprite's own opacity stays 255.
    Node* fadeParent = Node::create();
    // Without cascading, the parent's opacity would not reach the sprite.
    fadeParent->setCascadeOpacityEnabled(true);
    fadeParent->setOpacity(sc::kFadedOpacity);
    scene->addChild(fadeParent);
    faded->setPosition(at.centre(sc::kFadedSprite));
    fadeParent->addChild(faded);

    if (SpriteFrameCache::getInstance()->addSpriteFramesWithFile("highscore.plist")) {
        if (Sprite* frame = Sprite::createWithSpriteFrameName("001.png")) {
            frame->setPosition(at.centre(sc::kAtlasFrame));
            scene->addChild(frame);
        }
    } else {
        log("showcase: cannot build the atlas frame of highscore.plist");
    }

    // --- clipping --------------------------------------------------------
    Sprite* stencil = Sprite::create("pic_mouse_light.png");
    ClippingNode* clip = ClippingNode::create(stencil);
    if (missing(stencil, "pic_mouse_light.png") || missing(clip, "the clipping node")) return nullptr;
    const Rect stencilBox = at.box(sc::kClipStencil);
    // The clipping node sits at the box's bottom-left corner, so the stencil and the layer inside
    // it are placed relative to that corner.
    clip->setPosition(stencilBox.origin);
    clip->setAlphaThreshold(sc::kClipAlphaThreshold);
    // The stencil stays at the node's origin, so it fills the box only when anchored by its
    // corner.
    stencil->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    const float margin = sc::kClipContentMargin;
    // The layer is 169 + 40 = 209 by 164 + 40 = 204 and starts at -20, so it reaches past the
    // stencil on all four sides and the shape seen is the stencil's.
    LayerColor* clipped = LayerColor::create(Color4B(sc::kClipContentColor, 255), stencilBox.size.width + 2 * margin,
                                             stencilBox.size.height + 2 * margin);
    clipped->setPosition(-margin, -margin);
    clip->addChild(clipped);
    scene->addChild(clip);

    // --- nine-slice ------------------------------------------------------
    const Rect caps(sc::kNineSliceCapLeft, sc::kNineSliceCapTop, sc::kNineSliceCapWidth, sc::kNineSliceCapHeight);
    // The caps rectangle is the part that stretches. Of the 298 wide picture, 149 on the left and
    // 298 - 149 - 3 = 146 on the right keep their width, so at 640 the middle 3 grow to 640 - 295
    // = 345.
    Scale9Sprite* nine = Scale9Sprite::create("btn_cell_song_normal.png", Rect::ZERO, caps);
    if (missing(nine, "btn_cell_song_normal.png")) return nullptr;
    nine->setPreferredSize(Size(sc::kNineSlice.width, sc::kNineSlice.height));
    nine->setPosition(at.centre(sc::kNineSlice));
    scene->addChild(nine);

    // --- labels ----------------------------------------------------------
    Label* label = Label::createWithSystemFont(sc::kLabelText, sc::kLabelFont, sc::kLabelFontSize,
                                               Size(sc::kLabel.width, sc::kLabel.height), TextHAlignment::CENTER,
                                               TextVAlignment::CENTER);
    if (missing(label, "the label")) return nullptr;
    label->setPosition(at.centre(sc::kLabel));
    scene->addChild(label);

    // Cells follow character codes from '.', so '/' is cell 1 and '0' is cell 2. The text has 9
    // characters, which gives the 9 × 42 = 378 width of kAtlasLabel.
    LabelAtlas* digits = LabelAtlas::create(sc::kAtlasLabelText, "pic_number_0.png", sc::kAtlasCellWidth,
                                            sc::kAtlasCellHeight, sc::kAtlasFirstChar);
    if (missing(digits, "pic_number_0.png")) return nullptr;
    // The position set next is a centre, so the anchor must be the middle as well.
    digits->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    digits->setPosition(at.centre(sc::kAtlasLabel));
    scene->addChild(digits);

    // --- coloured layer and particles -----------------------------------
    LayerColor* square =
        LayerColor::create(Color4B(sc::kColorLayerColor, 255), sc::kColorLayer.width, sc::kColorLayer.height);
    // A layer is placed by its bottom-left corner, hence the box's origin and not its centre.
    square->setPosition(at.box(sc::kColorLayer).origin);
    scene->addChild(square);

    if (ParticleSystem* stars = ParticleSystem::create("rat_star.plist")) {
        stars->setPosition(at.centre(sc::kParticles));
        scene->addChild(stars, 1);
        // The timer is scheduled on the same system it restarts, so the captured pointer is the
        // timer's own target.
        stars->schedule([stars](float) { stars->resetSystem(); }, kParticleRestartSeconds, "restart");
    } else {
        log("showcase: cannot build the particle system of rat_star.plist");
    }

    // --- menu with a toggle ----------------------------------------------
    MenuItemImage* off = MenuItemImage::create("btn_play_discon.png", "btn_play_discon_pressed.png");
    MenuItemImage* on = MenuItemImage::create("btn_play_con.png", "btn_play_con_pressed.png");
    // The item order sets the index that the callback logs: 0 for off, 1 for on.
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [](Ref* sender) {
            log("showcase: toggle %u", static_cast<MenuItemToggle*>(sender)->getSelectedIndex());
        },
        off, on);
    if (missing(toggle, "the toggle")) return nullptr;
    toggle->setPosition(at.centre(sc::kToggle));
    Menu* menu = Menu::create(toggle);
    // The toggle's position is in scene coordinates, so the menu must stay at zero or its offset
    // would be added.
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu);

    // --- keys ------------------------------------------------------------
    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) Director::getInstance()->end();
    };
    // Tying the listener to the scene ends it together with the scene, so it needs no removal by
    // hand.
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    return scene;
}

}  // namespace desktop
