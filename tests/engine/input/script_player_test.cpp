/*
 * Checks how a JSON script of timed input events is parsed, handed out by time and turned into
 * pointer input. Parse or Load fills a player with events, Poll gives out those due at a clock
 * time, and a refused script leaves the player empty and an error that says where and why. Clicks
 * and drags come out of the parser still aimed at an object's name. ScriptTaps queues these and,
 * once per Frame call, asks a locate callback for the object's position and emits pointer moves,
 * presses and releases over successive frames.
 */
#include "engine/input/ScriptPlayer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using vx::InputEvent;
using vx::InputEventType;
using vx::ScriptPlayer;
using vx::Status;
using vx::Vec2;
using ::testing::HasSubstr;

namespace {

const char* kScript = R"([
  {"at": 0.5, "pointer_down": [640, 360]},
  {"at": 0.6, "pointer_move": [700, 360]},
  {"at": 0.7, "pointer_up": [700, 360], "button": 1},
  {"at": 1.0, "key_down": "Escape"},
  {"at": 1.1, "key_up": "Escape", "note": "leave first person"},
  {"at": 2.0, "touch_down": [1, 100, 200]},
  {"at": 2.2, "touch_move": [1, 150, 200]},
  {"at": 2.5, "touch_up": [1, 150, 200]},
  {"at": 3.0, "wheel": 1},
  {"at": 3.0, "wheel": [0.5, -2]},
  {"at": 3.5, "text": "Camp"},
  {"at": 4.0, "click": "StartButton", "if_present": true},
  {"at": 4.5, "click": "PauseButton"},
  {"at": 9.0, "quit": true}
])";

TEST(ScriptPlayer, ParsesEveryKindOfEvent) {
    ScriptPlayer player;
    // The second argument does not open a file; it is the name put in front of the line number in
    // error messages.
    Status s = ScriptPlayer::Parse(kScript, "run.json", player);
    ASSERT_TRUE(s) << s.error();
    const auto& ev = player.Events();
    ASSERT_EQ(ev.size(), 14u);
    // The end time is that of the last event, here the quit at 9.0.
    EXPECT_EQ(player.EndTime(), 9.0);

    EXPECT_EQ(ev[0].event.type, InputEventType::PointerDown);
    EXPECT_EQ(ev[0].event.position, Vec2(640, 360));
    // The script gives no "button" for this event, so it falls back to 0, while the release below
    // sets 1 explicitly.
    EXPECT_EQ(ev[0].event.button, 0);
    EXPECT_EQ(ev[0].line, 2);
    EXPECT_EQ(ev[1].event.type, InputEventType::PointerMove);
    EXPECT_EQ(ev[2].event.type, InputEventType::PointerUp);
    EXPECT_EQ(ev[2].event.button, 1);
    EXPECT_EQ(ev[3].event.type, InputEventType::KeyDown);
    EXPECT_EQ(ev[3].event.key, vx::Key::Escape);
    EXPECT_EQ(ev[4].event.type, InputEventType::KeyUp);
    EXPECT_EQ(ev[5].event.type, InputEventType::TouchDown);
    EXPECT_EQ(ev[5].event.fingerId, 1);
    EXPECT_EQ(ev[5].event.position, Vec2(100, 200));
    EXPECT_EQ(ev[6].event.type, InputEventType::TouchMove);
    EXPECT_EQ(ev[7].event.type, InputEventType::TouchUp);
    // A bare number scrolls vertically, so 1 becomes (0, 1); the two-element form on the next
    // event gives dx and dy in that order.
    EXPECT_EQ(ev[8].event.wheel, Vec2(0, 1));
    EXPECT_EQ(ev[9].event.wheel, Vec2(0.5f, -2));
    EXPECT_EQ(ev[10].event.text, "Camp");
    EXPECT_EQ(ev[11].event.type, InputEventType::Click);
    EXPECT_EQ(ev[11].event.text, "StartButton");
    EXPECT_TRUE(ev[11].event.ifPresent);
    // Without "if_present" a click is required, which later makes a missing object an error
    // instead of a skip.
    EXPECT_FALSE(ev[12].event.ifPresent);
    EXPECT_EQ(ev[13].event.type, InputEventType::Quit);
    EXPECT_EQ(ev[13].line, 15);
}

// Walks one player through rising clock times, so the expected sizes depend on what the earlier
// calls already took: 1, then 3, then the remaining 10 of 14.
TEST(ScriptPlayer, PollHandsOutDueEventsOnce) {
    ScriptPlayer player;
    ASSERT_TRUE(ScriptPlayer::Parse(kScript, "run.json", player));
    EXPECT_TRUE(player.Poll(0.4).empty());
    // A clock that sums 1/60 s frames reaches 0.5 as 0.49999...; the event is still due.
    double t = 0;
    for (int i = 0; i < 30; ++i) t += 1.0f / 60.0f;
    auto due = player.Poll(t);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].type, InputEventType::PointerDown);
    // The event at 0.5 was handed out by the previous call and the next is due at 0.6, so nothing
    // comes back in between.
    EXPECT_TRUE(player.Poll(0.55).empty());
    // A single call that jumps over several event times returns them together, so a slow frame
    // loses no input.
    EXPECT_EQ(player.Poll(1.05).size(), 3u);  // 0.6, 0.7, 1.0
    EXPECT_FALSE(player.Finished());
    EXPECT_EQ(player.Poll(100).size(), 10u);
    EXPECT_TRUE(player.Finished());
    EXPECT_TRUE(player.Poll(200).empty());
    // Rewind makes the events already handed out available again, so the same player can replay
    // the full 14 without parsing again.
    player.Rewind();
    EXPECT_EQ(player.Poll(100).size(), 14u);
}

// An empty array is a valid script: it is finished before the first Poll and its end time is zero,
// so callers need no special case for it.
TEST(ScriptPlayer, EmptyScriptIsFine) {
    ScriptPlayer player;
    ASSERT_TRUE(ScriptPlayer::Parse("[]", "empty.json", player));
    EXPECT_TRUE(player.Finished());
    EXPECT_EQ(player.EndTime(), 0.0);
}

// Each malformed script is refused as a whole, naming the line of the bad event and the problem.
TEST(ScriptPlayer, MalformedScriptsNameTheLineAndProblem) {
    struct Case {
        const char* script;
        const char* where;  // expected "file:line" prefix
        // Just a fragment of the message, so the wording around it can change without breaking the
        // case.
        const char* problem;
    } cases[] = {
        {"[\n{\"at\": 0.5, \"pointer_down\": [1, 2]},\n{\"at\": 0.6, \"pointer_down\": [1, 2]\n]", "bad.json:4:",
         "expected"},
        {"{\"at\": 1, \"quit\": true}", "bad.json:1:", "array of events"},
        {"[\n1]", "bad.json:2:", "expected an object"},
        {"[\n{\"pointer_down\": [1, 2]}]", "bad.json:2:", "missing \"at\""},
        {"[\n{\"at\": \"soon\", \"quit\": true}]", "bad.json:2:", "number of seconds"},
        {"[\n{\"at\": -1, \"quit\": true}]", "bad.json:2:", "zero or more"},
        {"[{\"at\": 1, \"quit\": true},\n {\"at\": 0.5, \"quit\": true}]", "bad.json:2:", "earlier than"},
        {"[\n\n{\"at\": 1}]", "bad.json:3:", "no action"},
        {"[\n{\"at\": 1, \"key_down\": \"Escape\", \"key_up\": \"Escape\"}]", "bad.json:2:", "more than one action"},
        {"[\n{\"at\": 1, \"key_down\": \"Escap\"}]", "bad.json:2:", "unknown key \"Escap\""},
        {"[\n{\"at\": 1, \"key_down\": 27}]", "bad.json:2:", "key name"},
        {"[\n{\"at\": 1, \"pointer_down\": [1]}]", "bad.json:2:", "[x, y]"},
        {"[\n{\"at\": 1, \"pointer_down\": [1, \"2\"]}]", "bad.json:2:", "[x, y]"},
        {"[\n{\"at\": 1, \"pointer_down\": [1, 2], \"button\": 3}]", "bad.json:2:", "0, 1 or 2"},
        {"[\n{\"at\": 1, \"touch_down\": [100, 200]}]", "bad.json:2:", "[finger, x, y]"},
        {"[\n{\"at\": 1, \"touch_up\": [1.5, 100, 200]}]", "bad.json:2:", "whole number"},
        {"[\n{\"at\": 1, \"wheel\": \"up\"}]", "bad.json:2:", "dy or [dx, dy]"},
        {"[\n{\"at\": 1, \"quit\": false}]", "bad.json:2:", "must be true"},
        {"[\n{\"at\": 1, \"click\": \"\"}]", "bad.json:2:", "name an object"},
        {"[\n{\"at\": 1, \"click\": \"A\", \"if_present\": 1}]", "bad.json:2:", "true or false"},
        {"[\n{\"at\": 1, \"key_down\": \"A\", \"if_present\": true}]", "bad.json:2:", "click events only"},
        {"[\n{\"at\": 1, \"quit\": true, \"buton\": 1}]", "bad.json:2:", "unknown field \"buton\""},
        {"[\n{\"at\": 1, \"text\": 5}]", "bad.json:2:", "\"text\" must be a string"},
        {"[\n{\"at\": 1, \"drop_file\": 5}]", "bad.json:2:", "\"drop_file\" must be a file path"},
        {"[\n{\"at\": 1, \"drop_file\": \"\"}]", "bad.json:2:", "\"drop_file\" must be a file path"},
        // Hostile numbers: beyond a double (once an uncaught exception), beyond a float.
        {"[{\"at\":\n 1e999, \"quit\": true}]", "bad.json:2:", "number out of range"},
        {"[\n{\"at\": 1, \"pointer_down\": [1e300, 2]}]", "bad.json:2:", "[x, y]"},
        {"[\n{\"at\": 1, \"touch_down\": [1, 2, -1e39]}]", "bad.json:2:", "[finger, x, y]"},
        {"[\n{\"at\": 1, \"wheel\": 1e300}]", "bad.json:2:", "dy or [dx, dy]"},
        {"[\n{\"at\": 86400.5, \"quit\": true}]", "bad.json:2:", "at most 86400"},
        {"[\n{\"at\": 1, \"drag_from\": \"A\"}]", "bad.json:2:", "needs \"to\""},
        {"[\n{\"at\": 1, \"drag_from\": \"A\", \"to\": [1]}]", "bad.json:2:", "needs \"to\""},
        {"[\n{\"at\": 1, \"drag_from\": \"\", \"to\": [1, 2]}]", "bad.json:2:", "name an object"},
        {"[\n{\"at\": 1, \"drag_from\": \"A\", \"to\": [1, 2], \"seconds\": -1}]", "bad.json:2:", "from 0 to 3600"},
        {"[\n{\"at\": 1, \"click\": \"A\", \"to\": [1, 2]}]", "bad.json:2:", "drag_from events only"},
    };
    for (const Case& c : cases) {
        // The cases share the same assertions, so the trace is what tells in a failure which
        // script was being parsed.
        SCOPED_TRACE(c.script);
        ScriptPlayer player;
        // The player is first filled with a valid event. Otherwise the check for empty events at
        // the end of the loop would pass even if a failed Parse left the old contents in place.
        ASSERT_TRUE(ScriptPlayer::Parse("[{\"at\": 0, \"quit\": true}]", "ok.json", player));
        Status s = ScriptPlayer::Parse(c.script, "bad.json", player);
        ASSERT_FALSE(s);
        EXPECT_THAT(s.error(), ::testing::StartsWith(c.where));
        EXPECT_THAT(s.error(), HasSubstr(c.problem));
        EXPECT_TRUE(player.Events().empty());  // nothing of a refused script is kept
    }
}

TEST(ScriptPlayer, LoadReadsAFileAndNamesItInErrors) {
    // The process id in the directory name keeps test runs that go on at the same time from
    // overwriting each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("vx-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, destroyed at the end of the statement, which flushes and closes
    // the file before Load reads it.
    std::ofstream(dir / "good.json") << kScript;
    std::ofstream(dir / "bad.json") << "[\n{\"at\": 1, \"quit\": true},\n{\"at\": 2, \"jump\": true}\n]";

    ScriptPlayer player;
    ASSERT_TRUE(ScriptPlayer::Load(dir / "good.json", player));
    EXPECT_EQ(player.Events().size(), 14u);
    Status s = ScriptPlayer::Load(dir / "bad.json", player);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), ::testing::StartsWith((dir / "bad.json").string() + ":3: event 2:"));
    // A file that cannot be opened is reported through the same Status, with its name in the text,
    // not by an exception.
    s = ScriptPlayer::Load(dir / "missing.json", player);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), HasSubstr("missing.json"));
    std::filesystem::remove_all(dir);
}

// Clicks become taps one after another: pointer to the spot and button down, then button up
// the frame after; a name with nothing on the screen is skipped when optional, else it stops.
TEST(ScriptTaps, ClicksArePlayedAsTapsTwoFramesEachInOrder) {
    const std::map<std::string, Vec2> places = {{"A", {10, 20}}, {"B", {30, 40}}};
    // Stands in for the lookup of objects on the screen: it returns false for an unknown name and
    // writes the position only when it finds one.
    const vx::ScriptTaps::Locate locate = [&](const std::string& name, Vec2& at) {
        auto it = places.find(name);
        if (it == places.end()) return false;
        at = it->second;
        return true;
    };
    vx::ScriptTaps taps;
    EXPECT_TRUE(taps.Idle());
    taps.Add(InputEvent::Click("A"));
    taps.Add(InputEvent::KeyDown(vx::Key::A));  // not a click: ignored
    // The second argument marks the click as optional, like "if_present" in a script; the last
    // click below leaves it out and is therefore required.
    taps.Add(InputEvent::Click("Gone", true));
    taps.Add(InputEvent::Click("B"));
    taps.Add(InputEvent::Click("Gone"));
    // What one call to Frame must emit. The single position applies to every event of that frame,
    // so the move and the press must land on the same spot.
    struct Step {
        std::vector<InputEventType> types;
        Vec2 at;
    } expected[] = {
        {{InputEventType::PointerMove, InputEventType::PointerDown}, {10, 20}},
        {{InputEventType::PointerUp}, {10, 20}},
        {{InputEventType::PointerMove, InputEventType::PointerDown}, {30, 40}},  // "Gone" skipped
        {{InputEventType::PointerUp}, {30, 40}},
    };
    // Four calls cover both taps, because skipping the optional "Gone" costs no frame: the third
    // call drops it and presses on "B" at once.
    for (const Step& step : expected) {
        std::vector<InputEvent> out;
        std::string missing;
        ASSERT_TRUE(taps.Frame(locate, out, missing)) << missing;
        ASSERT_EQ(out.size(), step.types.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].type, step.types[i]);
            EXPECT_EQ(out[i].position, step.at);
            EXPECT_EQ(out[i].button, 0);
        }
    }
    std::vector<InputEvent> out;
    std::string missing;
    // The fifth call reaches the required "Gone": it returns false, names the object and emits
    // nothing.
    EXPECT_FALSE(taps.Frame(locate, out, missing));
    EXPECT_EQ(missing, "Gone");
    EXPECT_TRUE(out.empty());
    // The failed click is taken off the queue, so the queue is idle and the next call succeeds
    // with no events.
    EXPECT_TRUE(taps.Idle());
    EXPECT_TRUE(taps.Frame(locate, out, missing));
    EXPECT_TRUE(out.empty());
}

// A drag names the object it starts on, where it ends and how long the move takes (half a
// second unless said).
TEST(ScriptPlayer, ParsesDrags) {
    ScriptPlayer player;
    Status s = ScriptPlayer::Parse(R"([
      {"at": 1.0, "drag_from": "SandboxItemButton_Oak", "to": [640, 300], "seconds": 0.25},
      {"at": 2.0, "drag_from": "Gone", "to": [1, 2], "if_present": true}
    ])",
                                   "drag.json", player);
    ASSERT_TRUE(s) << s.error();
    const auto& ev = player.Events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].event.type, InputEventType::Drag);
    // For a drag the text holds the name of the object it starts on and the position holds the end
    // point. The start position is not known until ScriptTaps locates the object.
    EXPECT_EQ(ev[0].event.text, "SandboxItemButton_Oak");
    EXPECT_EQ(ev[0].event.position, Vec2(640, 300));
    EXPECT_FLOAT_EQ(ev[0].event.seconds, 0.25f);
    EXPECT_FALSE(ev[0].event.ifPresent);
    EXPECT_FLOAT_EQ(ev[1].event.seconds, 0.5f);
    EXPECT_TRUE(ev[1].event.ifPresent);
}

// A drag is a press at the object, a move a step each frame that reaches the end point when its
// time is up, and a release there the frame after; a click queued behind it waits its turn.
TEST(ScriptTaps, DragsPressMoveOverTheirTimeAndReleaseAtTheEnd) {
    const vx::ScriptTaps::Locate locate = [](const std::string& name, Vec2& at) {
        if (name != "Button") return false;
        at = {100, 600};
        return true;
    };
    vx::ScriptTaps taps;
    taps.Add(InputEvent::Drag("Button", {500, 200}, 0.1f));
    taps.Add(InputEvent::Click("Button"));
    // 0.1 s divided by 0.025 s per frame gives the four moves.
    const float dt = 0.025f;  // the drag's move takes four frames
    std::vector<std::vector<InputEvent>> frames;
    // Eight frames are one for the press, four for the moves, one for the release and two for the
    // queued click.
    for (int i = 0; i < 8; ++i) {
        std::vector<InputEvent> out;
        std::string missing;
        ASSERT_TRUE(taps.Frame(locate, out, missing, dt)) << missing;
        frames.push_back(out);
    }
    ASSERT_EQ(frames[0].size(), 2u);
    EXPECT_EQ(frames[0][0].type, InputEventType::PointerMove);
    EXPECT_EQ(frames[0][1].type, InputEventType::PointerDown);
    EXPECT_EQ(frames[0][1].position, Vec2(100, 600));
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(frames[i].size(), 1u) << i;
        EXPECT_EQ(frames[i][0].type, InputEventType::PointerMove);
        // The pointer moves in a straight line by equal steps. The whole way is (400, -400), so
        // frame 1 is at (200, 500) and frame 4 at (500, 200). The press frame does not count
        // towards the move's time.
        const Vec2 expected = Vec2(100, 600) + (Vec2(500, 200) - Vec2(100, 600)) * (0.25f * float(i));
        // A small tolerance allows for rounding when frame times are added up as floats.
        EXPECT_NEAR(frames[i][0].position.x, expected.x, 1e-3f) << i;
        EXPECT_NEAR(frames[i][0].position.y, expected.y, 1e-3f) << i;
    }
    ASSERT_EQ(frames[5].size(), 1u);
    EXPECT_EQ(frames[5][0].type, InputEventType::PointerUp);
    EXPECT_EQ(frames[5][0].position, Vec2(500, 200));
    // Then the click, two frames.
    ASSERT_EQ(frames[6].size(), 2u);
    EXPECT_EQ(frames[6][1].type, InputEventType::PointerDown);
    ASSERT_EQ(frames[7].size(), 1u);
    EXPECT_EQ(frames[7][0].type, InputEventType::PointerUp);
    EXPECT_TRUE(taps.Idle());

    // A drag of no time moves to its end at once and releases there the frame after.
    taps.Add(InputEvent::Drag("Button", {7, 8}, 0.0f));
    // Three frames follow: the press on the button, the jump to (7, 8) and the release.
    std::vector<InputEvent> out;
    std::string missing;
    ASSERT_TRUE(taps.Frame(locate, out, missing, dt));
    // Emptied between calls so that the size check below counts the events of one frame only.
    out.clear();
    ASSERT_TRUE(taps.Frame(locate, out, missing, dt));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].position, Vec2(7, 8));
    out.clear();
    ASSERT_TRUE(taps.Frame(locate, out, missing, dt));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, InputEventType::PointerUp);

    // A drag from a name that is not on the screen stops the script like a click.
    taps.Add(InputEvent::Drag("Nowhere", {1, 1}, 0.5f));
    out.clear();
    EXPECT_FALSE(taps.Frame(locate, out, missing, dt));
    EXPECT_EQ(missing, "Nowhere");
}

}  // namespace

// A script turns a captured mouse with "mouse_motion": [dx, dy] (pixels, y up).
TEST(ScriptPlayer, MouseMotionMovesTheCapturedMouse) {
    // The movement travels in the event's position field, so for this type it is an offset and not
    // a place on the screen.
    ScriptPlayer player;
    Status s = ScriptPlayer::Parse("[{\"at\": 0.5, \"mouse_motion\": [40, -5]}]", "look.json", player);
    ASSERT_TRUE(s) << s.error();
    ASSERT_EQ(player.Events().size(), 1u);
    EXPECT_EQ(player.Events()[0].event.type, InputEventType::MouseMotion);
    EXPECT_EQ(player.Events()[0].event.position, Vec2(40, -5));

    // Unlike "wheel", this field does not take a bare number, and both elements must be numbers.
    for (const char* bad : {"[{\"at\": 1, \"mouse_motion\": 4}]", "[{\"at\": 1, \"mouse_motion\": [1, \"2\"]}]"}) {
        SCOPED_TRACE(bad);
        s = ScriptPlayer::Parse(bad, "bad.json", player);
        ASSERT_FALSE(s);
        EXPECT_THAT(s.error(), HasSubstr("\"mouse_motion\" must be [dx, dy]"));
    }

    // A run's journal (replays) keeps it as a script item that reads back as the same movement.
    const std::string item = ScriptPlayer::FormatEvent(1.25, InputEvent::MouseMotion({12.5f, -3.0f}));
    ASSERT_FALSE(item.empty());
    // FormatEvent returns a single array element, so it needs the brackets around it to be a
    // script.
    s = ScriptPlayer::Parse("[" + item + "]", "journal.json", player);
    ASSERT_TRUE(s) << s.error();
    ASSERT_EQ(player.Events().size(), 1u);
    EXPECT_EQ(player.Events()[0].event.type, InputEventType::MouseMotion);
    // 12.5, -3 and 1.25 are exact in binary, so the round trip through text can be compared
    // without a tolerance.
    EXPECT_EQ(player.Events()[0].event.position, Vec2(12.5f, -3.0f));
    EXPECT_DOUBLE_EQ(player.Events()[0].at, 1.25);
}
