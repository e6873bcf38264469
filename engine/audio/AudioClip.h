#pragma once
// Audio clips: immutable PCM float sample data shared between sources.
//
// A clip is made once (synthesised by the ClipLibrary or built by code) and shared by
// pointer; sources never change it, so one clip may play on many sources at once.

#include <memory>
#include <string>
#include <vector>

namespace vx {

// ============================================================================================
// AudioClip: interleaved float samples in [-1, 1], 1 (mono) or 2 (stereo) channels.
// ============================================================================================
class AudioClip {
public:
    // Makes a clip. `samples` holds frames * channels interleaved values; channels is clamped
    // to 1..2 and sampleRate to at least 1 Hz. A trailing partial frame is dropped.
    static std::shared_ptr<const AudioClip> Create(std::string name, int sampleRate, int channels,
                                                   std::vector<float> samples);

    const std::string& GetName() const { return name_; }
    int GetSampleRate() const { return sampleRate_; }
    int GetChannels() const { return channels_; }
    // Number of frames (one sample per channel).
    int GetFrameCount() const { return channels_ > 0 ? int(samples_.size()) / channels_ : 0; }
    // Length in seconds.
    float GetLength() const { return float(GetFrameCount()) / float(sampleRate_); }
    const std::vector<float>& GetSamples() const { return samples_; }

    // Sample of channel `channel` at frame `frame`; a mono clip answers every channel with its
    // one channel; out-of-range frames read as silence.
    float Sample(int frame, int channel) const {
        if (frame < 0 || frame >= GetFrameCount()) return 0.0f;
        return samples_[size_t(frame) * size_t(channels_) + size_t(channels_ == 1 ? 0 : channel)];
    }

    // Root-mean-square level over all samples (0 for an empty clip).
    float Rms() const;
    // Largest absolute sample value.
    float Peak() const;

private:
    AudioClip() = default;
    std::string name_;
    int sampleRate_ = 48000;
    int channels_ = 1;
    std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace vx
