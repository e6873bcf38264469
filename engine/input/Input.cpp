/*
 * Turns queued input events into per-frame state that game code can poll. BeginFrame clears the
 * old edges, ages the touches, replays carried events, applies the new ones and then derives the
 * touch list and the smoothed axes; the getters only read the result. Apply and ApplyTouch call
 * each other to let touches act as the mouse and the mouse as a touch. An event that would hide a
 * touch phase waits in carried_ for the next frame. The static facade at the end chooses which
 * InputState is read.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <unordered_map>

namespace vx {

// =============================================================================================
// Key names

namespace {

// Indexed by the Key value, so the order must match the enum exactly. Slot 0 belongs to None and
// stays empty.
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kKeyNames = {
    "",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Escape", "Space", "Return", "Backspace", "Tab", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Semicolon", "Quote", "Comma", "Period", "Slash",
    "Backslash", "BackQuote",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadEnter", "KeypadPlus", "KeypadMinus", "KeypadMultiply", "KeypadDivide", "KeypadPeriod",
    "Back",
};
// With too few names the array's tail would be empty strings and this check fails; too many do not
// compile. It proves the count, not that the names in between are in order.
static_assert(kKeyNames.back() == "Back", "key name table out of step with Key");

// Lower case without spaces or underscores: "Left Shift" -> "leftshift".
std::string Normalise(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == ' ' || c == '_') continue;
        // The cast to unsigned char matters: std::tolower is undefined for negative values, which
        // a plain char holds for non-ASCII bytes where char is signed.
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Builds the name table once, on the first lookup. emplace keeps an existing entry, so where two
// spellings collide the earlier one wins and an alias can't displace a key's own name.
const std::unordered_map<std::string, Key>& KeyLookup() {
    static const std::unordered_map<std::string, Key> table = [] {
        std::unordered_map<std::string, Key> t;
        // Starts at 1 so that None's empty name is not in the table and an empty query finds
        // nothing.
        for (size_t i = 1; i < kKeyNames.size(); ++i) t.emplace(Normalise(kKeyNames[i]), static_cast<Key>(i));
        for (int d = 0; d <= 9; ++d) {
            // Relies on the digit keys being consecutive in the enum: "3" becomes Alpha0 + 3,
            // which is Alpha3, and "[3]" becomes Keypad3.
            t.emplace(std::to_string(d), static_cast<Key>(static_cast<int>(Key::Alpha0) + d));
            t.emplace("[" + std::to_string(d) + "]", static_cast<Key>(static_cast<int>(Key::Keypad0) + d));
        }
        // These go in as written, while queries are normalised first, so a new alias must already
        // be lower case without spaces or underscores or it will not be found.
        const std::pair<const char*, Key> aliases[] = {
            {"esc", Key::Escape},           {"enter", Key::Return},          {"leftctrl", Key::LeftControl},
            {"rightctrl", Key::RightControl}, {"ctrl", Key::LeftControl},    {"shift", Key::LeftShift},
            {"alt", Key::LeftAlt},          {"up", Key::UpArrow},            {"down", Key::DownArrow},
            {"left", Key::LeftArrow},       {"right", Key::RightArrow},      {"del", Key::Delete},
            {"pgup", Key::PageUp},          {"pgdown", Key::PageDown},       {"-", Key::Minus},
            {"=", Key::Equals},             {",", Key::Comma},               {".", Key::Period},
            {"/", Key::Slash},              {"`", Key::BackQuote},
        };
        for (const auto& [name, key] : aliases) t.emplace(name, key);
        return t;
    }();
    return table;
}

// Logs a message once per distinct text (unknown key and axis names in game code).
void WarnOnce(const std::string& message) {
    static std::set<std::string> seen;
    // insert reports true only for text not seen before, so a bad name polled each frame logs one
    // line.
    if (seen.insert(message).second) Log::Warning(message);
}

size_t KeyIndex(Key k) { return static_cast<size_t>(k); }
// Guards the key arrays: None and values from Count upward are rejected before they can be used as
// an index.
bool ValidKey(Key k) { return k != Key::None && static_cast<size_t>(k) < static_cast<size_t>(Key::Count); }

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

std::string_view KeyName(Key key) {
    size_t i = KeyIndex(key);
    return i < kKeyNames.size() ? kKeyNames[i] : std::string_view();
}

Key KeyFromName(std::string_view name) {
    const auto& table = KeyLookup();
    auto it = table.find(Normalise(name));
    return it == table.end() ? Key::None : it->second;
}

// =============================================================================================
// Events

InputEvent InputEvent::PointerDown(Vec2 p, int button) {
    InputEvent e;
    e.type = InputEventType::PointerDown;
    e.position = p;
    e.button = button;
    return e;
}
InputEvent InputEvent::PointerMove(Vec2 p) {
    InputEvent e;
    e.type = InputEventType::PointerMove;
    e.position = p;
    return e;
}
InputEvent InputEvent::PointerUp(Vec2 p, int button) {
    InputEvent e;
    e.type = InputEventType::PointerUp;
    e.position = p;
    e.button = button;
    return e;
}
InputEvent InputEvent::KeyDown(Key k) {
    InputEvent e;
    e.type = InputEventType::KeyDown;
    e.key = k;
    return e;
}
InputEvent InputEvent::KeyUp(Key k) {
    InputEvent e;
    e.type = InputEventType::KeyUp;
    e.key = k;
    return e;
}
InputEvent InputEvent::TouchDown(int finger, Vec2 p) {
    InputEvent e;
    e.type = InputEventType::TouchDown;
    e.fingerId = finger;
    e.position = p;
    return e;
}
InputEvent InputEvent::TouchMove(int finger, Vec2 p) {
    // A move carries the same fields as a down, so only the type is changed; TouchUp does the
    // same.
    InputEvent e = TouchDown(finger, p);
    e.type = InputEventType::TouchMove;
    return e;
}
InputEvent InputEvent::TouchUp(int finger, Vec2 p) {
    InputEvent e = TouchDown(finger, p);
    e.type = InputEventType::TouchUp;
    return e;
}
InputEvent InputEvent::TouchCancel(int finger) {
    // Carries no position: the field stays at (0, 0), which is why ApplyTouch leaves a cancelled
    // touch where it was.
    InputEvent e;
    e.type = InputEventType::TouchCancel;
    e.fingerId = finger;
    return e;
}
InputEvent InputEvent::Wheel(Vec2 delta) {
    InputEvent e;
    e.type = InputEventType::Wheel;
    e.wheel = delta;
    return e;
}
InputEvent InputEvent::TextTyped(std::string utf8) {
    InputEvent e;
    e.type = InputEventType::Text;
    e.text = std::move(utf8);
    return e;
}
InputEvent InputEvent::QuitRequest() {
    InputEvent e;
    e.type = InputEventType::Quit;
    return e;
}
InputEvent InputEvent::Click(std::string objectName, bool ifPresent) {
    InputEvent e;
    e.type = InputEventType::Click;
    e.text = std::move(objectName);
    e.ifPresent = ifPresent;
    return e;
}
InputEvent InputEvent::Drag(std::string objectName, Vec2 to, float seconds) {
    InputEvent e;
    e.type = InputEventType::Drag;
    e.text = std::move(objectName);
    e.position = to;
    e.seconds = seconds;
    return e;
}
InputEvent InputEvent::Resize(int width, int height) {
    InputEvent e;
    e.type = InputEventType::Resize;
    e.position = Vec2(static_cast<float>(width), static_cast<float>(height));
    return e;
}
InputEvent InputEvent::FocusLost() {
    InputEvent e;
    e.type = InputEventType::FocusLost;
    return e;
}
InputEvent InputEvent::MouseMotion(Vec2 delta) {
    InputEvent e;
    e.type = InputEventType::MouseMotion;
    e.position = delta;
    return e;
}
InputEvent InputEvent::FileDropped(std::string path) {
    InputEvent e;
    e.type = InputEventType::FileDrop;
    e.text = std::move(path);
    return e;
}

// =============================================================================================
// InputState: frame

InputState::InputState() = default;

void InputState::Reset() {
    std::fill(std::begin(keyHeld_), std::end(keyHeld_), false);
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    std::fill(std::begin(keyUp_), std::end(keyUp_), false);
    std::fill(std::begin(buttonHeld_), std::end(buttonHeld_), false);
    std::fill(std::begin(buttonDown_), std::end(buttonDown_), false);
    std::fill(std::begin(buttonUp_), std::end(buttonUp_), false);
    // The pointer keeps its last position through a reset; matching the frame start to it makes
    // the movement read zero.
    pointerAtFrameStart_ = pointer_;
    pointerPresent_ = false;
    wheel_ = Vec2(0.0f);
    motion_ = Vec2(0.0f);
    cursorCaptured_ = false;
    slots_.clear();
    touches_.clear();
    blockedFingers_.clear();
    ignoredFingers_.clear();
    carried_.clear();
    hasPrimaryFinger_ = false;
    horizontal_ = vertical_ = 0.0f;
    text_.clear();
    dropped_.clear();
    quit_ = false;
}

void InputState::BeginFrame(std::span<const InputEvent> events, float unscaledDt) {
    // 1. Clear the edges of the previous frame.
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    std::fill(std::begin(keyUp_), std::end(keyUp_), false);
    std::fill(std::begin(buttonDown_), std::end(buttonDown_), false);
    std::fill(std::begin(buttonUp_), std::end(buttonUp_), false);
    // Taken before events are applied, so pointerDelta covers all of this frame's moves together.
    pointerAtFrameStart_ = pointer_;
    wheel_ = Vec2(0.0f);
    motion_ = Vec2(0.0f);
    text_.clear();
    dropped_.clear();
    // Must be emptied before the carried events are replayed; otherwise ApplyTouch would put them
    // straight back into carried_ and they would never be seen.
    blockedFingers_.clear();

    // 2. Age the touches: finished ones leave, the rest stand still until an event moves them.
    std::erase_if(slots_, [](const TouchSlot& s) { return s.ended; });
    for (TouchSlot& s : slots_) {
        s.began = false;
        s.touch.phase = TouchPhase::Stationary;
        s.touch.deltaPosition = Vec2(0.0f);
        // Time is added before the events, so a change made now counts this frame too. A touch
        // idle for two frames of 0.016 s that moves in the third reports a deltaTime of 0.048.
        s.sinceChange += unscaledDt;
    }
    std::erase_if(ignoredFingers_, [this](int f) { return FindTouch(f) != nullptr; });

    // 3. Apply the carried events first, then this frame's, in order.
    std::vector<InputEvent> carried;
    // Swapped into a local list because applying these events can push new ones into carried_.
    // With down, up, down, up of one finger in a single frame, the phases come out as Began,
    // Ended, Began, Ended over four frames.
    carried.swap(carried_);
    for (const InputEvent& e : carried) Apply(e, false);
    for (const InputEvent& e : events) Apply(e, false);

    // 4. Derived values.
    SyncTouchList();
    // Runs last because it reads the held keys that the events have just changed.
    UpdateAxes(unscaledDt);
}

// synthetic marks an event made from the other device. It stops the translation after one hop, so
// with both simulations on, a mouse press makes a touch but that touch does not press the mouse
// again.
void InputState::Apply(const InputEvent& e, bool synthetic) {
    switch (e.type) {
        case InputEventType::PointerDown:
            pointer_ = e.position;
            pointerPresent_ = true;
            SetButton(e.button, true);
            if (mouseTouch_ && !synthetic && e.button == 0)
                ApplyTouch(InputEvent::TouchDown(kMouseFingerId, e.position), true);
            break;
        case InputEventType::PointerMove:
            pointer_ = e.position;
            pointerPresent_ = true;
            // Only a move with button 0 held drags the simulated touch; a hovering mouse makes
            // none.
            if (mouseTouch_ && !synthetic && buttonHeld_[0])
                ApplyTouch(InputEvent::TouchMove(kMouseFingerId, e.position), true);
            break;
        case InputEventType::PointerUp:
            pointer_ = e.position;
            pointerPresent_ = true;
            SetButton(e.button, false);
            if (mouseTouch_ && !synthetic && e.button == 0)
                ApplyTouch(InputEvent::TouchUp(kMouseFingerId, e.position), true);
            break;
        case InputEventType::KeyDown: SetKeyState(e.key, true); break;
        case InputEventType::KeyUp: SetKeyState(e.key, false); break;
        case InputEventType::TouchDown:
        case InputEventType::TouchMove:
        case InputEventType::TouchUp:
        case InputEventType::TouchCancel: ApplyTouch(e, synthetic); break;
        // Wheel, text, dropped files and captured motion add up, since several such events may
        // arrive in one frame.
        case InputEventType::Wheel: wheel_ += e.wheel; break;
        case InputEventType::Text: text_ += e.text; break;
        case InputEventType::FileDrop: dropped_.push_back(e.text); break;
        case InputEventType::Quit: quit_ = true; break;
        case InputEventType::Click: break;  // not input: the app plays it as a tap
        case InputEventType::Drag: break;   // not input: the app plays it as a press, move, release
        case InputEventType::Resize:
            SetScreenSize(static_cast<int>(e.position.x), static_cast<int>(e.position.y));
            break;
        case InputEventType::FocusLost: ReleaseEverything(); break;
        case InputEventType::MouseMotion:
            if (cursorCaptured_) motion_ += e.position;
            break;
    }
}

// =============================================================================================
// InputState: touches

InputState::TouchSlot* InputState::FindTouch(int finger) {
    // The returned pointer goes into slots_, so it is good only until a slot is added or erased.
    for (TouchSlot& s : slots_)
        if (s.touch.fingerId == finger) return &s;
    return nullptr;
}

// Moves one finger through its phases. The tests run in a fixed order: a blocked finger queues the
// event, an ignored finger swallows it, and only then is the slot looked at. Moves and lifts for a
// finger without a live slot are dropped.
void InputState::ApplyTouch(const InputEvent& e, bool synthetic) {
    const int finger = e.fingerId;
    // A finger whose earlier event had to wait keeps its later events behind it, in order.
    if (Contains(blockedFingers_, finger)) {
        carried_.push_back(e);
        return;
    }
    // A refused finger stays refused until it lifts, even if the first finger leaves earlier, so a
    // touch never starts halfway through a press.
    if (Contains(ignoredFingers_, finger)) {
        if (e.type == InputEventType::TouchUp || e.type == InputEventType::TouchCancel)
            std::erase(ignoredFingers_, finger);
        return;
    }
    TouchSlot* slot = FindTouch(finger);
    const bool drivesPointer = touchMouse_ && !synthetic;

    switch (e.type) {
        case InputEventType::TouchDown: {
            if (slot && slot->ended) {  // lifted this frame and down again: next frame
                carried_.push_back(e);
                blockedFingers_.push_back(finger);
                return;
            }
            if (slot) {  // a repeated down is a move
                InputEvent move = e;
                move.type = InputEventType::TouchMove;
                ApplyTouch(move, synthetic);
                return;
            }
            int active = 0;
            // Ended slots are still in the list this frame but don't count, so with multi-touch
            // off a new finger may land in the frame the old one lifted.
            for (const TouchSlot& s : slots_) active += s.ended ? 0 : 1;
            if (!multiTouch_ && active > 0) {
                ignoredFingers_.push_back(finger);
                return;
            }
            TouchSlot s;
            s.touch.fingerId = finger;
            s.touch.position = e.position;
            s.touch.phase = TouchPhase::Began;
            s.began = true;
            slots_.push_back(s);
            // Needs an otherwise empty screen. If fingers 0 and 1 are down and 0 lifts, the
            // pointer is released; finger 2 landing then finds active at 1 and does not take it
            // over.
            if (drivesPointer && !hasPrimaryFinger_ && active == 0) {
                hasPrimaryFinger_ = true;
                primaryFinger_ = finger;
                Apply(InputEvent::PointerDown(e.position, 0), true);
            }
            break;
        }
        case InputEventType::TouchMove: {
            if (!slot || slot->ended) return;
            // In its first frame a touch only updates its position, keeping the Began phase and a
            // zero delta; later movement is measured from the last position it reached.
            if (!slot->began) {
                // Several moves in a frame add up: going from x = 10 to 14 and then to 20 gives 4
                // + 6 = 10.
                slot->touch.deltaPosition += e.position - slot->touch.position;
                if (slot->touch.deltaPosition != Vec2(0.0f) && slot->touch.phase != TouchPhase::Moved) {
                    slot->touch.phase = TouchPhase::Moved;
                    // Done for the first move of the frame only. sinceChange is then 0, so a
                    // second move would overwrite the interval with zero.
                    slot->touch.deltaTime = slot->sinceChange;
                    slot->sinceChange = 0.0f;
                }
            }
            slot->touch.position = e.position;
            if (drivesPointer && hasPrimaryFinger_ && primaryFinger_ == finger)
                Apply(InputEvent::PointerMove(e.position), true);
            break;
        }
        case InputEventType::TouchUp:
        case InputEventType::TouchCancel: {
            if (!slot || slot->ended) return;
            if (slot->began) {  // show Began this frame, the end next frame
                carried_.push_back(e);
                blockedFingers_.push_back(finger);
                return;
            }
            const bool cancel = e.type == InputEventType::TouchCancel;
            if (!cancel) {
                slot->touch.deltaPosition += e.position - slot->touch.position;
                slot->touch.position = e.position;
            }
            // A touch that moved this frame already has its interval, and sinceChange was reset
            // with it; one that stood still gets it here.
            if (slot->touch.phase != TouchPhase::Moved) slot->touch.deltaTime = slot->sinceChange;
            slot->touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
            slot->ended = true;
            if (drivesPointer && hasPrimaryFinger_ && primaryFinger_ == finger) {
                hasPrimaryFinger_ = false;
                // Uses the touch's own position because a cancel event has none. The slot pointer
                // is still good, since a synthetic pointer event does not alter slots_.
                Apply(InputEvent::PointerUp(slot->touch.position, 0), true);
            }
            break;
        }
        default: break;
    }
}

// Copies the slots after all events are in, so readers see one settled view. A reference from
// GetTouch should not be kept past the next BeginFrame or Reset, which rebuild or clear this list.
void InputState::SyncTouchList() {
    touches_.clear();
    touches_.reserve(slots_.size());
    for (const TouchSlot& s : slots_) touches_.push_back(s.touch);
}

const Touch& InputState::GetTouch(int i) const {
    static const Touch kNone{};
    if (i < 0 || i >= touchCount()) return kNone;
    return touches_[static_cast<size_t>(i)];
}

// =============================================================================================
// InputState: keys, buttons, release

void InputState::SetButton(int button, bool down) {
    if (button < 0 || button >= kButtons) return;
    // Edges come from changes of the held state and are not withdrawn later in the frame: press
    // and release together leave both edges true and held false, while a release without a press
    // gives no edge.
    if (down && !buttonHeld_[button]) buttonDown_[button] = true;
    if (!down && buttonHeld_[button]) buttonUp_[button] = true;
    buttonHeld_[button] = down;
}

void InputState::SetKeyState(Key key, bool down) {
    if (!ValidKey(key)) return;
    size_t i = KeyIndex(key);
    if (down && !keyHeld_[i]) keyDown_[i] = true;  // auto-repeat of a held key is no new press
    if (!down && keyHeld_[i]) keyUp_[i] = true;
    keyHeld_[i] = down;
}

// Goes through SetKeyState and SetButton rather than clearing the arrays, so the game sees an up
// edge for whatever was held.
void InputState::ReleaseEverything() {
    for (size_t i = 0; i < kKeys; ++i)
        if (keyHeld_[i]) SetKeyState(static_cast<Key>(i), false);
    for (int b = 0; b < kButtons; ++b) {
        if (!buttonHeld_[b]) continue;
        // Button 0 must still count as held when this is decided, so the simulated touch is
        // cancelled before the button is released. Being synthetic, it leaves the pointer alone.
        if (b == 0 && mouseTouch_) ApplyTouch(InputEvent::TouchCancel(kMouseFingerId), true);
        SetButton(b, false);
    }
    std::vector<int> fingers;
    for (const TouchSlot& s : slots_)
        if (!s.ended) fingers.push_back(s.touch.fingerId);
    for (int f : fingers) {
        // Not null: the ids were just taken from slots_ and nothing is removed in between.
        TouchSlot* s = FindTouch(f);
        if (s->began) {  // even a touch that only just began shows its Began phase first
            carried_.push_back(InputEvent::TouchCancel(f));
            blockedFingers_.push_back(f);
            continue;
        }
        s->touch.phase = TouchPhase::Canceled;
        s->ended = true;
    }
    // No PointerUp is made for the driving finger, because the button loop above has already
    // released button 0. Dropping the link keeps a carried cancel from touching the pointer next
    // frame.
    hasPrimaryFinger_ = false;
    // Fingers still resting on the screen have no slot, so their later moves and lifts are dropped
    // without this list.
    ignoredFingers_.clear();
}

bool InputState::GetMouseButton(int b) const { return b >= 0 && b < kButtons && buttonHeld_[b]; }
bool InputState::GetMouseButtonDown(int b) const { return b >= 0 && b < kButtons && buttonDown_[b]; }
bool InputState::GetMouseButtonUp(int b) const { return b >= 0 && b < kButtons && buttonUp_[b]; }

bool InputState::GetKey(Key k) const { return ValidKey(k) && keyHeld_[KeyIndex(k)]; }
bool InputState::GetKeyDown(Key k) const { return ValidKey(k) && keyDown_[KeyIndex(k)]; }
bool InputState::GetKeyUp(Key k) const { return ValidKey(k) && keyUp_[KeyIndex(k)]; }

namespace {
Key NamedKey(std::string_view name) {
    // The name is normalised and looked up on each call, so the Key overloads are cheaper in code
    // polled every frame. An unknown name becomes None, which the getters answer with false.
    Key k = KeyFromName(name);
    if (k == Key::None) WarnOnce("input: unknown key name \"" + std::string(name) + "\"");
    return k;
}
}  // namespace

bool InputState::GetKey(std::string_view name) const { return GetKey(NamedKey(name)); }
bool InputState::GetKeyDown(std::string_view name) const { return GetKeyDown(NamedKey(name)); }
bool InputState::GetKeyUp(std::string_view name) const { return GetKeyUp(NamedKey(name)); }

// Counts mouse buttons as well as keys, and so also a finger that is driving the pointer.
bool InputState::anyKey() const {
    return std::any_of(std::begin(keyHeld_), std::end(keyHeld_), [](bool b) { return b; }) ||
           std::any_of(std::begin(buttonHeld_), std::end(buttonHeld_), [](bool b) { return b; });
}

bool InputState::anyKeyDown() const {
    return std::any_of(std::begin(keyDown_), std::end(keyDown_), [](bool b) { return b; }) ||
           std::any_of(std::begin(buttonDown_), std::end(buttonDown_), [](bool b) { return b; });
}

void InputState::SetScreenSize(int width, int height) {
    screenWidth_ = std::max(width, 0);
    screenHeight_ = std::max(height, 0);
}

// =============================================================================================
// InputState: axes

namespace {
float MoveToward(float value, float target, float step) {
    // Landing on the target when it is within one step prevents overshoot and jitter: from 0.98
    // towards 1 with a step of 0.05 the result is exactly 1.
    if (std::fabs(target - value) <= step) return target;
    return value + (target > value ? step : -step);
}
}  // namespace

// Advances the two keyboard axes by one frame; a negative dt counts as 0. With sensitivity 3 and
// dt 0.02 a step is 0.06, so a held key takes the axis from 0 to 1 in 17 frames.
void InputState::UpdateAxes(float dt) {
    dt = std::max(dt, 0.0f);
    auto smooth = [&](float value, float raw) {
        if (raw != 0.0f) {
            // With snap, -0.8 and a press to the right restart from 0 and give 0.06 in that frame;
            // without it the value would climb slowly through -0.74.
            if (axisSettings_.snap && value != 0.0f && (value > 0.0f) != (raw > 0.0f)) value = 0.0f;
            return MoveToward(value, raw, axisSettings_.sensitivity * dt);
        }
        return MoveToward(value, 0.0f, axisSettings_.gravity * dt);
    };
    horizontal_ = smooth(horizontal_, GetAxisRaw("Horizontal"));
    vertical_ = smooth(vertical_, GetAxisRaw("Vertical"));
}

// Axis names are matched exactly, including case, unlike key names. Opposite keys held together
// cancel to 0, which UpdateAxes treats as nothing pressed, so the smoothed value falls back at the
// gravity rate.
float InputState::GetAxisRaw(std::string_view name) const {
    auto held = [&](Key a, Key b) { return GetKey(a) || GetKey(b); };
    if (name == "Horizontal")
        return (held(Key::D, Key::RightArrow) ? 1.0f : 0.0f) - (held(Key::A, Key::LeftArrow) ? 1.0f : 0.0f);
    if (name == "Vertical")
        return (held(Key::W, Key::UpArrow) ? 1.0f : 0.0f) - (held(Key::S, Key::DownArrow) ? 1.0f : 0.0f);
    // Sums both sources so the same axis works with a free and a captured mouse. At the default
    // scale, 12 pixels give 1.2; no frame time is applied.
    if (name == "Mouse X") return (pointerDelta().x + motion_.x) * mouseAxisScale_;
    if (name == "Mouse Y") return (pointerDelta().y + motion_.y) * mouseAxisScale_;
    if (name == "Mouse ScrollWheel") return wheel_.y * 0.1f;
    WarnOnce("input: unknown axis \"" + std::string(name) + "\"");
    return 0.0f;
}

float InputState::GetAxis(std::string_view name) const {
    // Only the keyboard axes have a smoothed value, computed once in BeginFrame, so reading it
    // repeatedly in a frame does not advance it.
    if (name == "Horizontal") return horizontal_;
    if (name == "Vertical") return vertical_;
    return GetAxisRaw(name);
}

// =============================================================================================
// Input

namespace {
// Not owned: a state passed to Use must outlive its use here. Null selects the process's own
// state.
InputState* gStateInUse = nullptr;
}  // namespace

InputState& Input::State() {
    static InputState state;
    return gStateInUse != nullptr ? *gStateInUse : state;
}

InputState* Input::Use(InputState* state) {
    // Read before the switch and never null, even when the process's own state was in use, so
    // passing the result back to Use restores the earlier source and calls can be nested.
    InputState* before = gStateInUse != nullptr ? gStateInUse : &State();
    gStateInUse = state;
    return before;
}

}  // namespace vx
