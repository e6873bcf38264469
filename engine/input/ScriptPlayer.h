// ScriptPlayer: recorded input played back at given times (the app's --script).
//
// A script is a JSON array of timed events, times in unscaled seconds since the start:
//   [{"at": 0.5, "pointer_down": [640, 360]},            (optional "button": 0, 1 or 2)
//    {"at": 0.6, "pointer_move": [700, 360]},
//    {"at": 0.7, "pointer_up": [700, 360]},
//    {"at": 1.0, "key_down": "Escape"}, {"at": 1.1, "key_up": "Escape"},
//    {"at": 2.0, "touch_down": [1, 100, 200]},            ([finger, x, y])
//    {"at": 2.2, "touch_move": [1, 150, 200]}, {"at": 2.5, "touch_up": [1, 150, 200]},
//    {"at": 3.0, "wheel": 1},                             (dy, or [dx, dy])
//    {"at": 3.5, "text": "Camp"},
//    {"at": 3.7, "mouse_motion": [40, -5]},               (captured mouse movement, pixels)
//    {"at": 4.0, "click": "StartButton", "if_present": true},
//    {"at": 5.0, "drag_from": "ItemButton", "to": [640, 300], "seconds": 0.5},
//    {"at": 6.0, "drop_file": "battle.vexilla"},          (a file dropped on the window)
//    {"at": 9.0, "quit": true}]
// Times are 0 to 86400 s; positions are screen pixels, origin bottom-left, within 1e7. Each event
// has exactly one action; "note" may hold a comment. Times never decrease. A malformed script is
// refused as a whole by Parse, with a message naming the file and line of the first problem.
// A headless run with a script and no --frames ends after the frame of its last event.
// A drag presses at the named object's tap point, moves the pointer to "to" in a straight line
// over "seconds" (default 0.5) and releases there.
#pragma once

#include "engine/input/Input.h"
#include "engine/platform/Status.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct ScriptEvent {
    double at = 0.0;  // unscaled seconds since start
    InputEvent event;
    int line = 0;     // line of the event in the script
};

class ScriptPlayer {
public:
    // Parses a script; fileName names it in messages. On failure out is left empty.
    static Status Parse(std::string_view text, std::string fileName, ScriptPlayer& out);
    // Reads and parses a script file.
    static Status Load(const std::filesystem::path& file, ScriptPlayer& out);

    // The events due at unscaledTime (at <= time) that were not returned before, in script order.
    std::vector<InputEvent> Poll(double unscaledTime);
    // True when every event has been returned.
    bool Finished() const { return next_ >= events_.size(); }
    // Time of the last event (0 for an empty script).
    double EndTime() const { return events_.empty() ? 0.0 : events_.back().at; }
    const std::vector<ScriptEvent>& Events() const { return events_; }
    // Starts over from the first event.
    void Rewind() { next_ = 0; }
    // One event as a script item ({"at": ..., "pointer_down": [x, y]} ...), read back by Parse
    // as the same event; "" for events a script cannot hold (quit requests, resizes, focus).
    static std::string FormatEvent(double at, const InputEvent& event);

private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};

// ScriptTaps: a script's clicks and drags on named objects played as a player's taps and drags,
// so nothing that reads the input can tell a script from a hand. When a click is taken up, the
// pointer moves to the object's tap point and the primary button goes down; the next frame it
// comes up there. A drag goes down at the tap point the same way, then moves a step towards
// its end point each frame until its time is up, and comes up there the frame after. Taps and
// drags run one after another in script order.
class ScriptTaps {
public:
    // Finds where the named object would be tapped; false when it is not on the screen.
    using Locate = std::function<bool(const std::string& name, Vec2& screen)>;

    // Queues a Click or Drag event (other events are ignored).
    void Add(const InputEvent& event);
    // Appends this frame's pointer events to `out`; `dt` is the frame's unscaled length in
    // seconds (a drag's moves are spread over its time by it). A click or drag whose object is
    // not found is skipped when it is if_present; otherwise the call returns false with its
    // name in `missing` (and the event is dropped).
    bool Frame(const Locate& locate, std::vector<InputEvent>& out, std::string& missing, float dt = 1.0f / 60.0f);
    // True when no tap or drag is queued or half done.
    bool Idle() const { return queued_.empty() && !releasing_ && !dragging_; }

private:
    std::deque<InputEvent> queued_;
    bool releasing_ = false;  // the button is down; it comes up next frame
    Vec2 at_{0.0f};
    // The drag under way: from, to, its length and the time gone by since the press.
    bool dragging_ = false;
    Vec2 dragFrom_{0.0f}, dragTo_{0.0f};
    float dragSeconds_ = 0.0f, dragElapsed_ = 0.0f;
};

}  // namespace vx
