/*
 * Holds the playback state and 3D gain maths of a sound source, and ties sources and listeners to
 * the scene's audio system. Play only rewinds the voice, sets playing_ and logs the start;
 * AudioSystem::LateFrame later calls ComputeGains, advances the voice and clears playing_ at the
 * end. Enabling registers a component and disabling removes it, with registered_ keeping the two
 * paired.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace vx {

// ---- AudioSource ------------------------------------------------------------------------------

void AudioSource::SetClip(AudioClipPtr clip) {
    // Assigning the same clip again doesn't stop a playing source, but the reset below still
    // rewinds it.
    if (clip != voice_.clip) Stop();
    voice_.clip = std::move(clip);
    voice_.position = 0.0;
}

void AudioSource::SetVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

void AudioSource::SetSpatialBlend(float v) { spatialBlend_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

void AudioSource::SetDistances(float minDistance, float maxDistance) {
    // The 0.01 floor keeps the logarithmic rolloff from dividing by zero. Max is raised to min, so
    // (5, 2) becomes 5 and 5.
    minDistance_ = std::max(std::isfinite(minDistance) ? minDistance : 1.0f, 0.01f);
    maxDistance_ = std::max(std::isfinite(maxDistance) ? maxDistance : minDistance_, minDistance_);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled() || IsBeingDestroyed()) return;
    voice_.position = 0.0;
    if (!voice_.clip || voice_.clip->GetFrameCount() == 0) {
        playing_ = false;
        // A one-shot with nothing to play is done at once rather than lingering forever.
        if (destroyWhenDone_) GetScene().Destroy(&GetGameObject());
        return;
    }
    playing_ = true;
    AudioMixer::Main().NoteStarted(voice_.clip->GetName());
}

void AudioSource::Stop() {
    playing_ = false;
    voice_.position = 0.0;
}

float AudioSource::GetTime() const {
    if (!voice_.clip) return 0.0f;
    return float(voice_.position / voice_.clip->GetSampleRate());
}

void AudioSource::SetTime(float seconds) {
    if (!voice_.clip || !std::isfinite(seconds)) return;
    double frames = double(std::max(seconds, 0.0f)) * voice_.clip->GetSampleRate();
    // A seek past the end parks at the frame count instead of wrapping, even for a looping voice.
    voice_.position = std::min(frames, double(voice_.clip->GetFrameCount()));
}

void AudioSource::ComputeGains(const AudioListener* listener, float& left, float& right) const {
    float gain = mute_ ? 0.0f : volume_;
    float pan = 0.0f;
    if (listener && spatialBlend_ > 0.0f) {
        Vec3 to = GetTransform().GetPosition() - listener->GetTransform().GetPosition();
        float d = glm::length(to);
        float att;
        if (rolloff_ == AudioRolloff::Linear) {
            att = d <= minDistance_ ? 1.0f
                  : d >= maxDistance_ ? 0.0f
                  : 1.0f - (d - minDistance_) / std::max(maxDistance_ - minDistance_, 1e-6f);
        } else {
            // With min 1 and max 500, a distance of 4 gives 0.25, and anything past 500 stays at
            // 0.002.
            att = minDistance_ / std::clamp(d, minDistance_, maxDistance_);
        }
        // Skipped when source and listener nearly coincide, since there is no direction to
        // normalise; pan stays centred.
        if (d > 1e-4f) pan = glm::dot(to / d, listener->GetTransform().GetRight()) * spatialBlend_;
        // Blends from no attenuation to full: att 0.25 at blend 0.5 gives 0.625.
        gain *= 1.0f + (att - 1.0f) * spatialBlend_;
    }
    // Pan only lowers the far channel: 0.5 gives half the gain on the left and full gain on the
    // right.
    left = gain * std::min(1.0f, 1.0f - pan);
    right = gain * std::min(1.0f, 1.0f + pan);
}

void AudioSource::Awake() {}

void AudioSource::OnEnable() {
    if (!registered_) {
        GetScene().GetOrCreateSystem<AudioSystem>().Register(this);
        registered_ = true;
    }
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    playing_ = false;
    if (registered_) {
        // GetSystem, unlike the call in OnEnable, doesn't create a system just to leave it.
        if (auto* sys = GetScene().GetSystem<AudioSystem>()) sys->Unregister(this);
        registered_ = false;
    }
}

void AudioSource::OnDestroy() { OnDisable(); }

// ---- AudioListener ----------------------------------------------------------------------------

void AudioListener::OnEnable() {
    if (registered_) return;
    GetScene().GetOrCreateSystem<AudioSystem>().Register(this);
    registered_ = true;
}

void AudioListener::OnDisable() {
    if (!registered_) return;
    if (auto* sys = GetScene().GetSystem<AudioSystem>()) sys->Unregister(this);
    registered_ = false;
}

void AudioListener::OnDestroy() { OnDisable(); }

}  // namespace vx
