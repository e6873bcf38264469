// Timeline: a recorded run played again from any of its frames. A run is its start (the app's
// options: scene, seed, the hooks' options) and its input frame by frame; the simulation is
// deterministic, so that is all it takes to show any moment of it again.
//
// - Forward it steps frames with the recorded input (fixed frames of the recording's length).
// - Backward it starts over - a fresh scene, the data directory emptied, the random source
//   seeded, the hooks' start run again - and steps up to the frame, without drawing, a bounded
//   number of frames per call so that a window stays responsive while it catches up.
// - The recorded input goes to the run's own input state, never to the process's: the onlooker
//   keeps the window's input for themselves.
#pragma once

#include "engine/app/App.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptPlayer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vx {

class Scene;
class RenderSurface;

struct TimelineRecording {
    AppOptions options;      // parsed as the run was started; dataDir is the timeline's own
                             // folder, emptied at every start
    std::string eventsJson;  // the input events (a script's JSON array)
    int64_t frames = 0;      // frames recorded
};

class Timeline {
public:
    // `surface`: the window the run draws into, or null (headless).
    Timeline(TimelineRecording recording, const AppHooks& hooks, RenderSurface* surface);
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // Starts the run over at frame 0. False with a one-line error.
    bool Restart(std::string& error);
    // Steps one recorded frame (none once at the end). False with an error.
    bool StepFrame(std::string& error);
    // Moves toward `target` (clamped to 0..Frames()): starts over first when it lies behind,
    // then steps at most `maxSteps` frames; Frame() tells how far it got. False with an error.
    bool SeekToward(int64_t target, int64_t maxSteps, std::string& error);

    int64_t Frame() const { return frame_; }
    int64_t Frames() const { return recording_.frames; }
    float FrameSeconds() const { return recording_.options.frameTime; }
    // Frames that a time in seconds lies at, clamped to the recording.
    int64_t FrameAt(double seconds) const;
    // How many times the run was started (1 after the first start).
    int64_t Starts() const { return starts_; }
    // The run's scene (null before the first start).
    Scene* GetScene() const { return scene_.get(); }
    // Whether the frames stepped are drawn (off while catching up).
    void SetDrawing(bool drawing);

private:
    TimelineRecording recording_;
    const AppHooks& hooks_;
    RenderSurface* surface_;
    std::unique_ptr<Scene> scene_;
    ScriptPlayer script_;
    ScriptTaps taps_;
    InputState input_;
    int64_t frame_ = 0;
    int64_t starts_ = 0;
    bool drawing_ = true;
};

}  // namespace vx
