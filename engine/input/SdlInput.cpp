/*
 * Translates SDL events into the engine's input events, appending zero or one to the caller's list
 * for each call of Translate. Keys go through KeyFromSdlScancode, and fingers through the fingers_
 * table, which gives SDL's finger ids small numbers from touch down to touch up. Positions are
 * turned from SDL's top-left origin to a bottom-left one. Mouse events SDL makes from touches, and
 * touches it makes from the mouse, are dropped so that one gesture is not reported twice.
 */
#include "engine/input/SdlInput.h"

#include <algorithm>

#include <SDL.h>

namespace vx {

// Scancodes stand for the place of a key on the keyboard, not the letter printed on it, so the
// result does not change with the user's layout.
Key KeyFromSdlScancode(int scancode) {
    // The four ranges are mapped by offset: SDL_SCANCODE_C is two past A and becomes Key::A + 2.
    // This needs the Key values of each range to be consecutive and in SDL's order, so a value
    // inserted among them shifts the keys after it.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    // SDL places 0 after 9, on the number row and the keypad alike, so both zeros are left to the
    // switch.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (scancode - SDL_SCANCODE_F1));
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (scancode - SDL_SCANCODE_KP_1));
    switch (scancode) {
        case SDL_SCANCODE_0: return Key::Alpha0;
        case SDL_SCANCODE_KP_0: return Key::Keypad0;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
        case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
        case SDL_SCANCODE_COMMA: return Key::Comma;
        case SDL_SCANCODE_PERIOD: return Key::Period;
        case SDL_SCANCODE_SLASH: return Key::Slash;
        case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
        case SDL_SCANCODE_GRAVE: return Key::BackQuote;
        case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
        case SDL_SCANCODE_KP_PLUS: return Key::KeypadPlus;
        case SDL_SCANCODE_KP_MINUS: return Key::KeypadMinus;
        case SDL_SCANCODE_KP_MULTIPLY: return Key::KeypadMultiply;
        case SDL_SCANCODE_KP_DIVIDE: return Key::KeypadDivide;
        case SDL_SCANCODE_KP_PERIOD: return Key::KeypadPeriod;
        case SDL_SCANCODE_AC_BACK: return Key::Back;  // Android's back gesture arrives as this key
        // Translate drops keys that give None, F13 and above among them.
        default: return Key::None;
    }
}

// Returns the id of a finger already in the table, or -2 for an unknown one when create is false.
// Ids start at 0, so -2 cannot be mistaken for one.
int SdlEventTranslator::FingerFor(int64_t sdlFinger, bool create) {
    for (const Finger& f : fingers_)
        if (f.sdl == sdlFinger) return f.id;
    if (!create) return -2;
    // Takes the lowest id not in use: with 0, 1 and 2 down, lifting 1 lets the next finger become
    // 1 while the others keep theirs.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) ++id;
    fingers_.push_back({sdlFinger, id});
    return id;
}

void SdlEventTranslator::ReleaseFinger(int64_t sdlFinger) {
    std::erase_if(fingers_, [sdlFinger](const Finger& f) { return f.sdl == sdlFinger; });
}

void SdlEventTranslator::Translate(const SDL_Event& event, int width, int height, std::vector<InputEvent>& out) {
    // Pixel rows run from 0 to height - 1, so at height 720 row 0 becomes 719 and row 719 becomes
    // 0.
    auto mousePoint = [height](int x, int y) {
        return Vec2(static_cast<float>(x), static_cast<float>(height - 1 - y));
    };
    // SDL gives touches as fractions of the window, so there is no last row to subtract: (0.5,
    // 0.25) in 1280 x 720 becomes (640, 540).
    auto touchPoint = [width, height](float x, float y) {
        return Vec2(x * static_cast<float>(width), (1.0f - y) * static_cast<float>(height));
    };
    // SDL numbers the middle button before the right one; here right is 1 and middle is 2. Further
    // buttons give -1 and are dropped below.
    auto mouseButton = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };

    switch (event.type) {
        case SDL_MOUSEMOTION:
            // SDL also reports this touch as a finger event, which is handled further down.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            // In relative mode only the distance moved is reported, with y negated to point up: 40
            // right and 5 down becomes (40, -5). Events without movement add nothing.
            if (relative_) {
                if (event.motion.xrel != 0 || event.motion.yrel != 0)
                    out.push_back(InputEvent::MouseMotion(
                        Vec2(static_cast<float>(event.motion.xrel), static_cast<float>(-event.motion.yrel))));
                return;
            }
            out.push_back(InputEvent::PointerMove(mousePoint(event.motion.x, event.motion.y)));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return;
            int b = mouseButton(event.button.button);
            if (b < 0) return;
            Vec2 p = mousePoint(event.button.x, event.button.y);
            out.push_back(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::PointerDown(p, b) : InputEvent::PointerUp(p, b));
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
            // A flipped direction means the system has reversed the values for natural scrolling;
            // the sign turns them back.
            float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            out.push_back(InputEvent::Wheel(Vec2(event.wheel.preciseX, event.wheel.preciseY) * sign));
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Holding a key makes SDL send more key-down events; dropping them leaves one KeyDown
            // for each press.
            if (event.key.repeat) return;
            Key k = KeyFromSdlScancode(event.key.keysym.scancode);
            if (k == Key::None) return;
            out.push_back(event.type == SDL_KEYDOWN ? InputEvent::KeyDown(k) : InputEvent::KeyUp(k));
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse of the touch-mouse test: this touch was made from a mouse event that is
            // already reported.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            const int64_t sdlFinger = event.tfinger.fingerId;
            const Vec2 p = touchPoint(event.tfinger.x, event.tfinger.y);
            if (event.type == SDL_FINGERDOWN) {
                out.push_back(InputEvent::TouchDown(FingerFor(sdlFinger, true), p));
            } else if (event.type == SDL_FINGERMOTION) {
                // Only a touch down adds a finger. A motion with no known start, such as one after
                // focus was lost, is dropped.
                int id = FingerFor(sdlFinger, false);
                if (id != -2) out.push_back(InputEvent::TouchMove(id, p));
            } else {
                // The id must be read before ReleaseFinger frees it for the next touch.
                int id = FingerFor(sdlFinger, false);
                if (id != -2) out.push_back(InputEvent::TouchUp(id, p));
                ReleaseFinger(sdlFinger);
            }
            return;
        }
        // Typed text is separate from the key events, so one key press can produce both a KeyDown
        // and a text event.
        case SDL_TEXTINPUT: out.push_back(InputEvent::TextTyped(event.text.text)); return;
        case SDL_QUIT: out.push_back(InputEvent::QuitRequest()); return;
        case SDL_DROPFILE:
            // SDL hands over the path's memory.
            if (event.drop.file != nullptr) {
                // The path must be read before it is freed. The event still holds the old pointer
                // afterwards, so the same drop event must not be translated twice.
                out.push_back(InputEvent::FileDropped(event.drop.file));
                SDL_free(event.drop.file);
            }
            return;
        case SDL_WINDOWEVENT:
            // SDL sends this one for size changes made by the program as well as by the user.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                out.push_back(InputEvent::Resize(event.window.data1, event.window.data2));
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                out.push_back(InputEvent::FocusLost());
                // Held fingers get no TouchUp here. Their later motions and lifts find no id and
                // are dropped, so FocusLost is the last event that concerns them, and new touches
                // count from 0 again.
                fingers_.clear();
            }
            return;
        default: return;
    }
}

}  // namespace vx
