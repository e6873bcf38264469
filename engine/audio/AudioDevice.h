#pragma once
// Audio output devices: where the mixer's blocks go.
//
// The mixer runs on the main thread once per frame and hands each block to a device:
// - the SDL device queues it on the sound card (no callback thread touches game state);
// - the null device plays nothing but consumes blocks at the frame clock, so sources advance
//   exactly as they would with a sound card (headless runs, tests, the simulator).
// No SDL header here.

#include <cstdint>
#include <memory>
#include <string>

namespace vx {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Short name for logs: "null", "sdl:<driver>".
    virtual std::string GetName() const = 0;
    // True for the null device (nothing reaches a speaker).
    virtual bool IsNull() const { return false; }
    // How many stereo frames to mix for a frame that lasted `unscaledDt` seconds. The null
    // device follows the clock exactly (fractions carried over); the SDL device tops its
    // queue up to a fixed latency. Never more than a quarter second of frames.
    virtual int FramesToMix(double unscaledDt) = 0;
    // Takes `frames` interleaved stereo float frames at 48 kHz.
    virtual void Submit(const float* interleaved, int frames) = 0;
    // Frames handed over so far.
    uint64_t GetFramesSubmitted() const { return framesSubmitted_; }

protected:
    uint64_t framesSubmitted_ = 0;
};

// A device that plays nothing and advances at the frame clock.
std::unique_ptr<AudioDevice> CreateNullAudioDevice();

// Opens the default SDL audio output (48 kHz, stereo, float; SDL converts where the card
// differs). Returns null and sets `error` when no device can be opened. The SDL driver can be
// chosen with the SDL_AUDIODRIVER environment variable (for example "disk" or "dummy").
std::unique_ptr<AudioDevice> CreateSdlAudioDevice(std::string* error = nullptr);

}  // namespace vx
