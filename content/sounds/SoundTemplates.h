#pragma once
// The sound objects of the sound table and of the music: templates whose copy plays its clip
// as soon as it exists. One-shot sounds remove their copy once the clip has played; the two
// loops (first-person footsteps and drum) play until the character destroys them. Clips come
// from the engine's clip library or are synthesised here (SoundClips.h).

#include <string>
#include <vector>

namespace vx {
class Scene;
}
class AudioManager;
class MusicManager;

namespace content {

// One sound object: its template name, its clip, and how it plays. A sound heard many times
// over in a battle (blows, steps, screams) varies: each copy plays one of its clips, chosen
// at random, at a random pitch in [pitchMin, pitchMax] (RandomSound); a loop (the marching
// drum, the first-person footsteps) takes a pitch of its own in that range (PitchChanger).
struct SoundObjectDef {
    std::string name;         // template name ("Sound_Click")
    std::string clip;         // clip library or synthesised clip name
    bool spatial = true;      // placed in the world (false: plain stereo, for UI and stings)
    bool loop = false;        // loops until destroyed (else plays once and removes itself)
    float volume = 1.0f;      // 0..1
    std::vector<std::string> variants;  // further clips to choose from
    float pitchMin = 1.0f;    // playback speed factors
    float pitchMax = 1.0f;
};

// Every sound object, the sound table's in the table's field order, then the music's stings.
const std::vector<SoundObjectDef>& SoundObjects();

// Registers every sound object as a template (idempotent).
void RegisterSoundTemplates();

// Points every entry of the sound table at its sound object (registering them first).
void WireSoundTable(AudioManager& table);

// The game's music manager, for a scene that plays music (the menu, the barracks, every
// battle): made, with its looping music source, the first time a scene asks, and kept across
// scene loads from then on, so the menu music plays on without a break from the menu into the
// barracks and back, and each scene's music follows its name (MusicManager). Returns the one
// the scene already has when there is one.
MusicManager* AddMusicManager(vx::Scene& scene);

// Template names of the music's stings.
inline constexpr const char* kVictorySound = "Sound_Victory";
inline constexpr const char* kDefeatSound = "Sound_Defeat";

}  // namespace content
