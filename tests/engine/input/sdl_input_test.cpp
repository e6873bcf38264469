/*
 * Feeds hand-built SDL events to a translator and checks the engine events it appends to a list.
 * Positions are turned from SDL's top-left origin to a bottom-left one, and events with no
 * counterpart or made by SDL from another device add nothing, so the tests compare the length of
 * the list as well as its contents. The translator keeps state between calls: whether the mouse is
 * captured, and which small id belongs to which finger. The order of Translate calls within a test
 * therefore matters.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using vx::InputEvent;
using vx::InputEventType;
using vx::Key;
using vx::SdlEventTranslator;
using vx::Vec2;

namespace {

// The window size passed to Translate, needed to flip y and to scale finger positions to pixels.
constexpr int kW = 1280, kH = 720;

// The event is zeroed first, so unset fields are well defined. The default device id 0 differs
// from SDL_TOUCH_MOUSEID, which marks mouse events that SDL makes out of touches.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e {};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y pointing down. The
// default touch device only has to differ from SDL_MOUSE_TOUCHID.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e {};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Sets the scancode and leaves the keycode zero, so the translation has to go by the physical key.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e {};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

TEST(SdlInput, MouseEventsFlipToBottomLeftPixels) {
    SdlEventTranslator t;
    std::vector<InputEvent> out;
    t.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 0), kW, kH, out);
    t.Translate(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, kH - 1), kW, kH, out);
    t.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 5), kW, kH, out);
    t.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 5), kW, kH, out);  // no such button here
    // SDL's own mouse events made from touches are dropped: InputState makes its own.
    t.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID), kW, kH, out);
    SDL_Event motion {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    motion.motion.y = 200;
    t.Translate(motion, kW, kH, out);

    // Six events go in and four come out, as the extra button and the touch-made press are
    // dropped.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].type, InputEventType::PointerDown);
    EXPECT_EQ(out[0].button, 0);
    // Mouse rows run from 0 to 719, so the flip is 719 - y: the top row 0 becomes 719 and the
    // bottom row 719 becomes 0.
    EXPECT_EQ(out[0].position, Vec2(10, kH - 1));
    EXPECT_EQ(out[1].type, InputEventType::PointerUp);
    // Right is 1 and middle is 2 here, the reverse of SDL's order, where middle comes before
    // right.
    EXPECT_EQ(out[1].button, 1);
    EXPECT_EQ(out[1].position, Vec2(10, 0));
    EXPECT_EQ(out[2].button, 2);
    EXPECT_EQ(out[3].type, InputEventType::PointerMove);
    EXPECT_EQ(out[3].position, Vec2(100, kH - 1 - 200));
}

// With the mouse captured SDL's relative motion is passed on (y pointing up) instead of pointer
// positions, and a motion of nothing is no event.
TEST(SdlInput, RelativeModeReportsRawMotionInsteadOfPositions) {
    SdlEventTranslator t;
    std::vector<InputEvent> out;
    // Carries both a position and a relative motion, so the result shows which of the two the
    // translator used.
    SDL_Event motion {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 640;
    motion.motion.y = 360;
    motion.motion.xrel = 12;
    motion.motion.yrel = 5;
    t.SetRelativeMode(true);
    t.Translate(motion, kW, kH, out);
    motion.motion.xrel = motion.motion.yrel = 0;
    t.Translate(motion, kW, kH, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, InputEventType::MouseMotion);
    // Only the sign of y changes: 5 down becomes -5. The window height plays no part in an offset.
    EXPECT_EQ(out[0].position, Vec2(12, -5));

    t.SetRelativeMode(false);
    out.clear();
    // The relative motion is still zero here, yet a pointer move comes out, so the rule that drops
    // empty motion applies only while the mouse is captured.
    t.Translate(motion, kW, kH, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, InputEventType::PointerMove);
}

TEST(SdlInput, FingersGetSmallReusedIdsAndPixelPositions) {
    SdlEventTranslator t;
    std::vector<InputEvent> out;
    t.Translate(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f), kW, kH, out);
    t.Translate(Finger(SDL_FINGERDOWN, 42, 0.0f, 1.0f), kW, kH, out);
    t.Translate(Finger(SDL_FINGERMOTION, 9001, 0.75f, 0.25f), kW, kH, out);
    // The lifted finger is still reported with its id 0, which is free only for the next finger
    // that comes down.
    t.Translate(Finger(SDL_FINGERUP, 9001, 0.75f, 0.25f), kW, kH, out);
    t.Translate(Finger(SDL_FINGERDOWN, 555, 0.1f, 0.1f), kW, kH, out);    // takes the freed id 0
    t.Translate(Finger(SDL_FINGERMOTION, 31337, 0.1f, 0.1f), kW, kH, out);  // unknown finger: dropped
    t.Translate(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, SDL_MOUSE_TOUCHID), kW, kH, out);  // SDL's mouse-made touch

    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].type, InputEventType::TouchDown);
    EXPECT_EQ(out[0].fingerId, 0);
    // 0.5 * 1280 is 640 and (1 - 0.25) * 720 is 540. Fingers scale by the full height, not by
    // height - 1 as mouse rows do, so y = 1.0 lands exactly on 0.
    EXPECT_EQ(out[0].position, Vec2(640, 540));
    EXPECT_EQ(out[1].fingerId, 1);
    EXPECT_EQ(out[1].position, Vec2(0, 0));
    EXPECT_EQ(out[2].type, InputEventType::TouchMove);
    EXPECT_EQ(out[2].fingerId, 0);
    EXPECT_EQ(out[2].position, Vec2(960, 540));
    EXPECT_EQ(out[3].type, InputEventType::TouchUp);
    EXPECT_EQ(out[3].fingerId, 0);
    EXPECT_EQ(out[4].type, InputEventType::TouchDown);
    EXPECT_EQ(out[4].fingerId, 0);
}

TEST(SdlInput, KeysWheelTextWindowAndQuit) {
    SdlEventTranslator t;
    std::vector<InputEvent> out;
    t.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), kW, kH, out);
    t.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, 1), kW, kH, out);  // auto-repeat dropped
    t.Translate(KeyEvent(SDL_KEYUP, SDL_SCANCODE_W), kW, kH, out);
    t.Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_APPLICATION), kW, kH, out);  // no Key for it
    SDL_Event wheel {};
    wheel.type = SDL_MOUSEWHEEL;
    // Only the precise value is set, so the translator must read it and not the whole-step y.
    wheel.wheel.preciseY = 1.0f;
    // The flipped direction means that SDL reports the wheel with opposite sign, so 1 must come
    // out as -1.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    t.Translate(wheel, kW, kH, out);
    SDL_Event text {};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "é", sizeof text.text.text);
    t.Translate(text, kW, kH, out);
    SDL_Event resize {};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 800;
    resize.window.data2 = 600;
    t.Translate(resize, kW, kH, out);
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    t.Translate(quit, kW, kH, out);

    // Eight events go in and six come out: the repeat and the key without a counterpart are gone.
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].type, InputEventType::KeyDown);
    EXPECT_EQ(out[0].key, Key::Escape);
    EXPECT_EQ(out[1].type, InputEventType::KeyUp);
    // A key release is passed on even though no press of that key came before it; the translator
    // does not pair them up.
    EXPECT_EQ(out[1].key, Key::W);
    EXPECT_EQ(out[2].type, InputEventType::Wheel);
    EXPECT_EQ(out[2].wheel, Vec2(0, -1));
    EXPECT_EQ(out[3].text, "é");
    EXPECT_EQ(out[4].type, InputEventType::Resize);
    // A resize carries the new width and height in the position field, and they are not flipped.
    EXPECT_EQ(out[4].position, Vec2(800, 600));
    EXPECT_EQ(out[5].type, InputEventType::Quit);
}

TEST(SdlInput, ScancodesCoverTheGamesKeys) {
    struct Case {
        SDL_Scancode code;
        Key key;
    } cases[] = {{SDL_SCANCODE_A, Key::A},          {SDL_SCANCODE_Z, Key::Z},
                 {SDL_SCANCODE_1, Key::Alpha1},     {SDL_SCANCODE_9, Key::Alpha9},
                 {SDL_SCANCODE_0, Key::Alpha0},     {SDL_SCANCODE_SPACE, Key::Space},
                 {SDL_SCANCODE_LSHIFT, Key::LeftShift}, {SDL_SCANCODE_LCTRL, Key::LeftControl},
                 {SDL_SCANCODE_UP, Key::UpArrow},   {SDL_SCANCODE_F12, Key::F12},
                 {SDL_SCANCODE_KP_0, Key::Keypad0}, {SDL_SCANCODE_KP_9, Key::Keypad9},
                 {SDL_SCANCODE_AC_BACK, Key::Back},  // the phone's back gesture
                 {SDL_SCANCODE_UNKNOWN, Key::None}};
    // An unmapped code gives Key::None. The scancode's name is printed on failure because the enum
    // values alone say little.
    for (const Case& c : cases) EXPECT_EQ(vx::KeyFromSdlScancode(c.code), c.key) << SDL_GetScancodeName(c.code);
}

}  // namespace

namespace {

// A file dropped on the window: its path (SDL's memory handed over and freed), then the state
// has it for that frame only.
TEST(SdlInput, ADroppedFileBecomesItsPathForOneFrame) {
    SdlEventTranslator t;
    std::vector<InputEvent> out;
    SDL_Event drop {};
    drop.type = SDL_DROPFILE;
    // The path must come from SDL's allocator because the translator releases it; a string literal
    // here would be an invalid free.
    drop.drop.file = SDL_strdup("/home/player/My Battle.vexilla");
    t.Translate(drop, kW, kH, out);
    SDL_Event empty {};
    empty.type = SDL_DROPFILE;  // no path: nothing
    t.Translate(empty, kW, kH, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, InputEventType::FileDrop);
    EXPECT_EQ(out[0].text, "/home/player/My Battle.vexilla");

    vx::InputState state;
    // The translated list goes straight into the frame state, which covers the way from SDL event
    // to what the game reads.
    state.BeginFrame(out, 1.0f / 60.0f);
    EXPECT_THAT(state.droppedFiles(), ::testing::ElementsAre("/home/player/My Battle.vexilla"));
    // A frame without events must clear the list, or the same file would be opened again on each
    // frame.
    state.BeginFrame({}, 1.0f / 60.0f);
    EXPECT_TRUE(state.droppedFiles().empty());
}

}  // namespace
