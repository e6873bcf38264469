// FramePacer: keeps a window run from drawing more frames than the display shows, so the game
// leaves the processor alone between frames (a deployment screen need not keep cores busy).
//
// - EndFrame(), called once per frame after it is presented, sleeps until `interval` seconds
//   after the previous frame began; frames start on a steady cadence of interval.
// - A frame that ran long is not made up for: the cadence restarts from now, so a slow frame is
//   never followed by a burst of quick ones.
// - Runs that step fixed frames (headless, --frames, --script) use no pacer at all.
// - The clock is handed in, so the pacing can be tested without waiting.
#pragma once

namespace vx {

class FramePacer {
public:
    // Time and sleep; seconds on any steady clock.
    class Clock {
    public:
        virtual ~Clock() = default;
        virtual double Now() = 0;
        virtual void Sleep(double seconds) = 0;
    };
    // The steady system clock with a thread sleep.
    static Clock& SystemClock();

    // The interval in seconds (at least 0: 0 never sleeps). The first frame begins now.
    FramePacer(Clock& clock, double interval);

    // Ends a frame: sleeps what is left of its interval. Returns the seconds slept.
    double EndFrame();
    double GetInterval() const { return interval_; }
    void SetInterval(double interval) { interval_ = interval > 0.0 ? interval : 0.0; }

    // The interval for a display of `refreshHz` (0: unknown, taken as 60): one refresh when
    // the frames are not already paced by vsync; with vsync on, a cap a little above the
    // refresh rate that only acts when the driver does not really wait.
    static double IntervalFor(int refreshHz, bool vsync);

private:
    Clock& clock_;
    double interval_;
    double frameStart_;
};

}  // namespace vx
