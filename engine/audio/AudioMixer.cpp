/*
 * Mixes voices into one stereo block at a time and passes it to the output device. BeginBlock asks
 * the device for the block's size, MixVoice adds a voice to the block, and EndBlock applies the
 * master gain, clips and submits. That order matters, as the later calls rely on the frame count
 * BeginBlock stored. With sample mixing off, voices only move their positions, so playback still
 * advances without the work on samples.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>

namespace vx {

AudioMixer::AudioMixer() : device_(CreateNullAudioDevice()) {}
AudioMixer::~AudioMixer() = default;

AudioMixer& AudioMixer::Main() {
    static AudioMixer mixer;
    return mixer;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    if (name != "volume" || !std::isfinite(value)) return false;
    volumeDb_ = std::clamp(value, kSilentDb, kMaxDb);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    if (name != "volume") return false;
    value = volumeDb_;
    return true;
}

float AudioMixer::DbToGain(float db) {
    // The silent level and below, and NaN, give a true zero. Between the limits, 20 dB less is a
    // tenth of the gain.
    if (!(db > kSilentDb)) return 0.0f;
    return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

void AudioMixer::SetDevice(std::unique_ptr<AudioDevice> device) {
    // A null argument falls back to the silent device, because the block calls use device_
    // unchecked.
    device_ = device ? std::move(device) : CreateNullAudioDevice();
}

bool AudioMixer::OpenSdlDevice(std::string* error) {
    auto device = CreateSdlAudioDevice(error);
    // On failure the current device stays in use.
    if (!device) return false;
    device_ = std::move(device);
    return true;
}

int AudioMixer::BeginBlock(double unscaledDt) {
    blockFrames_ = device_->FramesToMix(unscaledDt);
    const size_t samples = size_t(blockFrames_) * kChannels;
    // MixVoice adds to what is there, so a mixed block must start from zero.
    if (mixSamples_ || block_.size() != samples) block_.assign(samples, 0.0f);
    return blockFrames_;
}

namespace {

// Read step per output frame for a clip at its own sample rate and a pitch.
double StepOf(const AudioVoice& voice) {
    // The lower bound keeps the step above zero, so a voice always moves forward. At pitch 1, a
    // clip at half the mixer's rate steps 0.5 frames.
    float pitch = std::clamp(std::isfinite(voice.pitch) ? voice.pitch : 1.0f, 0.05f, 4.0f);
    return double(pitch) * double(voice.clip->GetSampleRate()) / double(AudioMixer::kSampleRate);
}

}  // namespace

bool AudioMixer::AdvanceVoice(AudioVoice& voice, int frames) {
    // True means the voice has finished, which is also the answer for a missing or empty clip.
    if (!voice.clip || voice.clip->GetFrameCount() == 0) return true;
    double length = voice.clip->GetFrameCount();
    voice.position += StepOf(voice) * frames;
    if (voice.position < length) return false;
    if (!voice.loop) return true;
    // A short clip can wrap several times in one block: position 250 in a 100-frame clip becomes
    // 50.
    voice.position = std::fmod(voice.position, length);
    return false;
}

bool AudioMixer::MixVoice(AudioVoice& voice, float gainLeft, float gainRight) {
    if (!voice.clip || voice.clip->GetFrameCount() == 0) return true;
    const AudioClip& clip = *voice.clip;
    const int count = clip.GetFrameCount();
    const double step = StepOf(voice);
    // Unmixed, a voice moves by the block at once (the same positions, to rounding).
    if (!mixSamples_) return AdvanceVoice(voice, blockFrames_);
    const bool stereo = clip.GetChannels() == 2;
    const float* src = clip.GetSamples().data();
    float* out = block_.data();
    double pos = voice.position;
    for (int i = 0; i < blockFrames_; ++i) {
        if (pos >= count) {
            if (!voice.loop) {
                voice.position = pos;
                return true;
            }
            pos = std::fmod(pos, double(count));
        }
        int i0 = int(pos);
        int i1 = i0 + 1;
        // A loop blends its last frame into its first; otherwise the last frame is held, which
        // keeps the read in range.
        if (i1 >= count) i1 = voice.loop ? 0 : i0;
        // Position 10.25 gives 0.25: three quarters of frame 10 and a quarter of frame 11.
        float f = float(pos - i0);
        float l, r;
        if (stereo) {
            l = src[i0 * 2] + (src[i1 * 2] - src[i0 * 2]) * f;
            r = src[i0 * 2 + 1] + (src[i1 * 2 + 1] - src[i0 * 2 + 1]) * f;
        } else {
            l = r = src[i0] + (src[i1] - src[i0]) * f;
        }
        out[i * 2] += l * gainLeft;
        out[i * 2 + 1] += r * gainRight;
        pos += step;
    }
    voice.position = pos;
    // The last step may have passed the end, so it is checked again to report the finish in this
    // block, as AdvanceVoice does.
    if (pos < count) return false;
    if (!voice.loop) return true;
    voice.position = std::fmod(pos, double(count));
    return false;
}

void AudioMixer::EndBlock() {
    const float gain = GetMasterGain();
    if (!mixSamples_) {  // the block was never written: it is silence
        if (blockFrames_ > 0) lastGain_ = gain;
        lastPeak_ = 0.0f;
        framesMixed_ += uint64_t(blockFrames_);
        device_->Submit(block_.data(), blockFrames_);
        return;
    }
    const int frames = blockFrames_;
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i) {
        // Ramp across the block so a volume change never clicks.
        float t = frames > 1 ? float(i) / float(frames - 1) : 1.0f;
        float g = lastGain_ + (gain - lastGain_) * t;
        for (int c = 0; c < kChannels; ++c) {
            float& s = block_[size_t(i) * kChannels + c];
            // Summed voices can exceed full scale, so they are clipped here, and the peak is
            // measured afterwards.
            s = std::clamp(s * g, -1.0f, 1.0f);
            peak = std::max(peak, std::fabs(s));
        }
    }
    if (frames > 0) lastGain_ = gain;
    lastPeak_ = peak;
    framesMixed_ += uint64_t(frames);
    device_->Submit(block_.data(), frames);
}

void AudioMixer::NoteStarted(const std::string& clipName) {
    // Dropping the oldest quarter together avoids shifting the whole log at every start once it is
    // full; CountStarted sees only what remains.
    if (playLog_.size() >= kPlayLogLimit) playLog_.erase(playLog_.begin(), playLog_.begin() + kPlayLogLimit / 4);
    playLog_.push_back({clipName, GetMixedTime()});
}

int AudioMixer::CountStarted(std::string_view clipName) const {
    return int(std::count_if(playLog_.begin(), playLog_.end(),
                             [&](const AudioPlayRecord& r) { return r.clipName == clipName; }));
}

}  // namespace vx
