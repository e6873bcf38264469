#include "engine/app/FramePacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vx {

namespace {

class SteadyClock final : public FramePacer::Clock {
public:
    double Now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void Sleep(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
};

constexpr int kDefaultRefreshHz = 60;
// With vsync the cap sits this far above the refresh rate, so it never delays a frame the
// display is already pacing.
constexpr double kVsyncHeadroom = 1.1;

}  // namespace

FramePacer::Clock& FramePacer::SystemClock() {
    static SteadyClock clock;
    return clock;
}

FramePacer::FramePacer(Clock& clock, double interval)
    : clock_(clock), interval_(std::max(interval, 0.0)), frameStart_(clock.Now()) {}

double FramePacer::EndFrame() {
    const double now = clock_.Now();
    const double due = frameStart_ + interval_;
    double slept = 0.0;
    if (now < due) {
        slept = due - now;
        clock_.Sleep(slept);
        frameStart_ = due;
    } else {
        // Late (or no cap): the next interval counts from now.
        frameStart_ = now;
    }
    return slept;
}

double FramePacer::IntervalFor(int refreshHz, bool vsync) {
    const double hz = refreshHz > 0 ? refreshHz : kDefaultRefreshHz;
    return 1.0 / (vsync ? hz * kVsyncHeadroom : hz);
}

}  // namespace vx
