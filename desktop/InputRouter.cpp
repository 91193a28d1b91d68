/*
 * Takes one SDL event at a time through handle(), whose switch turns it into a call on the view, a
 * piano command or a dropped path. The return value tells the caller whether the event was
 * consumed. mouseDown_ and fingers_ remember which touches have begun, so moves and ends with no
 * matching begin are dropped before they reach the view. Key events are offered to the keyboard
 * piano first and are mapped to engine keys if it declines them. Loss of focus clears both kinds
 * of held state, since the matching releases may never arrive here.
 */
#include "desktop/InputRouter.h"

#include <SDL.h>

#include <algorithm>

#include "engine/platform/GLView.h"
#include "piano/BlePianoConnector.h"

namespace desktop {

using engine::EventKeyboard;

InputRouter::InputRouter(engine::GLView* view, float pixelRatioX, float pixelRatioY)
    : view_(view), ratioX_(pixelRatioX), ratioY_(pixelRatioY) {
    // Room for ten fingers without reallocating; the vector still grows if more arrive.
    fingers_.reserve(10);
}

void InputRouter::setPixelRatio(float x, float y) {
    ratioX_ = x;
    ratioY_ = y;
}

EventKeyboard::KeyCode InputRouter::keyCodeFor(std::int32_t key) {
    using K = EventKeyboard::KeyCode;
    // SDL's letter codes are consecutive, and the engine's must be too: SDLK_c is SDLK_a + 2 and
    // becomes KEY_A + 2. The digits below rely on the same.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<K>(static_cast<int>(K::KEY_A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<K>(static_cast<int>(K::KEY_0) + (key - SDLK_0));
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return K::KEY_BACK;
        case SDLK_MENU:
        case SDLK_APPLICATION:
            return K::KEY_MENU;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return K::KEY_ENTER;
        case SDLK_SPACE:
            return K::KEY_SPACE;
        case SDLK_BACKSPACE:
            return K::KEY_BACKSPACE;
        case SDLK_TAB:
            return K::KEY_TAB;
        case SDLK_LEFT:
            return K::KEY_LEFT_ARROW;
        case SDLK_RIGHT:
            return K::KEY_RIGHT_ARROW;
        case SDLK_UP:
            return K::KEY_UP_ARROW;
        case SDLK_DOWN:
            return K::KEY_DOWN_ARROW;
        case SDLK_PAGEUP:
            return K::KEY_PG_UP;
        case SDLK_PAGEDOWN:
            return K::KEY_PG_DOWN;
        case SDLK_HOME:
            return K::KEY_HOME;
        case SDLK_END:
            return K::KEY_END;
        default:
            return K::KEY_NONE;
    }
}

// Looks up the touch id of an SDL finger. An unknown finger gives -1, or is registered when create
// is set. Ids are reused once released: with 1 and 3 in use, the next finger gets 2.
int InputRouter::touchIdForFinger(std::int64_t finger, bool create) {
    for (const Finger& f : fingers_)
        if (f.sdlId == finger) return f.touchId;
    if (!create) return -1;
    // The smallest id not in use; 0 is the mouse.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.touchId == id; })) ++id;
    fingers_.push_back(Finger{finger, id});
    return id;
}

void InputRouter::releaseFinger(std::int64_t finger) {
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [finger](const Finger& f) { return f.sdlId == finger; }),
                   fingers_.end());
}

// Forgetting the touches here makes handle() ignore a later button or finger release, so the view
// gets no end for a touch it was told is cancelled.
void InputRouter::cancelAll() {
    view_->cancelAllTouches();
    mouseDown_ = false;
    fingers_.clear();
}

bool InputRouter::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touch screens also report their fingers as a mouse; those come
            // through the finger events instead.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
            // Mouse positions are in window units: with a ratio of 2, x = 100 becomes frame pixel
            // 200.
            const float x = static_cast<float>(event.button.x) * ratioX_;
            const float y = static_cast<float>(event.button.y) * ratioY_;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                if (mouseDown_) return false;
                mouseDown_ = true;
                view_->handleTouchesBegin(0, x, y);
            } else {
                // The press was not passed on, or its touch has been cancelled since.
                if (!mouseDown_) return false;
                mouseDown_ = false;
                view_->handleTouchesEnd(0, x, y);
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            // Motion with no button held is hovering, which has no touch equivalent.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
            view_->handleTouchesMove(0, static_cast<float>(event.motion.x) * ratioX_,
                                     static_cast<float>(event.motion.y) * ratioY_);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const engine::Size frame = view_->getFrameSize();
            // SDL gives finger positions as fractions of the window, so they scale by the frame
            // size and not by the pixel ratio: 0.5 on a frame 1080 wide is 540.
            const float x = event.tfinger.x * frame.width;
            const float y = event.tfinger.y * frame.height;
            const std::int64_t finger = event.tfinger.fingerId;
            if (event.type == SDL_FINGERDOWN) {
                if (touchIdForFinger(finger, false) >= 0) return false;
                view_->handleTouchesBegin(touchIdForFinger(finger, true), x, y);
                return true;
            }
            const int id = touchIdForFinger(finger, false);
            if (id < 0) return false;
            if (event.type == SDL_FINGERMOTION) {
                view_->handleTouchesMove(id, x, y);
            } else {
                // The id was copied above, so the entry can go before the view hears of the end;
                // the finger count is then already down when the view reacts.
                releaseFinger(finger);
                view_->handleTouchesEnd(id, x, y);
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            // Done apart from the touches: releasing piano keys alone leaves the result false.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releasePianoKeys();
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && (mouseDown_ || !fingers_.empty())) {
                cancelAll();
                return true;
            }
            return false;
        case SDL_MOUSEWHEEL:
            return handleWheel(event);
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (handlePianoKey(event)) return true;
            const EventKeyboard::KeyCode code = keyCodeFor(event.key.keysym.sym);
            if (code == EventKeyboard::KeyCode::KEY_NONE) return false;
            if (event.type == SDL_KEYDOWN) {
                // Consumed without a second press reaching the view.
                if (event.key.repeat) return true;
                view_->handleKeyPressed(code);
            } else {
                view_->handleKeyReleased(code);
            }
            return true;
        }
        case SDL_DROPFILE: {
            if (event.drop.file == nullptr) return false;
            // SDL leaves the string to the receiver, so the path is copied before it is freed, and
            // it is freed even when no handler is set.
            const std::string path = event.drop.file;
            SDL_free(event.drop.file);
            if (fileDrop_) fileDrop_(path);
            return true;
        }
        default:
            return false;
    }
}

// --- wheel and keyboard piano -------------------------------------------------

bool InputRouter::handleWheel(const SDL_Event& event) {
    if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
    float x = event.wheel.preciseX;
    float y = event.wheel.preciseY;
    // SDL reports flipped scrolling with opposite signs; negating gives the view one convention.
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        x = -x;
        y = -y;
    }
    if (x == 0.f && y == 0.f) return false;
    view_->handleMouseScroll(static_cast<float>(event.wheel.mouseX) * ratioX_,
                             static_cast<float>(event.wheel.mouseY) * ratioY_, x, y);
    return true;
}

// SDL's scancodes are the USB HID usage ids the keyboard piano reads.
static_assert(SDL_SCANCODE_A == ComputerKeyboardPiano::kUsageA && SDL_SCANCODE_Z == ComputerKeyboardPiano::kUsageZ);
// The HID digit row runs 1 to 9 and then 0, so 1 and 0 are the ends of the range. These checks let
// handlePianoKey() use a scancode as a usage id with a plain cast.
static_assert(SDL_SCANCODE_1 == ComputerKeyboardPiano::kUsage1 && SDL_SCANCODE_0 == ComputerKeyboardPiano::kUsage0);
static_assert(SDL_SCANCODE_TAB == ComputerKeyboardPiano::kUsageTab &&
              SDL_SCANCODE_SPACE == ComputerKeyboardPiano::kUsageSpace);

void InputRouter::setKeyboardPiano(bool enabled) {
    // With the piano off, handlePianoKey() returns before it looks at releases, so a note still
    // held would never be ended.
    if (!enabled) releasePianoKeys();
    keyboardPiano_ = enabled;
}

bool InputRouter::handlePianoKey(const SDL_Event& event) {
    if (!keyboardPiano_) return false;
    // The scancode names the key's physical place, so the notes stay put whatever the keyboard
    // layout.
    const int usage = static_cast<int>(event.key.keysym.scancode);
    if (!ComputerKeyboardPiano::commandForUsage(usage)) return false;
    // A key with Ctrl, Alt or the system key held is a shortcut, not a note;
    // its release still ends a note that was playing.
    const bool shortcut = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
    if (event.type == SDL_KEYDOWN) {
        // A shortcut press is left to the engine keys, unless the key is already sounding a note.
        if (shortcut && !piano_.isDown(usage)) return false;
        // A held key repeats: no new press.
        if (event.key.repeat) return true;
        if (const std::optional<PianoCommandEvent> command = piano_.press(usage)) sendPiano(*command);
        return true;
    }
    // No note to end. A plain release is swallowed so the engine sees no release without a press;
    // with the modifier still held it goes on to the engine, as the shortcut's press did.
    if (!piano_.isDown(usage)) return !shortcut;
    if (const std::optional<PianoCommandEvent> command = piano_.release(usage)) sendPiano(*command);
    return true;
}

void InputRouter::releasePianoKeys() {
    for (const PianoCommandEvent& command : piano_.releaseAll()) sendPiano(command);
}

void InputRouter::sendPiano(const PianoCommandEvent& command) {
    // A sink replaces the connector; a command never goes to both.
    if (pianoSink_) {
        pianoSink_(command);
        return;
    }
    BlePianoConnector::getInstance()->pianoCommand(command.command, command.value, command.state);
}

}  // namespace desktop
