/*
 * Builds clips that hold only whole frames, and measures their level by plain passes over the
 * samples.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace vx {

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int sampleRate, int channels,
                                                   std::vector<float> samples) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->sampleRate_ = std::max(1, sampleRate);
    clip->channels_ = std::clamp(channels, 1, 2);
    // With 2 channels, 7 samples become 6, so reading the second channel of the last frame stays
    // inside the vector.
    samples.resize(samples.size() - samples.size() % size_t(clip->channels_));
    clip->samples_ = std::move(samples);
    return clip;
}

float AudioClip::Rms() const {
    if (samples_.empty()) return 0.0f;
    double sum = 0.0;
    // The sum is kept in double so a long clip does not lose small squares to rounding.
    for (float s : samples_) sum += double(s) * double(s);
    return float(std::sqrt(sum / double(samples_.size())));
}

float AudioClip::Peak() const {
    float peak = 0.0f;
    for (float s : samples_) peak = std::max(peak, std::fabs(s));
    return peak;
}

}  // namespace vx
