#pragma once
// Window: the game's SDL2 window with an OpenGL ES 3.0 context, and the source of its input
// events. One window at a time: the renderer's GPU objects belong to its context.
//
// - Open() fails softly: it returns nullptr and a one-line reason (no display, no GL ES 3.0)
//   that the app prints before exiting with status 2.
// - PollEvents() turns SDL mouse, keyboard, touch, wheel, text, focus, resize and quit events
//   into InputEvents (pixels, origin bottom-left) for InputState::BeginFrame, and keeps the
//   input state's and the cameras' screen size equal to the window's size.
// - Mouse capture follows the input state's request (InputState::SetCursorCaptured): on capture
//   the pointer is put in the middle of the window and SDL's relative mouse mode hides the
//   cursor and reports raw movement; on release the cursor comes back where it was left.

#include "engine/input/Input.h"
#include "engine/render/RenderSurface.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace vx {

class SdlEventTranslator;

struct WindowDef {
    std::string title = "Vexilla";
    int width = 1280;        // pixels, >= 1
    int height = 720;        // pixels, >= 1
    bool resizable = true;
    bool hidden = false;     // for tests and offscreen rendering
    bool fullscreen = false; // desktop-sized borderless full screen
    bool vsync = true;       // wait for the display when presenting (where the driver can)
};

class Window : public RenderSurface {
public:
    // Opens a window and its GL ES 3.0 context. On failure returns nullptr and sets `error`.
    static std::unique_ptr<Window> Open(const WindowDef& def, std::string* error = nullptr);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Appends the input events that arrived since the last call, in order.
    void PollEvents(std::vector<InputEvent>& out);
    // True once the user asked to close the window.
    bool IsCloseRequested() const { return closeRequested_; }

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetTitle(const std::string& title);
    // Switches between windowed and desktop full screen.
    void SetFullscreen(bool fullscreen);
    // True when the driver accepted vsync (presenting waits for the display, where the driver
    // really does so; a virtual display may accept it and not wait).
    bool IsVsyncOn() const { return vsync_; }
    // The display's refresh rate in Hz, 0 when unknown.
    int GetRefreshRate() const;

    // RenderSurface
    bool MakeCurrent() override;
    void GetDrawableSize(int& width, int& height) const override;
    void Present() override;

    // True while the mouse is captured (relative mode is on, or was refused by the system).
    bool IsMouseCaptured() const { return captured_; }

private:
    Window() = default;
    void UpdateSize();
    // Captures or releases the mouse as asked; a capture adds the pointer's move to the middle.
    void ApplyCapture(bool capture, std::vector<InputEvent>& out);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    std::unique_ptr<SdlEventTranslator> translator_;
    int width_ = 0, height_ = 0;
    bool closeRequested_ = false;
    bool vsync_ = false;
    bool captured_ = false;
};

}  // namespace vx
