/*
 * Turns a JSON script into timed input events, hands them out as time passes, plays named clicks
 * and drags as pointer events, and writes events back as script items. Load passes the file's text
 * to Parse, which checks each item through ParseEvent and keeps the list only when all of it is
 * good. Poll walks that list with next_, relying on times that do not decrease. Click and Drag
 * events name an object instead of a point, so ScriptTaps queues them in Add and spreads press,
 * moves and release over successive calls of Frame.
 */
#include "engine/input/ScriptPlayer.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace vx {
namespace {

// ParseEvent takes a key as an action only if it is listed here. A name added here also needs its
// own branch there, or it falls into the last one, which handles click and drag_from.
constexpr const char* kActions[] = {"pointer_down", "pointer_move", "pointer_up", "key_down", "key_up",
                                    "touch_down",   "touch_move",   "touch_up",   "wheel",    "text",
                                    "quit",         "click",        "drag_from",  "mouse_motion",
                                    "drop_file"};

// Due times are compared with a little slack so an event at 0.5 s is not missed by a clock that
// sums frame times to 0.49999999.
constexpr double kTimeSlack = 1e-6;

// For messages only: a stream keeps six significant digits, so 0.123456789 reads 0.123457.
// FormatEvent has its own exact form.
std::string FormatNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Screen positions, wheel steps and fingers beyond this are no input a device makes (and would
// not fit the floats they become).
constexpr double kMaxCoordinate = 1e7;

// Reads [x, y] (count 2) or [finger, x, y] (count 3) of numbers.
bool NumberArray(const JsonValue& v, size_t count, double* out) {
    // The length must match exactly, so [x, y, 0] is refused as a pointer position. Elements
    // before a bad one are already in out by then, so callers use out only after true.
    if (!v.IsArray() || v.Size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!v.Element(i).IsNumber()) return false;
        out[i] = v.Element(i).GetNumber();
        if (!std::isfinite(out[i]) || std::fabs(out[i]) > kMaxCoordinate) return false;
    }
    return true;
}

// Parses one event object; returns "" or the problem.
std::string ParseEvent(const JsonValue& item, ScriptEvent& out) {
    if (!item.IsObject()) return std::string("expected an object, found ") + item.TypeName();

    const JsonValue at = item.Member("at");
    if (!at.Exists()) return "missing \"at\" (the time in seconds)";
    if (!at.IsNumber()) return std::string("\"at\" must be a number of seconds, found ") + at.TypeName();
    out.at = at.GetNumber();
    // A day is longer than any recording; a later time would keep a headless run going for ever.
    if (!std::isfinite(out.at) || out.at < 0.0 || out.at > 86400.0)
        return "\"at\" must be zero or more seconds (at most 86400)";

    // Exactly one action, and only the fields that go with it.
    std::string action;
    // Keys are matched before any value is read, so a misspelt field is an error and not silently
    // ignored.
    for (const std::string& key : item.Keys()) {
        bool isAction = false;
        for (const char* a : kActions) isAction = isAction || key == a;
        if (isAction) {
            if (!action.empty()) return "more than one action (\"" + action + "\" and \"" + key + "\")";
            action = key;
        } else if (key != "at" && key != "note" && key != "button" && key != "if_present" && key != "to" &&
                   key != "seconds") {
            return "unknown field \"" + key + "\"";
        }
    }
    if (action.empty())
        return "no action (pointer_down/move/up, key_down/up, touch_down/move/up, wheel, mouse_motion, text, quit, "
               "click or drag_from)";
    const bool pointerAction = action.rfind("pointer_", 0) == 0;
    // The loop lets the optional fields through whatever the action, because the action may come
    // later in the object. Whether they belong together can be checked only now.
    if (item.Member("button").Exists() && !pointerAction) return "\"button\" belongs to pointer events only";
    if (item.Member("if_present").Exists() && action != "click" && action != "drag_from")
        return "\"if_present\" belongs to click events only (and to drag_from)";
    if ((item.Member("to").Exists() || item.Member("seconds").Exists()) && action != "drag_from")
        return "\"to\" and \"seconds\" belong to drag_from events only";
    if (const JsonValue note = item.Member("note"); note.Exists() && !note.IsString()) return "\"note\" must be a string";

    const JsonValue v = item.Member(action);
    InputEvent& e = out.event;
    if (pointerAction) {
        double xy[2];
        if (!NumberArray(v, 2, xy)) return "\"" + action + "\" must be [x, y] in pixels (each within 1e7)";
        // Without "button" the primary one, 0, is meant. With pointer_move a button is
        // range-checked but not passed on.
        int button = 0;
        if (const JsonValue b = item.Member("button"); b.Exists()) {
            if (!b.IsInteger() || b.GetInteger() < 0 || b.GetInteger() > 2) return "\"button\" must be 0, 1 or 2";
            button = static_cast<int>(b.GetInteger());
        }
        Vec2 p(static_cast<float>(xy[0]), static_cast<float>(xy[1]));
        if (action == "pointer_down") e = InputEvent::PointerDown(p, button);
        else if (action == "pointer_move") e = InputEvent::PointerMove(p);
        else e = InputEvent::PointerUp(p, button);
    } else if (action == "key_down" || action == "key_up") {
        if (!v.IsString()) return "\"" + action + "\" must be a key name such as \"Escape\"";
        Key k = KeyFromName(v.GetString());
        if (k == Key::None) return "unknown key \"" + v.GetString() + "\"";
        e = action == "key_down" ? InputEvent::KeyDown(k) : InputEvent::KeyUp(k);
    } else if (action.rfind("touch_", 0) == 0) {
        double fxy[3];
        if (!NumberArray(v, 3, fxy)) return "\"" + action + "\" must be [finger, x, y]";
        // 2.5 is refused because its floor is 2. The limit of 1e6 is tighter than the one in
        // NumberArray and keeps the cast to int in range.
        if (fxy[0] != std::floor(fxy[0]) || std::fabs(fxy[0]) > 1e6) return "the finger of \"" + action + "\" must be a whole number";
        int finger = static_cast<int>(fxy[0]);
        Vec2 p(static_cast<float>(fxy[1]), static_cast<float>(fxy[2]));
        if (action == "touch_down") e = InputEvent::TouchDown(finger, p);
        else if (action == "touch_move") e = InputEvent::TouchMove(finger, p);
        else e = InputEvent::TouchUp(finger, p);
    } else if (action == "wheel") {
        double d[2] = {0.0, 0.0};
        // A single number is the vertical step, so 1 becomes (0, 1). A number beyond the limit
        // fails this test, then fails NumberArray as well because it is no array, and is refused.
        if (v.IsNumber() && std::fabs(v.GetNumber()) <= kMaxCoordinate) d[1] = v.GetNumber();
        else if (!NumberArray(v, 2, d)) return "\"wheel\" must be dy or [dx, dy]";
        e = InputEvent::Wheel(Vec2(static_cast<float>(d[0]), static_cast<float>(d[1])));
    } else if (action == "mouse_motion") {
        double d[2];
        if (!NumberArray(v, 2, d)) return "\"mouse_motion\" must be [dx, dy] in pixels";
        e = InputEvent::MouseMotion(Vec2(static_cast<float>(d[0]), static_cast<float>(d[1])));
    } else if (action == "text") {
        if (!v.IsString()) return "\"text\" must be a string";
        e = InputEvent::TextTyped(v.GetString());
    } else if (action == "drop_file") {
        if (!v.IsString() || v.GetString().empty()) return "\"drop_file\" must be a file path";
        e = InputEvent::FileDropped(v.GetString());
    } else if (action == "quit") {
        if (!v.IsBool() || !v.GetBool()) return "\"quit\" must be true";
        e = InputEvent::QuitRequest();
    } else {  // click, drag_from
        if (!v.IsString() || v.GetString().empty()) return "\"" + action + "\" must name an object";
        // By default a missing object is an error: ScriptTaps::Frame reports it instead of
        // skipping the event.
        bool ifPresent = false;
        if (const JsonValue f = item.Member("if_present"); f.Exists()) {
            if (!f.IsBool()) return "\"if_present\" must be true or false";
            ifPresent = f.GetBool();
        }
        if (action == "click") {
            e = InputEvent::Click(v.GetString(), ifPresent);
        } else {
            double to[2];
            if (!NumberArray(item.Member("to"), 2, to)) return "a drag needs \"to\": [x, y] in pixels, where it ends";
            double seconds = 0.5;
            if (const JsonValue t = item.Member("seconds"); t.Exists()) {
                if (!t.IsNumber() || !std::isfinite(t.GetNumber()) || t.GetNumber() < 0.0 || t.GetNumber() > 3600.0)
                    return "\"seconds\" must be a number of seconds from 0 to 3600";
                seconds = t.GetNumber();
            }
            e = InputEvent::Drag(v.GetString(), Vec2(static_cast<float>(to[0]), static_cast<float>(to[1])),
                                 static_cast<float>(seconds));
            // Click takes the flag as an argument, while this Drag call does not, so it is set on
            // the finished event.
            e.ifPresent = ifPresent;
        }
    }
    // Empty means success; Parse treats any other text as the problem and stops there.
    return "";
}

}  // namespace

Status ScriptPlayer::Parse(std::string_view text, std::string fileName, ScriptPlayer& out) {
    out = ScriptPlayer();
    JsonDocument doc;
    if (Status s = JsonDocument::Parse(text, fileName, doc); !s) return s;
    const JsonValue list = doc.Root();
    if (!list.IsArray()) return Status::Fail(doc.Where("") + ": a script is an array of events, found " + list.TypeName());

    // Events gather in a local player and reach out only at the end, so an error in event 5 does
    // not leave the first four behind.
    ScriptPlayer parsed;
    for (size_t i = 0; i < list.Size(); ++i) {
        const JsonValue item = list.Element(i);
        const std::string& pointer = item.Pointer();
        ScriptEvent ev;
        ev.line = item.Line();
        std::string problem = ParseEvent(item, ev);
        // Equal times are allowed and keep their script order; 0.5 followed by 0.4 is refused.
        // Poll stops at the first event not yet due and EndTime reads the last one, so both need
        // this order. The check runs only once the event itself has parsed, when its time is known
        // to be valid.
        if (problem.empty() && !parsed.events_.empty() && ev.at < parsed.events_.back().at)
            problem = "\"at\" " + FormatNumber(ev.at) + " is earlier than the event before it (" +
                      FormatNumber(parsed.events_.back().at) + ")";
        if (!problem.empty())
            return Status::Fail(doc.Where(pointer) + ": event " + std::to_string(i + 1) + ": " + problem);
        parsed.events_.push_back(std::move(ev));
    }
    out = std::move(parsed);
    return Status::Ok();
}

Status ScriptPlayer::Load(const std::filesystem::path& file, ScriptPlayer& out) {
    // Cleared before reading, so a file that cannot be read leaves out empty just as a bad script
    // does.
    out = ScriptPlayer();
    std::string text;
    if (Status s = ReadWholeFile(file, text, JsonDocument::kMaxTextBytes); !s) return s;
    return Parse(text, file.string(), out);
}

// Each event is handed out once, as next_ moves past it, until Rewind. With events at 0.5, 0.5 and
// 0.6, a time of 0.49999999 plus the slack reaches 0.5, so the first two are returned and the
// third waits. After a long frame the whole backlog comes back in one call.
std::vector<InputEvent> ScriptPlayer::Poll(double unscaledTime) {
    std::vector<InputEvent> due;
    while (next_ < events_.size() && events_[next_].at <= unscaledTime + kTimeSlack) due.push_back(events_[next_++].event);
    return due;
}

void ScriptTaps::Add(const InputEvent& event) {
    // Events of other types are dropped here, so the caller has to deliver those itself.
    if (event.type == InputEventType::Click || event.type == InputEventType::Drag) queued_.push_back(event);
}

// Each call does one stage: release, drag step, or the next press. A click takes two calls, so two
// queued clicks take four. A drag of 0.05 s with dt 0.025 presses in the first call, is halfway in
// the second, reaches its end in the third and releases in the fourth.
bool ScriptTaps::Frame(const Locate& locate, std::vector<InputEvent>& out, std::string& missing, float dt) {
    if (releasing_) {
        // A press and a release in one frame would hide the release from the frame after it.
        out.push_back(InputEvent::PointerUp(at_));
        // Returning here leaves the next queued event for the following frame, so its press does
        // not share a frame with this release.
        releasing_ = false;
        return true;
    }
    // The press frame adds nothing to the elapsed time. A dt of zero or less adds nothing either,
    // so the drag waits in place while time stands still.
    if (dragging_) {
        // One step along the line each frame; the last one lands on the end point, and the
        // release waits for the next frame so the end point is seen with the button held.
        dragElapsed_ += dt > 0.0f ? dt : 0.0f;
        // Frame times summed in floats fall a hair short of the drag's time: that is the end too.
        const bool done = dragElapsed_ >= dragSeconds_ - 1e-5f;
        // A drag of 0 seconds is done at its first step, so the division is not reached with a
        // zero length.
        const float t = done ? 1.0f : dragElapsed_ / dragSeconds_;
        // Kept in at_ because the release uses it. After 0.1 s of a 0.5 s drag t is 0.2, so going
        // from (100, 100) to (300, 200) the pointer is at (140, 120).
        at_ = dragFrom_ + (dragTo_ - dragFrom_) * t;
        out.push_back(InputEvent::PointerMove(at_));
        if (t >= 1.0f) {
            dragging_ = false;
            releasing_ = true;
        }
        return true;
    }
    // Loops so that absent if_present objects cost no frame: they are passed over until one is
    // found, one fails, or the queue is empty.
    while (!queued_.empty()) {
        // Taken off the queue before the lookup, so after a failure the next call goes on with the
        // following event.
        InputEvent next = std::move(queued_.front());
        queued_.pop_front();
        Vec2 p{0.0f};
        // The object is looked up when its turn comes, not when it was queued, so it may appear in
        // between. An empty locate function counts as not found.
        if (!locate || !locate(next.text, p)) {
            if (next.ifPresent) continue;
            missing = next.text;
            return false;
        }
        at_ = p;
        // The move comes first so the pointer is already over the object when the button goes
        // down.
        out.push_back(InputEvent::PointerMove(p));
        out.push_back(InputEvent::PointerDown(p));
        if (next.type == InputEventType::Drag) {
            dragging_ = true;
            dragFrom_ = p;
            // For a Drag event, position holds the end point; the start is the point just located.
            dragTo_ = next.position;
            dragSeconds_ = next.seconds;
            dragElapsed_ = 0.0f;
        } else {
            releasing_ = true;
        }
        return true;
    }
    // Having nothing to play is not a failure, also when everything queued was skipped.
    return true;
}

std::string ScriptPlayer::FormatEvent(double at, const InputEvent& e) {
    // 17 significant digits bring a double back exactly, and the floats widened to double with it;
    // six would shift positions and times on replay. The longest result, with sign, point and
    // exponent, is 24 characters, so the buffer holds it.
    auto num = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return std::string(buf);
    };
    auto xy = [&](Vec2 p) { return "[" + num(p.x) + ", " + num(p.y) + "]"; };
    std::string item = "{\"at\": " + num(at) + ", ";
    switch (e.type) {
        case InputEventType::PointerDown:
        case InputEventType::PointerUp:
            item += std::string(e.type == InputEventType::PointerDown ? "\"pointer_down\": " : "\"pointer_up\": ") +
                    xy(e.position) + ", \"button\": " + std::to_string(e.button);
            break;
        case InputEventType::PointerMove: item += "\"pointer_move\": " + xy(e.position); break;
        case InputEventType::KeyDown:
        case InputEventType::KeyUp:
            // ParseEvent refuses a key that maps to None, so such an item would make the whole
            // script unreadable.
            if (e.key == Key::None) return "";
            item += std::string(e.type == InputEventType::KeyDown ? "\"key_down\": " : "\"key_up\": ") +
                    FormatJsonString(KeyName(e.key));
            break;
        case InputEventType::TouchDown:
        case InputEventType::TouchMove:
        case InputEventType::TouchUp: {
            const char* name = e.type == InputEventType::TouchDown ? "touch_down" : e.type == InputEventType::TouchMove ? "touch_move" : "touch_up";
            item += "\"" + std::string(name) + "\": [" + std::to_string(e.fingerId) + ", " + num(e.position.x) + ", " +
                    num(e.position.y) + "]";
            break;
        }
        // Written as a pair even when only dy is set, so horizontal steps survive.
        case InputEventType::Wheel: item += "\"wheel\": " + xy(e.wheel); break;
        // Captured movement travels in position, as a distance and not a place on the screen.
        case InputEventType::MouseMotion: item += "\"mouse_motion\": " + xy(e.position); break;
        case InputEventType::Text: item += "\"text\": " + FormatJsonString(e.text); break;
        // The item begun above is thrown away, so callers must leave out an empty result. Click
        // and Drag end here too; the pointer events ScriptTaps makes of them can be written.
        default: return "";
    }
    return item + "}";
}

}  // namespace vx
