#pragma once
// Turns SDL input events into the engine's touches and keys, the way a phone
// delivers them: the left mouse button is touch 0 (down = began, motion while
// down = moved, up = ended), each touch-screen finger is a touch of its own
// (ids from 1), losing the window focus cancels every touch that is down, and
// Escape or the Android back key is the engine's back key. Coordinates go to
// the view in frame pixels, origin top-left. A file dropped on the window goes
// to the file-drop handler, if one is set. Main thread only.
//
// The mouse wheel and a touchpad's two-finger scroll (SDL's precise deltas)
// go to the view as scrolls at the mouse position. With the keyboard piano on
// (ComputerKeyboardPiano), its keys go to the piano connector as commands,
// exactly as a MIDI keyboard's do, and are not engine keys as well; a key
// repeat is no new press, and losing the focus releases the keys held.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/event/EventKeyboard.h"
#include "piano/ComputerKeyboardPiano.h"

union SDL_Event;

namespace engine {
class GLView;
}

namespace desktop {

class InputRouter {
public:
    // `view` must outlive the router. The ratios turn window units into frame
    // pixels (SDLGLView::getPixelRatioX/Y; 1 on X11).
    explicit InputRouter(engine::GLView* view, float pixelRatioX = 1.f, float pixelRatioY = 1.f);

    void setPixelRatio(float x, float y);

    // True when the event was input and went to the view (or, for a dropped
    // file, to the drop handler). A dropped file's name is freed here.
    bool handle(const SDL_Event& event);

    // Called with the full path of each file dropped on the window.
    using FileDropHandler = std::function<void(const std::string& path)>;
    void setFileDropHandler(FileDropHandler handler) { fileDrop_ = std::move(handler); }

    bool isMouseDown() const { return mouseDown_; }
    std::size_t getFingerCount() const { return fingers_.size(); }

    // The engine key for an SDL key code (SDL_Keycode); KEY_NONE when it has none.
    static engine::EventKeyboard::KeyCode keyCodeFor(std::int32_t sdlKey);

    // --- the computer keyboard as a piano ---------------------------------
    // Where the keyboard piano's commands go; by default the piano connector
    // (BlePianoConnector::pianoCommand).
    using PianoSink = std::function<void(const PianoCommandEvent&)>;
    void setKeyboardPiano(bool enabled);
    bool isKeyboardPianoEnabled() const { return keyboardPiano_; }
    void setPianoSink(PianoSink sink) { pianoSink_ = std::move(sink); }

private:
    bool handleWheel(const SDL_Event& event);
    // True when the key event belongs to the keyboard piano (and was handled).
    bool handlePianoKey(const SDL_Event& event);
    void releasePianoKeys();
    void sendPiano(const PianoCommandEvent& command);

    int touchIdForFinger(std::int64_t finger, bool create);
    void releaseFinger(std::int64_t finger);
    void cancelAll();

    engine::GLView* view_;
    float ratioX_;
    float ratioY_;
    bool mouseDown_ = false;
    struct Finger {
        std::int64_t sdlId;
        int touchId;
    };
    std::vector<Finger> fingers_;
    FileDropHandler fileDrop_;
    bool keyboardPiano_ = false;
    ComputerKeyboardPiano piano_;
    PianoSink pianoSink_;
};

}  // namespace desktop
