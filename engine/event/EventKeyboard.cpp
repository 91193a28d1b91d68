/*
 * Translates Android key codes into the engine's own through a switch for single keys and offset
 * arithmetic for digits and letters.
 */
#include "engine/event/EventKeyboard.h"

namespace engine {

EventKeyboard::KeyCode EventKeyboard::fromAndroidKeyCode(int code) {
    using K = KeyCode;
    switch (code) {
        case 4: return K::KEY_BACK;
        case 111: return K::KEY_ESCAPE;
        case 82: return K::KEY_MENU;
        case 66: return K::KEY_ENTER;
        case 62: return K::KEY_SPACE;
        case 67: return K::KEY_BACKSPACE;
        case 61: return K::KEY_TAB;
        case 19: return K::KEY_UP_ARROW;
        case 20: return K::KEY_DOWN_ARROW;
        case 21: return K::KEY_LEFT_ARROW;
        case 22: return K::KEY_RIGHT_ARROW;
        case 23: return K::KEY_DPAD_CENTER;
        default: break;
    }
    // Digits and letters are consecutive in both numberings, so the offset carries over: 9 gives
    // KEY_0 + 2, KEY_2. Reordering those enumerators would break this.
    if (code >= 7 && code <= 16) return static_cast<K>(static_cast<int>(K::KEY_0) + (code - 7));
    if (code >= 29 && code <= 54) return static_cast<K>(static_cast<int>(K::KEY_A) + (code - 29));
    return K::KEY_NONE;
}

}  // namespace engine
