/*
 * Four independent behaviours that start sounds or vary their pitch from the engine's own
 * callbacks, with no state shared between them. Sources are looked up on the same object when the
 * behaviour begins, and a missing source leaves it silent. The delayed ones differ in how they
 * wait: one schedules a named operation, the other adds up frame times in Update.
 */
#include "game/audio/SoundBehaviours.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/AudioManager.h"

// ---- NewInstanceAudioSource ----------------------------------------------------------------

void NewInstanceAudioSource::Start() { Invoke("InstantineNewSoundTemplate", _SecondToNewInstance); }

void NewInstanceAudioSource::InstantineNewSoundTemplate() {
    const vx::Vec3 position = GetTransform().GetPosition();
    const vx::Quat rotation = GetTransform().GetRotation();
    // The single template and the list are independent: with both filled, two sounds start
    // together at the same place.
    if (_TemplateAudioSource.IsSet()) AudioManager::PlayAt(_TemplateAudioSource, position, rotation);
    if (!_TemplateAudioSourceList.empty()) {
        const int i = vx::Random::Range(0, static_cast<int>(_TemplateAudioSourceList.size()));
        AudioManager::PlayAt(_TemplateAudioSourceList[static_cast<size_t>(i)], position, rotation);
    }
}

// ---- RandomSound ---------------------------------------------------------------------------

void RandomSound::Awake() {
    // A source that is already assigned is kept; the object's own component is only the fallback.
    if (!_AudioSource) _AudioSource = GetGameObject().GetComponent<vx::AudioSource>();
    vx::AudioSource* source = _AudioSource.Get();
    // An empty clip list has nothing to choose from: stay silent rather than index past it.
    if (source == nullptr || _Clips.empty()) return;
    // Pitch and clip are set before Play, so the sound starts with both in place.
    source->SetPitch(vx::Random::Range(_PitchMin, _PitchMax));
    _RandomClipIndex = vx::Random::Range(0, static_cast<int>(_Clips.size()));
    source->SetClip(_Clips[static_cast<size_t>(_RandomClipIndex)]);
    source->Play();
}

// ---- PitchChanger --------------------------------------------------------------------------

void PitchChanger::Start() {
    if (!_Audiosource) _Audiosource = GetGameObject().GetComponent<vx::AudioSource>();
    if (vx::AudioSource* source = _Audiosource.Get()) source->SetPitch(vx::Random::Range(_PitchMin, _PitchMax));
}

// ---- Voiceover -----------------------------------------------------------------------------

void Voiceover::Awake() {
    _As = GetGameObject().GetComponent<vx::AudioSource>();
    if (vx::AudioSource* source = _As.Get()) {
        source->SetClip(_EnglishAudio);
        // Stopping here keeps the source quiet until the delay has run out.
        source->Stop();
    }
}

void Voiceover::Update() {
    if (_AudioPlayed) return;
    _Timer += vx::Time::DeltaTime();
    // A delay of 0 plays on the first Update, since any timer value from 0 up passes.
    if (_Timer >= _DelayInSeconds) PlayVoiceover();
}

void Voiceover::PlayVoiceover() {
    if (vx::AudioSource* source = _As.Get()) source->Play();
    // Set even without a source, so Update stops counting and does not try again.
    _AudioPlayed = true;
}
