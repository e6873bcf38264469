#pragma once
// Small self-playing sound behaviours placed on scene objects and sound templates:
//   NewInstanceAudioSource  copies sound objects at its place a set time after it starts
//   RandomSound             plays one of its clips at a random pitch when it is created
//   PitchChanger            gives an audio source a random pitch when it starts
//   Voiceover               plays its recorded line once, a set time after it is created
// Random choices come from the game's one random source.

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"

#include <cstdint>
#include <vector>

namespace vx {
class AudioSource;
}

class NewInstanceAudioSource : public vx::Behaviour {
    VX_OPERATIONS(NewInstanceAudioSource, vx::Behaviour, VX_OP(InstantineNewSoundTemplate))

    float _SecondToNewInstance = 0.0f;                // delay after the object starts, seconds
    vx::Template _TemplateAudioSource;                // copied when set
    std::vector<vx::Template> _TemplateAudioSourceList;  // one of these is copied too, at random

    // Copies the sound object and one of the list (when there is a list) at this object's
    // position and rotation.
    void InstantineNewSoundTemplate();

    void Start() override;
};

class RandomSound : public vx::Behaviour {
public:
    std::vector<vx::AudioClipPtr> _Clips;    // one is chosen, equal chances
    vx::Ref<vx::AudioSource> _AudioSource;   // the object's own source, found when created
    int32_t _RandomClipIndex = 0;            // the clip chosen
    float _PitchMin = 1.0f;
    float _PitchMax = 1.0f;

    // Picks the pitch and the clip and plays. Without clips or a source nothing plays.
    void Awake() override;
};

class PitchChanger : public vx::Behaviour {
public:
    vx::Ref<vx::AudioSource> _Audiosource;  // this object's source when left empty
    float _PitchMin = 0.9f;
    float _PitchMax = 1.1f;

    void Start() override;
};

class Voiceover : public vx::Behaviour {
    VX_OPERATIONS(Voiceover, vx::Behaviour, VX_OP(PlayVoiceover))

    vx::Ref<vx::AudioSource> _As;      // the object's own source, found when created
    vx::AudioClipPtr _EnglishAudio;    // the recorded line
    float _DelayInSeconds = 0.0f;      // scaled seconds after the first frame
    float _Timer = 0.0f;
    bool _AudioPlayed = false;

    // Plays the line and marks it played.
    void PlayVoiceover();

    void Awake() override;
    void Update() override;
};
