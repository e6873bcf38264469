/*
 * Provides two outputs behind one interface: a silent one and a queued SDL one. For each block the
 * caller asks FramesToMix for a size, then hands that many stereo frames to Submit, which adds
 * them to the running count. The silent output sizes its blocks from elapsed time alone, while the
 * SDL one also looks at what its queue still holds.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

constexpr int kRate = 48000;
constexpr int kMaxFramesPerBlock = kRate / 4;

// ============================================================================================
// NullAudioDevice: consumes frames at the frame clock, keeps the fractional remainder so the
// long-run count matches elapsed time exactly.
// ============================================================================================
class NullAudioDevice final : public AudioDevice {
public:
    std::string GetName() const override { return "null"; }
    bool IsNull() const override { return true; }

    int FramesToMix(double unscaledDt) override {
        // The negated test also turns away NaN, which would otherwise stay in carry_ for good.
        if (!(unscaledDt > 0.0)) return 0;
        // A step of 0.0101 s adds 484.8 frames: 484 go out now and 0.8 waits for the next call.
        carry_ += unscaledDt * kRate;
        double whole = std::floor(carry_);
        carry_ -= whole;
        return int(std::min<double>(whole, kMaxFramesPerBlock));
    }

    void Submit(const float*, int frames) override { framesSubmitted_ += uint64_t(std::max(frames, 0)); }

private:
    double carry_ = 0.0;
};

// ============================================================================================
// SdlAudioDevice: a queued SDL output. The main thread keeps about kLatencyFrames queued.
// ============================================================================================
class SdlAudioDevice final : public AudioDevice {
public:
    static constexpr int kLatencyFrames = 2400;  // 50 ms at 48 kHz

    SdlAudioDevice(SDL_AudioDeviceID id, std::string driver) : id_(id), driver_(std::move(driver)) {}
    ~SdlAudioDevice() override {
        // The device is closed before its subsystem; the quit balances the init in
        // CreateSdlAudioDevice.
        SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string GetName() const override { return "sdl:" + driver_; }

    int FramesToMix(double unscaledDt) override {
        int queued = int(SDL_GetQueuedAudioSize(id_) / (sizeof(float) * 2));
        double dt = std::clamp(unscaledDt, 0.0, 0.25);
        // With 1400 frames queued and a step of 0.0625 s, the target is 2400 + 3000 = 5400, so
        // 4000 are mixed. A queue already above the target gives 0.
        int target = kLatencyFrames + int(dt * kRate);
        return std::clamp(target - queued, 0, kMaxFramesPerBlock);
    }

    void Submit(const float* interleaved, int frames) override {
        if (frames <= 0) return;
        SDL_QueueAudio(id_, interleaved, Uint32(frames) * Uint32(sizeof(float) * 2));
        framesSubmitted_ += uint64_t(frames);
    }

private:
    SDL_AudioDeviceID id_;
    std::string driver_;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

std::unique_ptr<AudioDevice> CreateSdlAudioDevice(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("SDL audio init failed: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = nullptr;  // queued output: the main thread pushes blocks
    SDL_AudioSpec have{};
    // The last 0 allows no change of format, so SDL converts and a frame stays 8 bytes in the
    // queue arithmetic.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        if (error) *error = std::string("SDL audio device failed: ") + SDL_GetError();
        // No device object exists yet to balance the init, so it is undone here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    // SDL opens devices paused; without this the queue would never drain.
    SDL_PauseAudioDevice(id, 0);
    return std::make_unique<SdlAudioDevice>(id, driver ? driver : "unknown");
}

}  // namespace vx
