// SDL input as the engine's touches and keys: the mouse as touch 0, fingers
// as touches of their own, focus loss cancelling, Escape and Android back as
// the back key.

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "desktop/InputRouter.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerMouse.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"

namespace {

using engine::EventKeyboard;

struct Seen {
    std::string what;  // "began 0 (x, y)" ...
};

// Turns what the engine dispatches into lines of text in seen_, in order of arrival, so a test can
// feed SDL events to a router and compare the whole sequence at once. Touches and keys share the
// one list, so an unexpected event of either kind shows up as an extra entry.
class InputRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        view_ = engine::GLView::createWithFrameSize("test", engine::Size(768, 1024));
        // The design size equals the frame size, so one frame pixel is one design unit and the
        // tests' numbers need no scaling. Only y changes, to 1024 minus the window's y.
        view_->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::NO_BORDER);
        director->setOpenGLView(view_);

        auto* touches = engine::EventListenerTouchOneByOne::create();
        // Makes a touch callback for one phase. The phase pointer is captured as it is, which
        // holds because string literals live as long as the program.
        auto record = [this](const char* phase) {
            return [this, phase](engine::Touch* t, engine::Event*) {
                char text[96];
                std::snprintf(text, sizeof text, "%s %d (%.0f, %.0f)", phase, t->getId(), t->getLocation().x,
                              t->getLocation().y);
                seen_.push_back(text);
            };
        };
        // Wrapped because this callback has to return a bool, which record's lambda does not. True
        // accepts the touch, and the tests count on its later phases arriving here too.
        touches->onTouchBegan = [began = record("began")](engine::Touch* t, engine::Event* e) {
            began(t, e);
            return true;
        };
        touches->onTouchMoved = record("moved");
        touches->onTouchEnded = record("ended");
        touches->onTouchCancelled = record("cancelled");
        director->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);

        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode code, engine::Event*) {
            seen_.push_back("pressed " + std::to_string(static_cast<int>(code)));
        };
        keys->onKeyReleased = [this](EventKeyboard::KeyCode code, engine::Event*) {
            seen_.push_back("released " + std::to_string(static_cast<int>(code)));
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    }

    // The listeners capture this fixture while the director is a shared instance that outlives it,
    // so the director is reset before the fixture is destroyed.
    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->setOpenGLView(nullptr);
    }

    // `which` is the button and `mouse` the device that sent it. SDL gives the events it makes up
    // from a finger the device SDL_TOUCH_MOUSEID.
    static SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT, Uint32 mouse = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        e.button.which = mouse;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event motion(int x, int y, Uint32 mouse = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = mouse;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // SDL gives finger positions as fractions of the window, not pixels: (0.25, 0.75) is pixel
    // (192, 768) here, and so (192, 256) in design coordinates.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    engine::GLView* view_ = nullptr;
    std::vector<std::string> seen_;
};

// The result of handle() tells whether the event was used: motion counts only between press and
// release. Press at y 24 gives 1024 - 24 = 1000, the move to 124 gives 900 and the release at 1024
// gives 0.
TEST_F(InputRouterTest, TheLeftMouseButtonIsTouchZeroInWindowPixels) {
    desktop::InputRouter input(view_);
    EXPECT_FALSE(input.handle(motion(5, 5)));  // hovering is no touch
    EXPECT_TRUE(input.handle(button(SDL_MOUSEBUTTONDOWN, 100, 24)));
    EXPECT_TRUE(input.handle(motion(110, 124)));
    EXPECT_TRUE(input.handle(button(SDL_MOUSEBUTTONUP, 120, 1024)));
    EXPECT_FALSE(input.handle(motion(130, 130)));
    // Window y runs down from the top; design y up from the bottom.
    EXPECT_EQ(seen_, (std::vector<std::string>{"began 0 (100, 1000)", "moved 0 (110, 900)", "ended 0 (120, 0)"}));
}

// SDL can report one finger both as a finger and as a made-up mouse. If the router took the second
// report as well, a single tap would begin two touches.
TEST_F(InputRouterTest, OtherButtonsAndTouchMadeMouseEventsAreNoTouches) {
    desktop::InputRouter input(view_);
    EXPECT_FALSE(input.handle(button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT)));
    EXPECT_FALSE(input.handle(button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(input.handle(motion(20, 20, SDL_TOUCH_MOUSEID)));
    EXPECT_TRUE(seen_.empty());
    EXPECT_FALSE(input.isMouseDown());
}

// The window may never see a release that happens while another one has the focus, so the touches
// end at the loss. A release that does arrive later must do nothing, or the game would get a
// second end for a touch already cancelled.
TEST_F(InputRouterTest, FocusLossWhileDownCancelsAndTheReleaseIsIgnored) {
    desktop::InputRouter input(view_);
    input.handle(button(SDL_MOUSEBUTTONDOWN, 10, 1014));
    input.handle(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    EXPECT_TRUE(input.handle(window(SDL_WINDOWEVENT_FOCUS_LOST)));
    EXPECT_FALSE(input.handle(button(SDL_MOUSEBUTTONUP, 10, 1014)));
    EXPECT_FALSE(input.handle(finger(SDL_FINGERUP, 77, 0.5f, 0.5f)));
    // An ASSERT, since the lines below index the list and must not run on a shorter one. The two
    // cancels are matched by prefix only, which leaves their order open.
    ASSERT_EQ(seen_.size(), 4u);
    EXPECT_EQ(seen_[0], "began 0 (10, 10)");
    EXPECT_EQ(seen_[1], "began 1 (384, 512)");
    EXPECT_EQ(seen_[2].rfind("cancelled", 0), 0u);
    EXPECT_EQ(seen_[3].rfind("cancelled", 0), 0u);
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView()->getActiveTouchCount(), 0u);
    // Without a touch down, focus loss is nothing to the game.
    EXPECT_FALSE(input.handle(window(SDL_WINDOWEVENT_FOCUS_LOST)));
}

// Touch 0 is kept for the mouse, so fingers count from 1 whatever SDL's own ids are. 1001 becomes
// 1 and 2002 becomes 2; once 1001 lifts, 1 is free and 3003 takes it. Fingers 2002 and 3003 are
// still down at the end, hence the count of 2.
TEST_F(InputRouterTest, EachFingerIsItsOwnTouchAndFreedIdsAreReused) {
    desktop::InputRouter input(view_);
    input.handle(finger(SDL_FINGERDOWN, 1001, 0.25f, 0.75f));
    input.handle(finger(SDL_FINGERDOWN, 2002, 0.5f, 0.25f));
    input.handle(finger(SDL_FINGERMOTION, 2002, 0.5f, 0.5f));
    input.handle(finger(SDL_FINGERUP, 1001, 0.25f, 0.75f));
    input.handle(finger(SDL_FINGERDOWN, 3003, 1.f, 1.f));
    EXPECT_FALSE(input.handle(finger(SDL_FINGERMOTION, 4004, 0.1f, 0.1f)));  // never went down
    EXPECT_EQ(seen_, (std::vector<std::string>{"began 1 (192, 256)", "began 2 (384, 768)", "moved 2 (384, 512)",
                                               "ended 1 (192, 256)", "began 1 (768, 0)"}));
    EXPECT_EQ(input.getFingerCount(), 2u);
}

// Where a window unit covers several frame pixels, the mouse position is scaled before y is turned
// over: (100, 12) becomes (200, 24), and 1024 - 24 is 1000. Turning y over first would give
// another result.
TEST_F(InputRouterTest, PixelRatioScalesMouseCoordinatesToFramePixels) {
    desktop::InputRouter input(view_, 2.f, 2.f);
    input.handle(button(SDL_MOUSEBUTTONDOWN, 100, 12));
    EXPECT_EQ(seen_, (std::vector<std::string>{"began 0 (200, 1000)"}));
}

TEST_F(InputRouterTest, EscapeAndAndroidBackAreTheBackKey) {
    desktop::InputRouter input(view_);
    const std::string back = std::to_string(static_cast<int>(EventKeyboard::KeyCode::KEY_BACK));
    for (SDL_Keycode sym : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        seen_.clear();
        EXPECT_TRUE(input.handle(key(SDL_KEYDOWN, sym)));
        // It still returns true, so the caller takes the repeat as handled, yet seen_ below holds
        // a single press.
        EXPECT_TRUE(input.handle(key(SDL_KEYDOWN, sym, 1)));  // auto-repeat: swallowed
        EXPECT_TRUE(input.handle(key(SDL_KEYUP, sym)));
        EXPECT_EQ(seen_, (std::vector<std::string>{"pressed " + back, "released " + back})) << sym;
    }
}

TEST_F(InputRouterTest, KeysMapByName) {
    using K = EventKeyboard::KeyCode;
    EXPECT_EQ(desktop::InputRouter::keyCodeFor(SDLK_a), K::KEY_A);
    EXPECT_EQ(desktop::InputRouter::keyCodeFor(SDLK_z), K::KEY_Z);
    EXPECT_EQ(desktop::InputRouter::keyCodeFor(SDLK_0), K::KEY_0);
    EXPECT_EQ(desktop::InputRouter::keyCodeFor(SDLK_9), K::KEY_9);
    EXPECT_EQ(desktop::InputRouter::keyCodeFor(SDLK_RETURN), K::KEY_ENTER);
    EXPECT_EQ(desktop::InputRouter::keyCodeFor(SDLK_DOWN), K::KEY_DOWN_ARROW);
    // A key without an engine code maps to KEY_NONE. handle() then returns false and dispatches
    // nothing, as the lines below check.
    EXPECT_EQ(desktop::InputRouter::keyCodeFor(SDLK_F5), K::KEY_NONE);
    desktop::InputRouter input(view_);
    EXPECT_FALSE(input.handle(key(SDL_KEYDOWN, SDLK_F5)));
    EXPECT_TRUE(seen_.empty());
}

// --- the keyboard piano ---------------------------------------------------------

// A key by its place (scancode) and, on a US layout, its name.
SDL_Event pianoKey(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    // Only Z, Q and 7 have a name of their own here; other scancodes get Tab's. A test that uses
    // another key has to add it, or place and name will disagree.
    e.key.keysym.sym = code == SDL_SCANCODE_Z ? SDLK_z : code == SDL_SCANCODE_Q ? SDLK_q : code == SDL_SCANCODE_7 ? SDLK_7 : SDLK_TAB;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// Expected entries read "command state", with 1 for down and 0 for up. Commands follow the two key
// rows given in the usage text: Z is the first of the lower row's twelve, so 1, and 7 is the
// eleventh of the upper row, so 12 + 11 = 23. Tab is the mode button, 135.
TEST_F(InputRouterTest, PianoKeysBecomeCommandsOnceAndAreNoEngineKeys) {
    desktop::InputRouter input(view_);
    std::vector<std::string> commands;
    input.setPianoSink([&commands](const PianoCommandEvent& c) {
        commands.push_back(std::to_string(c.command) + " " + std::to_string(c.state));
    });
    // Off: Z is just the letter.
    EXPECT_TRUE(input.handle(pianoKey(SDL_KEYDOWN, SDL_SCANCODE_Z)));
    EXPECT_TRUE(input.handle(pianoKey(SDL_KEYUP, SDL_SCANCODE_Z)));
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(seen_.size(), 2u);

    seen_.clear();
    input.setKeyboardPiano(true);
    input.handle(pianoKey(SDL_KEYDOWN, SDL_SCANCODE_Z));
    input.handle(pianoKey(SDL_KEYDOWN, SDL_SCANCODE_Z, KMOD_NONE, 1));  // repeat
    input.handle(pianoKey(SDL_KEYUP, SDL_SCANCODE_Z));
    input.handle(pianoKey(SDL_KEYDOWN, SDL_SCANCODE_7));
    input.handle(pianoKey(SDL_KEYDOWN, SDL_SCANCODE_TAB));
    input.handle(pianoKey(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_LCTRL));  // a shortcut, not a note
    // Focus loss releases the note that is still held, giving "23 0", so it cannot go on sounding.
    // Tab was not released either, but no "135 0" is expected for it.
    input.handle(window(SDL_WINDOWEVENT_FOCUS_LOST));                  // 7 still held
    EXPECT_EQ(commands, (std::vector<std::string>{"1 1", "1 0", "23 1", "135 1", "23 0"}));
    // Only the shortcut reached the engine as a key; Escape still does.
    input.handle(key(SDL_KEYUP, SDLK_ESCAPE));
    // The two entries are the press of Q with Ctrl and the release of Escape. Z, 7 and Tab must
    // leave nothing here while the piano is on.
    EXPECT_EQ(seen_.size(), 2u) << ::testing::PrintToString(seen_);
}

// The amount comes from preciseY, not the whole-step y, which stays -1 throughout: the second
// event scrolls by a quarter step, and the third, with preciseY 0, is no scroll at all. A flipped
// direction negates both axes, so 0.25 becomes -0.25 and the untouched x prints as -0.00.
TEST_F(InputRouterTest, TheWheelScrollsAtTheMouseInWheelSteps) {
    desktop::InputRouter input(view_);
    std::vector<std::string> scrolls;
    auto* wheel = engine::EventListenerMouse::create();
    wheel->onMouseScroll = [&scrolls](engine::EventMouse* e) {
        char text[64];
        std::snprintf(text, sizeof text, "(%.0f, %.0f) %.2f %.2f", e->getLocation().x, e->getLocation().y,
                      e->getScrollX(), e->getScrollY());
        scrolls.push_back(text);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(wheel, 1);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    e.wheel.preciseY = -1.f;
    e.wheel.mouseX = 100;
    e.wheel.mouseY = 24;
    EXPECT_TRUE(input.handle(e));
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling: the device says so
    e.wheel.preciseY = 0.25f;
    EXPECT_TRUE(input.handle(e));
    e.wheel.preciseY = 0.f;
    EXPECT_FALSE(input.handle(e));
    EXPECT_EQ(scrolls, (std::vector<std::string>{"(100, 1000) 0.00 -1.00", "(100, 1000) -0.00 -0.25"}));
}

}  // namespace
