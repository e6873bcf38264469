/*
 * Feeds hand-made events to an InputState one frame at a time and checks what a game would read
 * during that frame. A test collects events in a list and hands them with a time step to
 * BeginFrame; the getters then answer for that frame until the next call, so an empty frame is a
 * step in its own right that ends edges and movement. Keys, pointer, touches and axes are checked
 * alone and then where they meet, as when a finger drives the pointer or focus is lost. The last
 * test uses the static vx::Input, whose state is shared by the whole process and is therefore
 * reset before and after.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using vx::InputEvent;
using vx::InputState;
using vx::Key;
using vx::TouchPhase;
using vx::Vec2;

namespace {

// A long frame keeps the axis arithmetic easy to follow: a ramp of 3 per second moves 0.3 per
// frame.
constexpr float kDt = 0.1f;

// Runs one frame with the given events.
void Frame(InputState& in, std::vector<InputEvent> events = {}, float dt = kDt) { in.BeginFrame(events, dt); }

// Bundles the three answers about one key or button so that a test compares them together. They
// are independent: down and up can both be true in one frame, with held either way.
struct Edges {
    bool down, held, up;
    bool operator==(const Edges&) const = default;
};
// Lets a failed comparison print the three flags by name instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Edges& e) {
    return os << "{down " << e.down << ", held " << e.held << ", up " << e.up << "}";
}
Edges KeyEdges(const InputState& in, Key k) { return {in.GetKeyDown(k), in.GetKey(k), in.GetKeyUp(k)}; }
Edges ButtonEdges(const InputState& in, int b) {
    return {in.GetMouseButtonDown(b), in.GetMouseButton(b), in.GetMouseButtonUp(b)};
}

TEST(InputKeys, EdgesLastExactlyOneFrame) {
    InputState in;
    Frame(in, {InputEvent::KeyDown(Key::Escape)});
    EXPECT_EQ(KeyEdges(in, Key::Escape), (Edges{true, true, false}));
    EXPECT_TRUE(in.anyKeyDown());
    // A second KeyDown without a KeyUp between them changes nothing, so the press edge depends on
    // the key having been up before.
    Frame(in, {InputEvent::KeyDown(Key::Escape)});  // auto-repeat while held: no new press
    EXPECT_EQ(KeyEdges(in, Key::Escape), (Edges{false, true, false}));
    EXPECT_TRUE(in.anyKey());
    EXPECT_FALSE(in.anyKeyDown());
    Frame(in, {InputEvent::KeyUp(Key::Escape)});
    EXPECT_EQ(KeyEdges(in, Key::Escape), (Edges{false, false, true}));
    Frame(in);
    EXPECT_EQ(KeyEdges(in, Key::Escape), (Edges{false, false, false}));
    EXPECT_FALSE(in.anyKey());
}

TEST(InputKeys, PressAndReleaseInOneFrameAreBothSeen) {
    InputState in;
    Frame(in, {InputEvent::KeyDown(Key::Space), InputEvent::KeyUp(Key::Space)});
    // The edges gather over all events of the frame, while held is the state after the last one. A
    // quick tap therefore reads as pressed and released but not held.
    EXPECT_EQ(KeyEdges(in, Key::Space), (Edges{true, false, true}));
    Frame(in);
    EXPECT_EQ(KeyEdges(in, Key::Space), (Edges{false, false, false}));

    // Held, then released and pressed again within one frame: both edges, still held.
    Frame(in, {InputEvent::KeyDown(Key::L)});
    // The same two edges as above in the opposite order, so held ends up true.
    Frame(in, {InputEvent::KeyUp(Key::L), InputEvent::KeyDown(Key::L)});
    EXPECT_EQ(KeyEdges(in, Key::L), (Edges{true, true, true}));
    EXPECT_EQ(KeyEdges(in, Key::Space), (Edges{false, false, false}));  // keys stay apart
}

TEST(InputKeys, NamesReachTheSameKeys) {
    InputState in;
    Frame(in, {InputEvent::KeyDown(Key::LeftShift), InputEvent::KeyDown(Key::Alpha1)});
    EXPECT_TRUE(in.GetKeyDown("LeftShift"));
    // Case and spaces do not matter in a name, and a digit alone means the key in the number row.
    EXPECT_TRUE(in.GetKey("left shift"));
    EXPECT_TRUE(in.GetKeyDown("Alpha1"));
    EXPECT_TRUE(in.GetKeyDown("1"));
    EXPECT_FALSE(in.GetKeyDown("Escape"));
    vx::Log::SetQuiet(true);
    EXPECT_FALSE(in.GetKey("NoSuchKey"));
    vx::Log::SetQuiet(false);
    EXPECT_FALSE(in.GetKey(Key::None));
    // The number is cast without a check, so the getter itself has to cope with values that are no
    // key.
    EXPECT_FALSE(in.GetKey(static_cast<Key>(5000)));
}

TEST(InputKeys, EveryKeyNameRoundTrips) {
    // Relies on keys being numbered without gaps up to Count, so a key added without a name, or
    // with one that another key already uses, fails here.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        Key k = static_cast<Key>(i);
        ASSERT_FALSE(vx::KeyName(k).empty()) << i;
        EXPECT_EQ(vx::KeyFromName(vx::KeyName(k)), k) << vx::KeyName(k);
    }
    // Spellings other than the one KeyName gives. Brackets select the keypad, so "[5]" and "5" are
    // different keys, and a name must match whole: "Escapee" is not Escape.
    struct Alias {
        const char* name;
        Key key;
    } aliases[] = {{"escape", Key::Escape}, {"Esc", Key::Escape},           {"left ctrl", Key::LeftControl},
                   {"LeftCtrl", Key::LeftControl}, {"enter", Key::Return}, {"up", Key::UpArrow},
                   {"0", Key::Alpha0},      {"[5]", Key::Keypad5},         {"", Key::None},
                   {"Escapee", Key::None}};
    for (const Alias& a : aliases) EXPECT_EQ(vx::KeyFromName(a.name), a.key) << a.name;
}

TEST(InputPointer, ButtonsHaveEdgesAndPositionFollowsEvents) {
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        // A fresh state for each button, so neither the position nor an edge carries over from the
        // button before.
        InputState in;
        Frame(in, {InputEvent::PointerDown({100, 50}, b)});
        EXPECT_EQ(ButtonEdges(in, b), (Edges{true, true, false}));
        EXPECT_EQ(in.mousePosition(), vx::Vec3(100, 50, 0));
        Frame(in, {InputEvent::PointerMove({130, 40})});
        EXPECT_EQ(ButtonEdges(in, b), (Edges{false, true, false}));
        // The movement from one frame to the next: 130 - 100 and 40 - 50.
        EXPECT_EQ(in.pointerDelta(), Vec2(30, -10));
        // Up, down and up again within one frame: both edges are seen and the button ends
        // released, although it was held when the frame began.
        Frame(in, {InputEvent::PointerUp({130, 40}, b), InputEvent::PointerDown({130, 40}, b),
                   InputEvent::PointerUp({131, 40}, b)});
        EXPECT_EQ(ButtonEdges(in, b), (Edges{true, false, true}));
        Frame(in);
        EXPECT_EQ(ButtonEdges(in, b), (Edges{false, false, false}));
        EXPECT_EQ(in.pointerDelta(), Vec2(0, 0));
    }
    InputState in;
    // Only buttons 0 to 2 are used above; numbers outside that range read as not pressed.
    EXPECT_FALSE(in.GetMouseButton(3));
    EXPECT_FALSE(in.GetMouseButtonDown(-1));
}

TEST(InputPointer, ThePointerIsPresentOnceAnyPointerOrPrimaryFingerEventArrives) {
    InputState keys;
    // Neither a key nor the wheel says where a pointer is, so they do not make one present.
    Frame(keys, {InputEvent::KeyDown(Key::A), InputEvent::Wheel({0, 1})});
    EXPECT_FALSE(keys.pointerPresent());

    InputState moved;
    Frame(moved, {InputEvent::PointerMove({10, 10})});
    EXPECT_TRUE(moved.pointerPresent());
    Frame(moved);
    EXPECT_TRUE(moved.pointerPresent());  // a mouse that stands still is still there
    moved.Reset();
    // Presence lasts across quiet frames, and here it is Reset that takes it away.
    EXPECT_FALSE(moved.pointerPresent());

    InputState touched;
    Frame(touched, {InputEvent::TouchDown(1, {100, 100})});
    EXPECT_TRUE(touched.pointerPresent());
    InputState untied;
    // Without this link a finger does not stand in for the mouse, so the same touch leaves the
    // pointer absent.
    untied.SetTouchesSimulateMouse(false);
    Frame(untied, {InputEvent::TouchDown(1, {100, 100})});
    EXPECT_FALSE(untied.pointerPresent());
}

TEST(InputPointer, WheelTextClicksQuitAndResizeArePerFrame) {
    InputState in;
    Frame(in, {InputEvent::Wheel({0, 1}), InputEvent::Wheel({0.5f, 2}), InputEvent::TextTyped("Ca"),
               InputEvent::TextTyped("mp"), InputEvent::Click("StartButton", true), InputEvent::Resize(800, 600)});
    // Wheel events in one frame add up: 0 + 0.5 across and 1 + 2 along.
    EXPECT_EQ(in.mouseScrollDelta(), Vec2(0.5f, 3));
    // The axis reads the vertical part times 0.1, so 3 becomes 0.3.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse ScrollWheel"), 0.3f);
    // Pieces of text are joined in the order they arrived.
    EXPECT_EQ(in.inputString(), "Camp");
    // A click by name is no input of its own (the app plays it as a tap): nothing is pressed.
    EXPECT_FALSE(in.pointerPresent());
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_EQ(in.screenWidth(), 800);
    EXPECT_EQ(in.screenHeight(), 600);
    EXPECT_FALSE(in.quitRequested());
    Frame(in, {InputEvent::QuitRequest()});
    // The frame brought only the quit request, so wheel and text were emptied by the new frame
    // itself.
    EXPECT_EQ(in.mouseScrollDelta(), Vec2(0, 0));
    EXPECT_EQ(in.inputString(), "");
    EXPECT_TRUE(in.quitRequested());
    Frame(in);
    EXPECT_TRUE(in.quitRequested());  // a quit request is not forgotten
}

// --- Touches --------------------------------------------------------------------------------

std::vector<TouchPhase> Phases(const InputState& in) {
    std::vector<TouchPhase> p;
    // Keeps the order of touches(), which the tests with several fingers compare against.
    for (const auto& t : in.touches()) p.push_back(t.phase);
    return p;
}

TEST(InputTouches, PhasesFollowTheFingerThroughItsLife) {
    InputState in;
    Frame(in, {InputEvent::TouchDown(1, {100, 200})});
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).fingerId, 1);
    EXPECT_EQ(in.GetTouch(0).position, Vec2(100, 200));
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(0, 0));

    Frame(in);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    Frame(in, {InputEvent::TouchMove(1, {110, 200}), InputEvent::TouchMove(1, {120, 190})});
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    // Two moves in a frame merge into one change, measured from the last frame's position: 120 -
    // 100 and 190 - 200.
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(20, -10));
    EXPECT_EQ(in.GetTouch(0).position, Vec2(120, 190));
    // This is the time since the touch last changed, not the length of the frame. It began in the
    // first frame and moved in the third, so 0.2 s have passed.
    EXPECT_NEAR(in.GetTouch(0).deltaTime, 2 * kDt, 1e-6);  // two frames since it began
    Frame(in, {InputEvent::TouchMove(1, {120, 190})});  // no real movement
    // A move event to the same place counts as standing still. It does not restart the touch's
    // clock either, as the time checked after the release shows.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    Frame(in, {InputEvent::TouchUp(1, {125, 190})});
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    // The last bit of movement arrives together with the release: 125 - 120.
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(5, 0));
    EXPECT_NEAR(in.GetTouch(0).deltaTime, 2 * kDt, 1e-6);  // two frames since it moved
    Frame(in);
    // A touch is listed as Ended for one frame and then dropped.
    EXPECT_EQ(in.touchCount(), 0);

    // Out of range reads are safe.
    EXPECT_EQ(in.GetTouch(0).fingerId, -1);
    EXPECT_EQ(in.GetTouch(-3).phase, TouchPhase::Canceled);
}

TEST(InputTouches, ATapInsideOneFrameShowsBeganThenEnded) {
    InputState in;
    Frame(in, {InputEvent::TouchDown(4, {10, 10}), InputEvent::TouchMove(4, {12, 10}), InputEvent::TouchUp(4, {14, 10}),
               InputEvent::TouchDown(4, {50, 50})});
    // A finger shows one phase per frame. Its move is folded into Began, but the release has to
    // wait for the next frame, and the second press for the one after; otherwise a fast tap would
    // never be seen to begin.
    EXPECT_THAT(Phases(in), ::testing::ElementsAre(TouchPhase::Began));
    EXPECT_EQ(in.GetTouch(0).position, Vec2(12, 10));
    Frame(in);
    EXPECT_THAT(Phases(in), ::testing::ElementsAre(TouchPhase::Ended));
    // The release keeps its own position while it waits, so 14 appears only now.
    EXPECT_EQ(in.GetTouch(0).position, Vec2(14, 10));
    Frame(in);  // the second press of the same finger follows once the first has ended
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).position, Vec2(50, 50));
}

TEST(InputTouches, TwoFingersAndCancel) {
    InputState in;
    Frame(in, {InputEvent::TouchDown(1, {0, 0}), InputEvent::TouchDown(2, {100, 0})});
    EXPECT_EQ(in.touchCount(), 2);
    Frame(in, {InputEvent::TouchMove(2, {90, 0}), InputEvent::TouchCancel(1)});
    // Touches stay in the order in which they were pressed, so the cancelled first finger is
    // listed before the one that moved.
    EXPECT_THAT(Phases(in), ::testing::ElementsAre(TouchPhase::Canceled, TouchPhase::Moved));
    Frame(in);
    // Like Ended, Canceled lasts one frame; afterwards the second finger moves up to index 0.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 2);
    // Events for fingers that are not down are ignored.
    Frame(in, {InputEvent::TouchMove(7, {1, 1}), InputEvent::TouchUp(8, {1, 1})});
    EXPECT_EQ(in.touchCount(), 1);
}

TEST(InputTouches, WithMultiTouchOffOnlyTheFirstFingerCounts) {
    InputState in;
    in.SetMultiTouchEnabled(false);
    Frame(in, {InputEvent::TouchDown(1, {0, 0}), InputEvent::TouchDown(2, {100, 0})});
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 1);
    // The first finger lifts in the same frame in which the refused one moves, and the move still
    // must not turn into a touch.
    Frame(in, {InputEvent::TouchMove(2, {50, 0}), InputEvent::TouchUp(1, {0, 0})});
    EXPECT_THAT(Phases(in), ::testing::ElementsAre(TouchPhase::Ended));
    Frame(in, {InputEvent::TouchMove(2, {60, 0})});  // still the refused finger
    // The place is free now, but a finger refused at its press stays refused while it is down.
    // Only a new press counts, as finger 3 shows below.
    EXPECT_EQ(in.touchCount(), 0);
    Frame(in, {InputEvent::TouchUp(2, {60, 0}), InputEvent::TouchDown(3, {5, 5})});
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 3);
}

TEST(InputTouches, TheFirstFingerDrivesThePointer) {
    InputState in;
    Frame(in, {InputEvent::TouchDown(1, {100, 100})});
    // One touch is read both as a finger and as a press of button 0 at the same position.
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_EQ(in.mousePosition(), vx::Vec3(100, 100, 0));
    Frame(in, {InputEvent::TouchDown(2, {500, 500}), InputEvent::TouchMove(1, {110, 100}),
               InputEvent::TouchMove(2, {510, 500})});
    EXPECT_EQ(in.mousePosition(), vx::Vec3(110, 100, 0));  // the second finger does not move it
    // Ten pixels times the default mouse scale of 0.1.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 1.0f);
    EXPECT_TRUE(in.GetMouseButton(0));
    Frame(in, {InputEvent::TouchUp(1, {110, 100})});
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_FALSE(in.GetMouseButton(0));

    InputState off;
    off.SetTouchesSimulateMouse(false);
    Frame(off, {InputEvent::TouchDown(1, {100, 100})});
    // With the link off, the touch neither presses the button nor moves the pointer from its
    // starting point.
    EXPECT_FALSE(off.GetMouseButton(0));
    EXPECT_EQ(off.mousePosition(), vx::Vec3(0, 0, 0));
}

TEST(InputTouches, TheMouseCanActAsATouch) {
    InputState in;
    EXPECT_FALSE(in.mouseSimulatesTouch());
    Frame(in, {InputEvent::PointerDown({10, 10}, 0)});
    EXPECT_EQ(in.touchCount(), 0);  // off by default: a mouse is not a finger
    // Released before the mode is switched on, so that the next press starts a touch from a clean
    // state.
    Frame(in, {InputEvent::PointerUp({10, 10}, 0)});

    in.SetMouseSimulatesTouch(true);
    Frame(in, {InputEvent::PointerMove({20, 20})});
    EXPECT_EQ(in.touchCount(), 0);  // moving without a press is no touch
    Frame(in, {InputEvent::PointerDown({20, 20}, 0), InputEvent::PointerDown({20, 20}, 1)});
    // Two buttons go down but only button 0 makes a touch; the other remains a plain mouse button.
    ASSERT_EQ(in.touchCount(), 1);
    // The mouse has a finger number of its own, by which code can tell it from a real finger.
    EXPECT_EQ(in.GetTouch(0).fingerId, vx::kMouseFingerId);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    Frame(in, {InputEvent::PointerMove({30, 20})});
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(10, 0));
    Frame(in, {InputEvent::PointerUp({30, 20}, 0)});
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    // Ending the touch releases button 0 alone; button 1 was never part of it.
    EXPECT_TRUE(in.GetMouseButton(1));
}

TEST(InputTouches, LosingFocusReleasesEverything) {
    InputState in;
    Frame(in, {InputEvent::KeyDown(Key::W), InputEvent::PointerDown({5, 5}, 1), InputEvent::TouchDown(1, {1, 1})});
    Frame(in, {InputEvent::TouchDown(2, {2, 2}), InputEvent::FocusLost()});
    // Lost focus is read as a normal release with an up edge, so code that waits for the release
    // still gets it.
    EXPECT_EQ(KeyEdges(in, Key::W), (Edges{false, false, true}));
    EXPECT_EQ(ButtonEdges(in, 1), (Edges{false, false, true}));
    // Finger 2 came down in this very frame and shows Began first; by the rule of one phase per
    // frame its cancel follows in the next.
    EXPECT_THAT(Phases(in), ::testing::ElementsAre(TouchPhase::Canceled, TouchPhase::Began));
    Frame(in);
    EXPECT_THAT(Phases(in), ::testing::ElementsAre(TouchPhase::Canceled));
    Frame(in);
    EXPECT_EQ(in.touchCount(), 0);
    // Button 0 was held only through the first finger, and it is let go with it.
    EXPECT_FALSE(in.GetMouseButton(0));
}

// --- Axes -----------------------------------------------------------------------------------

TEST(InputAxes, KeyboardAxesRampSnapAndReturn) {
    InputState in;
    Frame(in, {InputEvent::KeyDown(Key::D)});
    // The raw value jumps straight to the end of the range, while GetAxis moves there at 3 per
    // second: 0.3 after this frame of 0.1 s.
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.3f, 1e-6);
    for (int i = 0; i < 2; ++i) Frame(in);
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.9f, 1e-5);
    Frame(in);
    // A fourth step of 0.3 would reach 1.2 and is cut off at 1.
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);  // never beyond 1
    Frame(in);
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);

    // Reversing snaps through zero, then ramps the other way.
    Frame(in, {InputEvent::KeyUp(Key::D), InputEvent::KeyDown(Key::LeftArrow)});
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), -1.0f);
    // The value drops from 1 to 0 and then takes one step of 0.3. Without the snap it would still
    // be positive, at 0.7. Letter and arrow keys feed the same axis.
    EXPECT_NEAR(in.GetAxis("Horizontal"), -0.3f, 1e-6);
    // Both directions cancel out; the value returns to 0 at gravity speed.
    Frame(in, {InputEvent::KeyDown(Key::D)});
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 0.0f);
    // With D and the left arrow both held there is no direction, so the value falls back from -0.3
    // by 3 x 0.1 and lands on 0.
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.0f, 1e-6);

    Frame(in, {InputEvent::KeyDown(Key::W), InputEvent::KeyDown(Key::DownArrow)});
    // The two horizontal keys are still held here, but the vertical axis looks only at its own
    // keys.
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Vertical"), 0.0f);
    Frame(in, {InputEvent::KeyUp(Key::W)});
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Vertical"), -1.0f);
    EXPECT_NEAR(in.GetAxis("Vertical"), -0.3f, 1e-6);
    Frame(in, {InputEvent::KeyUp(Key::DownArrow)}, 0.05f);
    // Half as long a frame gives half the return: -0.3 + 3 x 0.05 = -0.15.
    EXPECT_NEAR(in.GetAxis("Vertical"), -0.15f, 1e-6);
}

TEST(InputAxes, MouseAxesAreThisFramesMovementScaled) {
    InputState in;
    // Places the pointer first, so that the movement measured in the next frame starts from a
    // known point.
    Frame(in, {InputEvent::PointerMove({100, 100})});
    Frame(in, {InputEvent::PointerMove({120, 90}), InputEvent::PointerMove({140, 80})});
    // Total movement is 140 - 100 = 40 and 80 - 100 = -20, each times 0.1.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 4.0f);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -2.0f);
    in.SetMouseAxisScale(1.0f);
    // The new scale applies at the time of reading: the same frame's 40 pixels now read as 40,
    // with no further BeginFrame.
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse X"), 40.0f);
    Frame(in);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0.0f);

    vx::Log::SetQuiet(true);
    vx::Log::ClearRecent();
    EXPECT_EQ(in.GetAxis("Jump"), 0.0f);
    // Read twice on purpose: an unknown axis gives 0 each time, but the log must mention it once
    // only, or a read in every frame would flood it.
    EXPECT_EQ(in.GetAxis("Jump"), 0.0f);
    vx::Log::SetQuiet(false);
    auto lines = vx::Log::Recent();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Jump") != std::string::npos; }), 1);
}

// A captured mouse (first-person look) reports its raw movement per frame, adds it to the mouse
// axes and leaves the pointer where it is; an uncaptured mouse's motion events count for
// nothing, and Reset releases the capture.
TEST(InputAxes, ACapturedMouseReportsRawMovementOnly) {
    InputState in;
    Frame(in, {InputEvent::PointerMove({640, 360})});
    Frame(in, {InputEvent::MouseMotion({30, -4})});
    EXPECT_EQ(in.mouseMotion(), Vec2(0, 0)) << "not captured";

    in.SetCursorCaptured(true);
    Frame(in, {InputEvent::MouseMotion({30, -4}), InputEvent::MouseMotion({10, 1})});
    // The motion events of a frame are summed: 30 + 10 and -4 + 1.
    EXPECT_EQ(in.mouseMotion(), Vec2(40, -3));
    // Captured motion goes through the same 0.1 scale as pointer movement, so 40 reads as 4.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 4.0f);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -0.3f);
    EXPECT_EQ(in.mousePosition(), vx::Vec3(640, 360, 0)) << "the pointer stays in the middle";
    Frame(in);
    EXPECT_EQ(in.mouseMotion(), Vec2(0, 0)) << "movement lasts one frame";

    in.Reset();
    EXPECT_FALSE(in.cursorCaptured());
}

TEST(InputFacade, ReadsTheProcessState) {
    // Whatever ran earlier in the process may have left input in the shared state.
    vx::Input::State().Reset();
    std::vector<InputEvent> events = {InputEvent::KeyDown(Key::R), InputEvent::TouchDown(1, {3, 4})};
    vx::Input::State().BeginFrame(events, kDt);
    EXPECT_TRUE(vx::Input::GetKeyDown(Key::R));
    EXPECT_TRUE(vx::Input::GetKeyDown("R"));
    EXPECT_EQ(vx::Input::touchCount(), 1);
    EXPECT_EQ(vx::Input::GetTouch(0).position, Vec2(3, 4));
    // The touch fed above reaches the button through the facade as well, so both views read one
    // state.
    EXPECT_TRUE(vx::Input::GetMouseButtonDown(0));
    vx::Input::SetMultiTouchEnabled(false);
    EXPECT_FALSE(vx::Input::State().multiTouchEnabled());
    // Switched back on because the setting, too, belongs to the shared state and would otherwise
    // reach later tests.
    vx::Input::SetMultiTouchEnabled(true);
    vx::Input::State().Reset();
    EXPECT_EQ(vx::Input::touchCount(), 0);
    EXPECT_FALSE(vx::Input::GetKey(Key::R));
}

}  // namespace
