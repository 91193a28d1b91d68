#pragma once
// A key pressed or released. KEY_BACK and KEY_ESCAPE are the same code: the
// Android back key and the desktop escape key mean "go back / quit".

#include "engine/event/Event.h"

namespace engine {

class EventKeyboard : public Event {
public:
    enum class KeyCode {
        KEY_NONE = 0,
        KEY_BACK,
        KEY_ESCAPE = KEY_BACK,
        KEY_MENU,
        KEY_ENTER,
        KEY_SPACE,
        KEY_BACKSPACE,
        KEY_TAB,
        KEY_LEFT_ARROW,
        KEY_RIGHT_ARROW,
        KEY_UP_ARROW,
        KEY_DOWN_ARROW,
        KEY_DPAD_CENTER,
        KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
        KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
        KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
        KEY_PG_UP, KEY_PG_DOWN, KEY_HOME, KEY_END,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed) : Event(Type::KEYBOARD), keyCode_(keyCode), pressed_(isPressed) {}

    KeyCode getKeyCode() const { return keyCode_; }
    bool isPressed() const { return pressed_; }

    // An Android KeyEvent code (4 back, 82 menu, 66 enter, 19-23 d-pad, 7-16
    // digits, 29-54 letters, 62 space, 67 delete, 61 tab, 111 escape) as a
    // key code; KEY_NONE for the rest.
    static KeyCode fromAndroidKeyCode(int androidKeyCode);

private:
    KeyCode keyCode_;
    bool pressed_;
};

}  // namespace engine
