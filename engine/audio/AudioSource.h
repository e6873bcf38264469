#pragma once
// Audio components: AudioSource (plays a clip, optionally in 3D) and AudioListener (the ears,
// usually on the main camera). Both register with the scene's AudioSystem while enabled.
//
// Rules
//   - Sources advance in unscaled time: a paused game (time scale 0) keeps its music.
//   - A source with play-on-awake starts each time it is enabled.
//   - Changing the clip stops the source; Play restarts from the beginning.
//   - With destroy-when-done, the source's object is destroyed once a non-looping clip has
//     played to its end (or at once, when it has no clip to play): one-shot sound templates.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Behaviour.h"

namespace vx {

// How a spatial source gets quieter with distance from the listener.
enum class AudioRolloff : uint8_t {
    Logarithmic,  // minDistance / distance, held at its value at maxDistance
    Linear,       // 1 at minDistance down to 0 at maxDistance
};

// ============================================================================================
// AudioSource
// ============================================================================================
class AudioSource : public Behaviour {
public:
    // --- authored settings ---
    AudioClipPtr GetClip() const { return voice_.clip; }
    // Sets the clip; stops the source when the clip changes.
    void SetClip(AudioClipPtr clip);
    float GetVolume() const { return volume_; }
    void SetVolume(float v);                    // [0, 1]
    float GetPitch() const { return voice_.pitch; }
    void SetPitch(float p) { voice_.pitch = p; }  // speed factor, mixed within [0.05, 4]
    bool GetLoop() const { return voice_.loop; }
    void SetLoop(bool loop) { voice_.loop = loop; }
    bool GetPlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool v) { playOnAwake_ = v; }
    bool GetMute() const { return mute_; }
    void SetMute(bool v) { mute_ = v; }
    // 0 = plain stereo (2D), 1 = fully placed in the world around the listener.
    float GetSpatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float v);              // [0, 1]
    float GetMinDistance() const { return minDistance_; }
    float GetMaxDistance() const { return maxDistance_; }
    // Distances in world units; min is at least 0.01 and max at least min.
    void SetDistances(float minDistance, float maxDistance);
    AudioRolloff GetRolloff() const { return rolloff_; }
    void SetRolloff(AudioRolloff r) { rolloff_ = r; }
    bool GetDestroyWhenDone() const { return destroyWhenDone_; }
    void SetDestroyWhenDone(bool v) { destroyWhenDone_ = v; }

    // --- playback ---
    // Starts the clip from its beginning (restarts a playing source) and notes it in the
    // mixer's play log. Ignored while the source is not active and enabled.
    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Playback position in seconds of the clip.
    float GetTime() const;
    void SetTime(float seconds);

    // Linear gains this source would get now for the left and right channel (volume, mute,
    // attenuation and pan around `listener`, which may be null).
    void ComputeGains(const class AudioListener* listener, float& left, float& right) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    AudioVoice voice_;
    float volume_ = 1.0f;
    bool playOnAwake_ = true;
    bool mute_ = false;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    AudioRolloff rolloff_ = AudioRolloff::Logarithmic;
    bool destroyWhenDone_ = false;
    bool playing_ = false;
    bool registered_ = false;
    size_t systemSlot_ = 0;  // place in the system's source list while registered
};

// ============================================================================================
// AudioListener: where spatial sources are heard from (position and right vector).
// ============================================================================================
class AudioListener : public Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

}  // namespace vx
