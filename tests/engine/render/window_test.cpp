/*
 * Checks window opening through SDL: a missing display must give a null window and a message, and
 * hand-pushed SDL events must come out of PollEvents as engine input events. The second test skips
 * without a display; the first clears the display variables in a child process, so the parent's
 * environment stays intact.
 */
#include "engine/render/Camera.h"
#include "engine/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace vx {
namespace {

bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// Runs in a fresh child process (death tests run before the others).
TEST(WindowDeathTest, MissingDisplayIsAClearErrorNotACrash) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 2 stands for a null window with a filled error; a window or an empty error exits
    // with 0 and fails, and stderr must match the text too.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_VIDEODRIVER", "x11", 1);
            std::string error;
            auto w = Window::Open(WindowDef{}, &error);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(w == nullptr && !error.empty() ? 2 : 0);
        },
        ::testing::ExitedWithCode(2), "cannot open a window");
}

TEST(WindowEvents, TranslatesSdlMouseEventsWithTheOriginBottomLeft) {
    if (!HasDisplay()) GTEST_SKIP() << "no display: run under xvfb-run";
    WindowDef def;
    def.width = 200;
    def.height = 100;
    def.hidden = true;
    std::string error;
    auto w = Window::Open(def, &error);
    ASSERT_NE(w, nullptr) << error;
    EXPECT_EQ(Input::State().screenWidth(), w->GetWidth());
    EXPECT_EQ(Camera::ScreenWidth(), w->GetWidth());
    std::vector<InputEvent> events;
    w->PollEvents(events);  // drain start-up events
    events.clear();

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // Relies on Open leaving its GL context current, since the id comes from that context's
    // window.
    e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 30;
    e.button.y = 10;  // near the top in SDL's top-left frame
    SDL_PushEvent(&e);
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    w->PollEvents(events);
    bool sawDown = false, sawQuit = false;
    for (const InputEvent& ev : events) {
        if (ev.type == InputEventType::PointerDown) {
            sawDown = true;
            // SDL numbers the left button 1, the engine 0.
            EXPECT_EQ(ev.button, 0);
            EXPECT_NEAR(ev.position.x, 30.0f, 1.0f);
            // In a window 100 high, SDL's y of 10 becomes 100 - 1 - 10 = 89.
            EXPECT_NEAR(ev.position.y, float(w->GetHeight() - 1 - 10), 1.0f);
        }
        if (ev.type == InputEventType::Quit) sawQuit = true;
    }
    EXPECT_TRUE(sawDown);
    EXPECT_TRUE(sawQuit);
    EXPECT_TRUE(w->IsCloseRequested());
    int dw = 0, dh = 0;
    w->GetDrawableSize(dw, dh);
    EXPECT_GT(dw, 0);
    EXPECT_TRUE(w->MakeCurrent());
}

}  // namespace
}  // namespace vx
