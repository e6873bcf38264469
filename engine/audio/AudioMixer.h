#pragma once
// The audio mixer: float stereo at 48 kHz, one process-wide master bus with exposed
// parameters, and the output device.
//
// Contents
//   - AudioVoice:  the playback state of one clip (position, pitch, loop)
//   - AudioMixer:  exposed parameters ("volume" in dB), the block mixer, the device, the play log
//
// Rules
//   - Everything runs on the main thread; a frame mixes one block: BeginBlock, MixVoice per
//     playing voice, EndBlock (master gain, clamp, hand to the device).
//   - The mixer outlives scenes (AudioMixer::Main()), so a volume set in one scene holds in
//     the next, and the play log spans scene loads until cleared.

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class AudioDevice;

// Playback state of one clip on one source.
struct AudioVoice {
    AudioClipPtr clip;       // what plays; null = nothing
    double position = 0.0;   // read position in clip frames (fractional with pitch)
    float pitch = 1.0f;      // playback speed factor, clamped to [0.05, 4] when mixed
    bool loop = false;       // wrap at the end instead of finishing
};

// One entry of the play log: a clip that started and when (unscaled seconds of the mixer).
struct AudioPlayRecord {
    std::string clipName;
    double time = 0.0;
};

// ============================================================================================
// AudioMixer
// ============================================================================================
class AudioMixer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr float kSilentDb = -80.0f;  // at or below: exact silence
    static constexpr float kMaxDb = 20.0f;
    static constexpr size_t kPlayLogLimit = 4096;  // oldest entries are dropped beyond this

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The game's mixer, alive for the whole process. Starts with the null device.
    static AudioMixer& Main();

    // ---- exposed parameters --------------------------------------------------------------
    // Sets an exposed parameter; "volume" is the master level in dB, clamped to [-80, 20].
    // Returns false for an unknown name or a non-finite value (nothing changes).
    bool SetFloat(std::string_view name, float value);
    // Reads an exposed parameter into `value`; false for an unknown name.
    bool GetFloat(std::string_view name, float& value) const;
    // Linear gain of a level in dB; -80 dB and below give exactly 0.
    static float DbToGain(float db);
    // Linear master gain from "volume".
    float GetMasterGain() const { return DbToGain(volumeDb_); }

    // ---- device ---------------------------------------------------------------------------
    // Replaces the output device (null pointer: the null device).
    void SetDevice(std::unique_ptr<AudioDevice> device);
    // Opens the SDL output; on failure keeps the current device and returns false.
    bool OpenSdlDevice(std::string* error = nullptr);
    AudioDevice& GetDevice() { return *device_; }

    // ---- block mixing ---------------------------------------------------------------------
    // Starts a block for a frame of `unscaledDt` seconds: asks the device how many frames it
    // wants, clears the accumulator and returns that frame count (may be 0).
    int BeginBlock(double unscaledDt);
    // Adds `voice` into the current block with per-channel gains and advances it by the
    // block's frames. Returns true when a non-looping voice reached its end in this block.
    // A voice without a clip finishes at once. Advances even when the block is silent.
    bool MixVoice(AudioVoice& voice, float gainLeft, float gainRight);
    // Advances `voice` by `frames` output frames without mixing it (for voices that cannot
    // be heard); returns true when it reached its end.
    static bool AdvanceVoice(AudioVoice& voice, int frames);
    // Applies the master gain (ramped from the previous block's to avoid clicks), clamps to
    // [-1, 1] and submits the block to the device.
    void EndBlock();
    // Whether blocks carry sound (default true). Off, voices still advance, loop and finish
    // in the same blocks as they would while mixed, but nothing is summed and blocks stay
    // silent: for headless runs that nobody listens to (the simulator, benchmarks).
    void SetMixSamples(bool mix) {
        mixSamples_ = mix;
        if (!mix) block_.assign(block_.size(), 0.0f);
    }
    bool GetMixSamples() const { return mixSamples_; }
    // Frames of the current (or last finished) block.
    int GetBlockFrames() const { return blockFrames_; }
    // The last finished block, interleaved stereo, after the master gain. Valid until the
    // next BeginBlock.
    const std::vector<float>& GetLastBlock() const { return block_; }
    // Peak absolute value of the last finished block.
    float GetLastBlockPeak() const { return lastPeak_; }
    // Unscaled seconds of audio mixed so far.
    double GetMixedTime() const { return double(framesMixed_) / kSampleRate; }

    // ---- play log -------------------------------------------------------------------------
    // Records that a clip started playing (called by sources on Play).
    void NoteStarted(const std::string& clipName);
    const std::vector<AudioPlayRecord>& GetPlayLog() const { return playLog_; }
    // Number of times `clipName` appears in the play log.
    int CountStarted(std::string_view clipName) const;
    void ClearPlayLog() { playLog_.clear(); }

private:
    float volumeDb_ = 0.0f;
    bool mixSamples_ = true;
    float lastGain_ = 1.0f;
    std::unique_ptr<AudioDevice> device_;
    std::vector<float> block_;
    int blockFrames_ = 0;
    float lastPeak_ = 0.0f;
    uint64_t framesMixed_ = 0;
    std::vector<AudioPlayRecord> playLog_;
};

}  // namespace vx
