// Frame time of the running scene. Scaled values stop when the time scale is 0.
#pragma once

#include <cstdint>

namespace vx {

struct TimeState {
    float deltaTime = 0.0f;           // scaled seconds of this frame (fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0.0f;   // real seconds of this frame
    float fixedDeltaTime = 0.02f;     // seconds per physics step
    float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame is clamped to this
    float timeScale = 1.0f;           // 0 pauses scaled time, fixed steps and scheduled steps
    double time = 0.0;                // scaled seconds since the scene started
    double unscaledTime = 0.0;        // real seconds since the scene started
    double fixedTime = 0.0;           // scaled seconds of the last physics step
    int64_t frameCount = 0;           // frames stepped so far
    bool inFixedStep = false;
};

// Reads the current scene's time (Scene::Current()). Zero when no scene runs.
namespace Time {
float DeltaTime();
float UnscaledDeltaTime();
float FixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float GetTime();
float UnscaledTime();
int64_t FrameCount();
float TimeScale();
// Negative scales are clamped to 0.
void SetTimeScale(float scale);
}  // namespace Time

}  // namespace vx
