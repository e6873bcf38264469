#pragma once
// FrameTimeDisplay: the frame-time readout a player switches on and off with F3, to see what
// the quality levels cost on their machine. In the top-right corner, above every other panel:
// the time from one frame to the next in milliseconds, the frames per second, and the work
// part of a frame (update and drawing, before any wait for the display), averaged over half a
// second. It never takes a tap. The app records each frame's times; the system lives as long
// as the app's scene and makes its panel again after a scene load.

#include "engine/core/Handle.h"
#include "engine/core/SceneSystem.h"

#include <string>

namespace vx {

class FrameTimeDisplay : public SceneSystem {
public:
    static constexpr const char* kCanvasName = "FrameTimeCanvas";
    static constexpr const char* kTextName = "FrameTimeText";
    static constexpr double kAveragePeriod = 0.5;  // seconds of frames per shown value

    int GetOrder() const override { return 40; }  // before the UI system lays out (50)
    // Reads F3; shows or hides the panel and puts the latest values on it.
    void PreUpdate(float dt) override;
    void OnSceneLoaded() override;

    // One frame's times in seconds: from its start to the next frame's start, and the work
    // part of it.
    void Record(double frameSeconds, double workSeconds);
    bool IsShown() const { return shown_; }
    void SetShown(bool shown);
    // The readout ("16.7 ms  60 fps  work 4.2 ms"; "-- ms" before half a second of frames).
    const std::string& GetReadout() const { return readout_; }

private:
    void ShowPanel();

    ObjectRef canvas_;
    ObjectRef text_;
    bool shown_ = false;
    std::string readout_ = "-- ms";
    double frameSum_ = 0.0, workSum_ = 0.0;
    int frames_ = 0;
};

}  // namespace vx
