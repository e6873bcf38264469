// SdlInput: turns SDL2 window events into InputEvents for InputState (used by the window).
//
// - Mouse and touch positions become pixels with the origin at the bottom-left.
// - SDL's own mouse-from-touch and touch-from-mouse events are dropped: InputState does that
//   simulation itself, switchably. Key auto-repeat is dropped too.
// - SDL finger ids (64-bit, arbitrary) become small ids: the lowest free number from 0.
// - In relative mode (the mouse is captured) mouse movement becomes MouseMotion with SDL's raw
//   relative motion (y flipped to point up), and no pointer moves are reported.
#pragma once

#include "engine/input/Input.h"

#include <cstdint>
#include <vector>

union SDL_Event;

namespace vx {

// The Key of an SDL scancode (layout-independent position), Key::None when it has none.
Key KeyFromSdlScancode(int scancode);

class SdlEventTranslator {
public:
    // Appends the events for one SDL event; width and height are the window's size in pixels
    // (touch coordinates are fractions of it, and y is flipped with it).
    void Translate(const SDL_Event& event, int width, int height, std::vector<InputEvent>& out);
    // Whether the window has put the mouse into relative mode (captured).
    void SetRelativeMode(bool relative) { relative_ = relative; }
    bool IsRelativeMode() const { return relative_; }

private:
    int FingerFor(int64_t sdlFinger, bool create);
    void ReleaseFinger(int64_t sdlFinger);

    struct Finger {
        int64_t sdl;
        int id;
    };
    std::vector<Finger> fingers_;
    bool relative_ = false;
};

}  // namespace vx
