// Input: touches, pointer, keys, named axes and scroll wheel, with per-frame edges.
//
// Sections: Keys | Events | InputState | Input (static facade)
//
// - Screen coordinates are pixels with the origin at the bottom-left corner of the window.
// - Events are queued by the window (or a script) and applied at the start of a frame by
//   BeginFrame; "down this frame" and "up this frame" hold for exactly that frame. A press and a
//   release inside one frame are both seen (down and up are both true, held is false).
// - A touch that begins and ends inside one frame is reported as Began this frame and Ended the
//   next, so every touch shows both phases.
// - The game may capture the mouse (first-person look): the window then hides the cursor, keeps
//   the pointer at the middle of the window and reports raw, unaccelerated mouse movement as
//   MouseMotion events instead of pointer moves.
// - By default the first finger also drives the pointer and button 0, as on phones where the
//   game reads "the pointer"; the mouse can be made to act as a touch as well (both switchable).
// - Main thread only. The facade reads the process-wide state (Input::State()).
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// =============================================================================================
// Keys

enum class Key : uint16_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Space, Return, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Minus, Equals, LeftBracket, RightBracket, Semicolon, Quote, Comma, Period, Slash, Backslash, BackQuote,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadEnter, KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod,
    Back,  // the platform's back gesture or button (Android's back, a remote's back key)
    Count
};

// The key's name as scripts spell it ("Escape", "LeftShift", "Alpha1"); "" for None.
std::string_view KeyName(Key key);
// Looks a key up by name, ignoring case and spaces ("escape", "left shift"), with a few
// aliases ("1" = Alpha1, "LeftCtrl" = LeftControl, "Enter" = Return, "Up" = UpArrow).
// Key::None when unknown.
Key KeyFromName(std::string_view name);

// =============================================================================================
// Events

enum class InputEventType : uint8_t {
    PointerDown,  // position, button
    PointerMove,  // position
    PointerUp,    // position, button
    KeyDown,      // key
    KeyUp,        // key
    TouchDown,    // fingerId, position
    TouchMove,    // fingerId, position
    TouchUp,      // fingerId, position
    TouchCancel,  // fingerId
    Wheel,        // wheel (x, y); positive y scrolls up
    Text,         // text typed (UTF-8)
    Quit,         // the window was asked to close
    Click,        // text = object name to click; ifPresent = skip quietly when absent. A script's
                  // request, played as a tap by the app (ScriptTaps); the input state ignores it
    Resize,       // position = new screen size in pixels
    FocusLost,    // releases every key and button and cancels every touch
    Drag,         // text = object name to press, position = where to release, seconds = how long
                  // the move takes. A script's request, played by the app as a press at the
                  // object, a move and a release (ScriptTaps); the input state ignores it
    MouseMotion,  // position = raw movement of a captured mouse in pixels (x right, y up)
    FileDrop,     // text = path of a file dropped on the window
};

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    Vec2 position{0.0f, 0.0f};  // pixels, origin bottom-left (Resize: width, height)
    int button = 0;             // 0 primary, 1 secondary (right), 2 middle
    int fingerId = 0;
    Key key = Key::None;
    Vec2 wheel{0.0f, 0.0f};
    std::string text;
    bool ifPresent = false;
    float seconds = 0.0f;  // Drag: duration of the move, unscaled seconds

    static InputEvent PointerDown(Vec2 p, int button = 0);
    static InputEvent PointerMove(Vec2 p);
    static InputEvent PointerUp(Vec2 p, int button = 0);
    static InputEvent KeyDown(Key k);
    static InputEvent KeyUp(Key k);
    static InputEvent TouchDown(int finger, Vec2 p);
    static InputEvent TouchMove(int finger, Vec2 p);
    static InputEvent TouchUp(int finger, Vec2 p);
    static InputEvent TouchCancel(int finger);
    static InputEvent Wheel(Vec2 delta);
    static InputEvent TextTyped(std::string utf8);
    static InputEvent QuitRequest();
    static InputEvent Click(std::string objectName, bool ifPresent = false);
    static InputEvent Drag(std::string objectName, Vec2 to, float seconds);
    static InputEvent Resize(int width, int height);
    static InputEvent FocusLost();
    static InputEvent MouseMotion(Vec2 delta);
    static InputEvent FileDropped(std::string path);
};

// =============================================================================================
// InputState

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vec2 position{0.0f, 0.0f};       // pixels, origin bottom-left
    Vec2 deltaPosition{0.0f, 0.0f};  // movement since the previous frame (zero when Began)
    float deltaTime = 0.0f;          // unscaled seconds between its last two changes (0 when Began)
    TouchPhase phase = TouchPhase::Canceled;
};

// Smoothing of the keyboard axes "Horizontal" and "Vertical" (per second, like a spring-less
// ramp): the value moves toward the pressed direction at sensitivity and back to 0 at gravity;
// with snap, reversing jumps through 0 at once.
struct AxisSettings {
    float sensitivity = 3.0f;  // units per second toward -1 or 1
    float gravity = 3.0f;      // units per second back toward 0
    bool snap = true;
};

// Finger id of the touch the mouse makes when the mouse simulates a touch.
inline constexpr int kMouseFingerId = -1;

class InputState {
public:
    InputState();

    // --- Frame -------------------------------------------------------------------------------
    // Starts a frame: clears last frame's edges, applies the events in order, then updates the
    // axes with the unscaled frame time. Events that would hide an edge (a touch lifted in the
    // frame it began) are carried to the next frame.
    void BeginFrame(std::span<const InputEvent> events, float unscaledDt);
    // Forgets everything: keys, buttons, touches, pending events, quit (not the settings).
    void Reset();

    // --- Settings ----------------------------------------------------------------------------
    bool multiTouchEnabled() const { return multiTouch_; }
    // Off: only the first finger on the screen is reported; further fingers are ignored.
    void SetMultiTouchEnabled(bool on) { multiTouch_ = on; }
    bool mouseSimulatesTouch() const { return mouseTouch_; }
    // On: button 0 of the mouse also makes a touch (finger kMouseFingerId).
    void SetMouseSimulatesTouch(bool on) { mouseTouch_ = on; }
    bool touchesSimulateMouse() const { return touchMouse_; }
    // On (default): the first finger also moves the pointer and presses button 0.
    void SetTouchesSimulateMouse(bool on) { touchMouse_ = on; }
    // Factor from pointer pixels to "Mouse X"/"Mouse Y" units (default 0.1).
    void SetMouseAxisScale(float scale) { mouseAxisScale_ = scale; }
    float mouseAxisScale() const { return mouseAxisScale_; }
    AxisSettings& keyAxisSettings() { return axisSettings_; }

    // --- Screen ------------------------------------------------------------------------------
    void SetScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // --- Touches -----------------------------------------------------------------------------
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Touch i of this frame (0 <= i < touchCount()); out of range gives a Canceled touch
    // with fingerId -1.
    const Touch& GetTouch(int i) const;
    const std::vector<Touch>& touches() const { return touches_; }

    // --- Pointer -----------------------------------------------------------------------------
    // Pointer position in pixels (z is 0).
    Vec3 mousePosition() const { return Vec3(pointer_.x, pointer_.y, 0.0f); }
    // Whether a pointer event (move, press, release, or a finger standing in for the mouse)
    // has arrived since the state was made or Reset. Without one the position is only a corner:
    // a headless run has no pointer hovering anything.
    bool pointerPresent() const { return pointerPresent_; }
    // Pointer movement this frame in pixels.
    Vec2 pointerDelta() const { return pointer_ - pointerAtFrameStart_; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    // Wheel movement this frame (x, y); positive y scrolls up.
    Vec2 mouseScrollDelta() const { return wheel_; }

    // --- Mouse capture -----------------------------------------------------------------------
    // Asks for the mouse to be captured (true) or released: while captured the window hides the
    // cursor, holds the pointer in the middle of the window and reports raw movement only
    // (MouseMotion). Headless, only the request is kept. Reset() releases it.
    void SetCursorCaptured(bool captured) { cursorCaptured_ = captured; }
    bool cursorCaptured() const { return cursorCaptured_; }
    // Raw movement of the captured mouse this frame in pixels (x right, y up), without pointer
    // acceleration; zero while the mouse is not captured.
    Vec2 mouseMotion() const { return motion_; }

    // --- Keys --------------------------------------------------------------------------------
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    // By name (see KeyFromName); an unknown name is false and logged once.
    bool GetKey(std::string_view name) const;
    bool GetKeyDown(std::string_view name) const;
    bool GetKeyUp(std::string_view name) const;
    bool anyKey() const;
    bool anyKeyDown() const;

    // --- Axes --------------------------------------------------------------------------------
    // "Horizontal", "Vertical" (A/D or arrows, W/S or arrows; smoothed to [-1, 1]),
    // "Mouse X", "Mouse Y" (pointer movement plus captured mouse movement this frame ×
    // mouseAxisScale), "Mouse ScrollWheel"
    // (wheel y × 0.1). An unknown name is 0 and logged once.
    float GetAxis(std::string_view name) const;
    // As GetAxis, without smoothing: the keyboard axes are -1, 0 or 1.
    float GetAxisRaw(std::string_view name) const;

    // --- Other events of this frame ------------------------------------------------------------
    // Text typed this frame (UTF-8).
    const std::string& inputString() const { return text_; }
    // Paths of the files dropped on the window this frame, in the order they came.
    const std::vector<std::string>& droppedFiles() const { return dropped_; }
    // True once a quit was asked for (stays true until Reset).
    bool quitRequested() const { return quit_; }

private:
    struct TouchSlot {
        Touch touch;
        bool began = false;  // Began this frame
        bool ended = false;  // Ended or Canceled this frame
        float sinceChange = 0.0f;  // unscaled seconds since the last change
    };
    static constexpr int kButtons = 3;
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);

    void Apply(const InputEvent& e, bool synthetic);
    void ApplyTouch(const InputEvent& e, bool synthetic);
    void SetButton(int button, bool down);
    void SetKeyState(Key key, bool down);
    void ReleaseEverything();
    TouchSlot* FindTouch(int finger);
    void UpdateAxes(float dt);
    void SyncTouchList();

    // settings
    bool multiTouch_ = true;
    bool mouseTouch_ = false;
    bool touchMouse_ = true;
    float mouseAxisScale_ = 0.1f;
    AxisSettings axisSettings_;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;

    // keys and buttons: held, and the edges of this frame
    bool keyHeld_[kKeys] = {};
    bool keyDown_[kKeys] = {};
    bool keyUp_[kKeys] = {};
    bool buttonHeld_[kButtons] = {};
    bool buttonDown_[kButtons] = {};
    bool buttonUp_[kButtons] = {};

    // pointer and wheel
    Vec2 pointer_{0.0f, 0.0f};
    bool pointerPresent_ = false;
    Vec2 pointerAtFrameStart_{0.0f, 0.0f};
    Vec2 wheel_{0.0f, 0.0f};
    Vec2 motion_{0.0f, 0.0f};     // captured mouse movement this frame
    bool cursorCaptured_ = false;

    // touches
    std::vector<TouchSlot> slots_;       // in order of arrival
    std::vector<Touch> touches_;         // this frame's view of slots_
    std::vector<int> blockedFingers_;    // fingers whose further events wait for the next frame
    std::vector<int> ignoredFingers_;    // fingers refused while multi-touch was off
    std::vector<InputEvent> carried_;    // events moved to the next frame
    int primaryFinger_ = 0;              // finger driving the pointer
    bool hasPrimaryFinger_ = false;

    // axes
    float horizontal_ = 0.0f;
    float vertical_ = 0.0f;

    // others
    std::string text_;
    std::vector<std::string> dropped_;
    bool quit_ = false;
};

// =============================================================================================
// Input: static facade on the process-wide state, named as the game expects.

class Input {
public:
    // The process-wide state the window feeds and the game reads: the process's own, or the
    // one put in its place by Use (a replay feeds its recorded input to the battle's scene and
    // the viewer's own input to its timeline).
    static InputState& State();
    // Makes `state` the state read until the next call; null goes back to the process's own.
    // Returns the state in use before.
    static InputState* Use(InputState* state);

    static bool GetKey(Key k) { return State().GetKey(k); }
    static bool GetKeyDown(Key k) { return State().GetKeyDown(k); }
    static bool GetKeyUp(Key k) { return State().GetKeyUp(k); }
    static bool GetKey(std::string_view name) { return State().GetKey(name); }
    static bool GetKeyDown(std::string_view name) { return State().GetKeyDown(name); }
    static bool GetKeyUp(std::string_view name) { return State().GetKeyUp(name); }
    static bool anyKey() { return State().anyKey(); }
    static bool anyKeyDown() { return State().anyKeyDown(); }
    static bool GetMouseButton(int b) { return State().GetMouseButton(b); }
    static bool GetMouseButtonDown(int b) { return State().GetMouseButtonDown(b); }
    static bool GetMouseButtonUp(int b) { return State().GetMouseButtonUp(b); }
    static Vec3 mousePosition() { return State().mousePosition(); }
    static Vec2 mouseScrollDelta() { return State().mouseScrollDelta(); }
    static void SetCursorCaptured(bool captured) { State().SetCursorCaptured(captured); }
    static bool cursorCaptured() { return State().cursorCaptured(); }
    static Vec2 mouseMotion() { return State().mouseMotion(); }
    static float GetAxis(std::string_view name) { return State().GetAxis(name); }
    static float GetAxisRaw(std::string_view name) { return State().GetAxisRaw(name); }
    static int touchCount() { return State().touchCount(); }
    static const Touch& GetTouch(int i) { return State().GetTouch(i); }
    static bool multiTouchEnabled() { return State().multiTouchEnabled(); }
    static void SetMultiTouchEnabled(bool on) { State().SetMultiTouchEnabled(on); }
    static bool mouseSimulatesTouch() { return State().mouseSimulatesTouch(); }
    static void SetMouseSimulatesTouch(bool on) { State().SetMouseSimulatesTouch(on); }
    static const std::string& inputString() { return State().inputString(); }
    static int screenWidth() { return State().screenWidth(); }
    static int screenHeight() { return State().screenHeight(); }
};

}  // namespace vx
