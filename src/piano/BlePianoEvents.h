#pragma once
// The piano's events as the native side sees them: the error type of a lost
// link, the command codes of the keys and buttons, and the names of the
// notifications the connector posts. The one home of these values.

#include <cstdint>

// Carried as a 32-bit integer whose values the host chooses. Every value means
// the link is down; only BLE_PIANO_ERROR_NO_BLE has a meaning of its own.
enum BlePianoErrorType : std::int32_t {
    BLE_PIANO_ERROR_NONE = 0,    // no particular cause (also: the desktop keyboard went away)
    BLE_PIANO_ERROR_NO_BLE = 1,  // the phone has no Bluetooth 4.0 (LE)
    // The desktop's own value: start() found no MIDI keyboard to open (no
    // input port, or no MIDI system at all).
    BLE_PIANO_ERROR_NO_KEYBOARD = 2,
};

namespace BlePiano {

// The tip both delegates show for BLE_PIANO_ERROR_NO_BLE.
inline constexpr const char* kNoBleTip = "设备不支持蓝牙4.0";

// Command codes 0 to kLastKeyCommand are keys, numbered upward from 1, a C;
// a non-zero state presses the key, state 0 releases it.
inline constexpr unsigned kLastKeyCommand = 132;
inline constexpr unsigned kModeCommand = 135;
inline constexpr unsigned kSelectCommand = 136;

// True for key codes whose remainder modulo 12 is 2, 4, 7, 9 or 11.
constexpr bool isBlackKey(unsigned key) {
    const unsigned r = key % 12;
    return r == 2 || r == 4 || r == 7 || r == 9 || r == 11;
}

// The tip both delegates show for BLE_PIANO_ERROR_NO_KEYBOARD: what was not
// found and what to check (the computer keyboard plays meanwhile).
inline constexpr const char* kNoKeyboardTitle = "没有找到MIDI键盘";
inline constexpr const char* kNoKeyboardTip =
    "请检查：MIDI键盘已用USB线连接并打开电源；其他程序没有占用它；"
    "用 viduv --list-midi 可以看到它的端口，用 --midi-in 选择它。"
    "没有MIDI键盘也可以用电脑键盘弹奏：Z S X D C V G B H N J M 和 Q 2 W 3 E R 5 T 6 Y 7 U。";

// Posted through the engine's notification center with no object.
inline constexpr const char* kConnectNotification = "bleConnect";
inline constexpr const char* kDisconnectNotification = "bleDisconnect";
inline constexpr const char* kModeNotification = "bleMode";
inline constexpr const char* kSelectNotification = "bleSelect";
inline constexpr const char* kBlackDownNotification = "bleBlackDown";
inline constexpr const char* kWhiteDownNotification = "bleWhiteDown";

}  // namespace BlePiano
