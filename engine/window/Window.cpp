/*
 * Puts one SDL window with an OpenGL ES 3.0 context behind the engine's input and rendering. Open
 * builds everything in order (video subsystem, window, context, translator, first size) and
 * returns null with a message when a required step fails. After that, PollEvents drains SDL's
 * queue into engine input events, applying size changes and the wanted mouse capture along the
 * way, and Present shows the finished frame. The size kept here is in window units and is also
 * handed to Input and Camera, while GetDrawableSize reports real pixels.
 */
#include "engine/window/Window.h"

#include "engine/core/Log.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Camera.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>

namespace vx {

namespace {
void SetError(std::string* error, const std::string& what) {
    if (error) *error = what;
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowDef& def, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SetError(error, std::string("cannot open a window: no display available (") + SDL_GetError() + ")");
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene has its own depth buffer

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (def.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (def.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Held by the unique_ptr from here on, so a later early return also runs the destructor.
    std::unique_ptr<Window> w(new Window());
    w->window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(def.width, 1), std::max(def.height, 1), flags);
    if (!w->window_) {
        SetError(error, std::string("cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        SetError(error, std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError());
        return nullptr;  // the destructor closes the window and the video subsystem
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // epoxy packs the version as major * 10 + minor: 30 is 3.0, and a driver giving 20 is reported
    // as "2.0".
    if (epoxy_gl_version() < 30) {
        SetError(error, "cannot create an OpenGL ES 3.0 context: the driver offers version " +
                            std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10));
        return nullptr;
    }
    // Vsync paces the frames to the display where the driver honours it; the app's frame cap
    // covers the rest.
    if (def.vsync)
        w->vsync_ = SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() != 0;
    else
        SDL_GL_SetSwapInterval(0);
    SDL_StartTextInput();
    w->translator_ = std::make_unique<SdlEventTranslator>();
    w->UpdateSize();
    Log::Info(std::string("Window: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return w;
}

Window::~Window() {
    if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
    // GL deletes act on the current context, so this one is made current before the GPU resources
    // go; the context then goes before its window.
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        ReleaseGpuResources();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Both sides stay at least 1, even if SDL reports 0. Input and Camera get the same numbers, so
// pointer positions and camera agree on the screen size.
void Window::UpdateSize() {
    SDL_GetWindowSize(window_, &width_, &height_);
    width_ = std::max(width_, 1);
    height_ = std::max(height_, 1);
    Input::State().SetScreenSize(width_, height_);
    Camera::SetScreenSize(width_, height_);
}

void Window::ApplyCapture(bool capture, std::vector<InputEvent>& out) {
    captured_ = capture;
    if (capture) {
        // The pointer waits in the middle (where the sight is) while the mouse only turns.
        SDL_WarpMouseInWindow(window_, width_ / 2, height_ / 2);
        // Engine y counts up from the bottom row, SDL y down from the top: at height 720 the warp
        // goes to SDL row 360, which is 719 - 360 = 359 here.
        out.push_back(InputEvent::PointerMove(Vec2(static_cast<float>(width_ / 2), static_cast<float>(height_ - 1 - height_ / 2))));
        if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0)
            Log::Warning(std::string("Window: the mouse cannot be captured (") + SDL_GetError() + ")");
        // The jump of the warp itself is no movement of the player's hand.
        SDL_PumpEvents();
        // The pump first brings the warp's motion event into the queue, where the flush can drop
        // it. Other waiting motion goes too; keys and buttons stay.
        SDL_FlushEvent(SDL_MOUSEMOTION);
    } else {
        SDL_SetRelativeMouseMode(SDL_FALSE);
    }
    translator_->SetRelativeMode(capture);
}

void Window::PollEvents(std::vector<InputEvent>& out) {
    // Compared before the loop, so the translator is already in the right mode for this poll's
    // events.
    if (const bool wanted = Input::State().cursorCaptured(); wanted != captured_) ApplyCapture(wanted, out);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window_) &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
            UpdateSize();
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            closeRequested_ = true;
        // Runs after UpdateSize, so a resize event and those behind it are translated with the new
        // size.
        translator_->Translate(e, width_, height_, out);
    }
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::SetFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    UpdateSize();
}

// Returns 0 when the rate is unknown, so callers must check before dividing by it.
int Window::GetRefreshRate() const {
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return 0;
    return mode.refresh_rate;
}

bool Window::MakeCurrent() { return SDL_GL_MakeCurrent(window_, context_) == 0; }

// With high DPI this can exceed the window size: 1280x720 at scale 2 gives 2560x1440.
void Window::GetDrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
    width = std::max(width, 1);
    height = std::max(height, 1);
}

void Window::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace vx
