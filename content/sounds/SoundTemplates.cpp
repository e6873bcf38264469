/*
 * Turns one table of sound descriptions into templates that the game can place by name.
 * TableEntries ties each description to an AudioManager field; SoundObjects adds the victory and
 * defeat sounds, RegisterSoundTemplates registers a builder for each, and WireSoundTable fills the
 * fields with templates of the same names. When a builder runs, BuildSoundObject creates the audio
 * source and, where the sound varies, the behaviour that varies it. AddMusicManager uses the same
 * registry for its two result sounds. Both public entry points that hand out templates register
 * them first, so callers need no particular order.
 */
#include "content/sounds/SoundTemplates.h"

#include "content/sounds/SoundClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundBehaviours.h"
#include "game/core/DDOLscript.h"
#include "game/core/AudioManager.h"

#include <utility>

namespace content {
namespace {

// How far a sound in the world carries: full volume within 8 units, fading out to 250.
constexpr float kNearDistance = 8.0f;
constexpr float kFarDistance = 250.0f;
// Music source volume before the music manager's first choice.
constexpr float kMusicStartVolume = 0.0f;
// The pitch range of the battle's many blows, steps and arrows.
constexpr float kPitchLow = 0.9f;
constexpr float kPitchHigh = 1.1f;

// The default pitch of 1 to 1 and the empty variant list mean a sound that is the same each time;
// BuildSoundObject tests for exactly these values. The two flags stand side by side, spatial first
// and loop second, and swapping them would still compile.
SoundObjectDef Sound(std::string name, std::string clip, bool spatial, bool loop, float volume, float pitchMin = 1.0f,
                     float pitchMax = 1.0f, std::vector<std::string> variants = {}) {
    SoundObjectDef d;
    d.name = std::move(name);
    d.clip = std::move(clip);
    d.spatial = spatial;
    d.loop = loop;
    d.volume = volume;
    d.pitchMin = pitchMin;
    d.pitchMax = pitchMax;
    d.variants = std::move(variants);
    return d;
}

// The sound table's entries, in the table's field order, with their sound objects.
struct TableEntry {
    // A pointer to member, so one shared table can fill the matching field of whichever
    // AudioManager is passed to WireSoundTable.
    vx::Template AudioManager::*field;
    SoundObjectDef def;
};

// Built on the first call and kept for the process. A new sound needs just one entry here, since
// registration and wiring both walk this list. The object name is also the registry key, so it has
// to be unique.
const std::vector<TableEntry>& TableEntries() {
    static const std::vector<TableEntry> entries = {
        {&AudioManager::_HitBulletAndDyingScream,
         Sound("Sound_DyingScream", "dying_scream", true, false, 0.9f, 0.92f, 1.08f, {"dying_scream_low", "dying_scream_short"})},
        {&AudioManager::_Pop, Sound("Sound_Pop", "pop", false, false, 0.8f)},
        {&AudioManager::_FallBodyOnTheGrass, Sound("Sound_FallBody", "body_fall", true, false, 1.0f, kPitchLow, kPitchHigh)},
        {&AudioManager::_March, Sound("Sound_March", "march", true, false, 0.8f)},
        {&AudioManager::_Walking, Sound("Sound_Walking", "walking_loop", false, true, 0.6f, 0.92f, 1.08f)},
        {&AudioManager::_CommandFire, Sound("Sound_CommandFire", "horn_call", true, false, 0.9f)},
        {&AudioManager::_Paper, Sound("Sound_Paper", "paper", false, false, 0.7f)},
        {&AudioManager::_Click, Sound("Sound_Click", "click", false, false, 0.8f)},
        {&AudioManager::_StartBattle, Sound("Sound_StartBattle", "start_fanfare", false, false, 0.9f)},
        {&AudioManager::_ChangeChapter, Sound("Sound_ChangeChapter", "chapter_change", false, false, 0.8f)},
        {&AudioManager::_DeleteSoldier, Sound("Sound_DeleteSoldier", "delete", false, false, 0.8f)},
        {&AudioManager::_Explosion, Sound("Sound_Explosion", "explosion", true, false, 1.0f)},
        {&AudioManager::_CannonWheels, Sound("Sound_CannonWheels", "cannon_wheels", true, false, 0.8f)},
        {&AudioManager::_HitBulletMetal, Sound("Sound_HitMetal", "metal_hit", true, false, 0.8f, kPitchLow, kPitchHigh)},
        {&AudioManager::_Drum, Sound("Sound_DrumLoop", "drum_loop", false, true, 0.7f, 0.95f, 1.05f)},
        {&AudioManager::_Step, Sound("Sound_Step", "footstep", true, false, 0.6f, kPitchLow, kPitchHigh)},
        {&AudioManager::_Whoosh, Sound("Sound_Whoosh", "sword_swing", true, false, 0.8f, kPitchLow, kPitchHigh)},
        {&AudioManager::_DrawArrow, Sound("Sound_DrawArrow", "arrow_draw", true, false, 0.7f, kPitchLow, kPitchHigh)},
        {&AudioManager::_ArrowRelease, Sound("Sound_ArrowRelease", "arrow_release", true, false, 0.8f, kPitchLow, kPitchHigh)},
        {&AudioManager::_ArrowHit, Sound("Sound_ArrowHit", "arrow_hit", true, false, 0.8f, kPitchLow, kPitchHigh)},
        {&AudioManager::_HitSound, Sound("Sound_Hit", "hit", true, false, 0.9f, kPitchLow, kPitchHigh)},
        {&AudioManager::_LeatherHitSound, Sound("Sound_LeatherHit", "leather_hit", true, false, 0.9f, kPitchLow, kPitchHigh)},
    };
    return entries;
}

// A sound object: an audio source that starts when the copy is placed. A one-shot copy
// removes itself when its clip has played.
vx::GameObject* BuildSoundObject(vx::Scene& scene, const SoundObjectDef& def) {
    vx::GameObject* root = scene.CreateObject(def.name);
    auto* source = root->AddComponent<vx::AudioSource>();
    // The clip is fetched when the builder runs, not when the template is registered, so a
    // synthesised clip is not computed until something asks for it. GetSoundClip returns null for
    // a name it cannot find.
    source->SetClip(GetSoundClip(def.clip));
    source->SetVolume(def.volume);
    source->SetLoop(def.loop);
    source->SetPlayOnAwake(true);
    source->SetSpatialBlend(def.spatial ? 1.0f : 0.0f);
    source->SetDistances(kNearDistance, kFarDistance);
    // Loops never finish by themselves, so whoever places one has to remove it.
    source->SetDestroyWhenDone(!def.loop);
    // Exact comparison works because the unvaried pitch is the literal default. Sound_Click
    // matches it and stays a plain source; Sound_Whoosh, with 0.9 to 1.1 and no variants, counts
    // as varying.
    const bool varies = !def.variants.empty() || def.pitchMin != 1.0f || def.pitchMax != 1.0f;
    // Variants are not used for a looping sound; only its pitch range is passed on.
    if (varies && def.loop) {
        // A loop keeps its clip and takes a pitch of its own when it starts.
        auto* pitch = root->AddComponent<PitchChanger>();
        pitch->_Audiosource = source;
        pitch->_PitchMin = def.pitchMin;
        pitch->_PitchMax = def.pitchMax;
    } else if (varies) {
        // The copy chooses its clip and pitch when it is created, then plays.
        source->SetPlayOnAwake(false);
        auto* random = root->AddComponent<RandomSound>();
        random->_AudioSource = source;
        // The main clip joins the list with its variants, so Sound_DyingScream has three to choose
        // from. A sound without variants has a list of one and differs only in pitch.
        random->_Clips.push_back(GetSoundClip(def.clip));
        for (const std::string& variant : def.variants) random->_Clips.push_back(GetSoundClip(variant));
        random->_PitchMin = def.pitchMin;
        random->_PitchMax = def.pitchMax;
    }
    return root;
}

}  // namespace

// Holds copies of the table's definitions plus two sounds that have no AudioManager field. Those
// two are reached by name from AddMusicManager.
const std::vector<SoundObjectDef>& SoundObjects() {
    static const std::vector<SoundObjectDef> all = [] {
        std::vector<SoundObjectDef> v;
        for (const TableEntry& e : TableEntries()) v.push_back(e.def);
        v.push_back(Sound(kVictorySound, "victory", false, false, 0.9f));
        v.push_back(Sound(kDefeatSound, "defeat", false, false, 0.9f));
        return v;
    }();
    return all;
}

// Does its work once per process, however many scenes call it.
void RegisterSoundTemplates() {
    static bool done = false;
    if (done) return;
    done = true;
    // The builder captures its own copy of the definition and so does not depend on the list it
    // came from.
    for (const SoundObjectDef& def : SoundObjects())
        vx::TemplateRegistry::Register(def.name, [def](vx::Scene& scene) { return BuildSoundObject(scene, def); });
}

void WireSoundTable(AudioManager& table) {
    RegisterSoundTemplates();
    // Selects the member of table that e.field points to. The template name comes from the same
    // definition that was registered, so the two cannot drift apart.
    for (const TableEntry& e : TableEntries()) table.*e.field = vx::Template(e.def.name);
}

// Can be called from any scene: a manager already present is returned as it is, with none of the
// settings below applied again.
MusicManager* AddMusicManager(vx::Scene& scene) {
    if (MusicManager* existing = scene.FindObjectOfType<MusicManager>(true)) return existing;
    RegisterSoundTemplates();
    vx::GameObject* o = scene.CreateObject("MusicManager");
    o->AddComponent<DDOLscript>();  // one manager for the whole game: the music runs on between scenes
    auto* source = o->AddComponent<vx::AudioSource>();
    source->SetLoop(true);
    // The source has no clip yet. Looping and silent, it waits for the music manager to choose the
    // music and the volume.
    source->SetPlayOnAwake(false);
    source->SetSpatialBlend(0.0f);
    source->SetVolume(kMusicStartVolume);
    auto* music = o->AddComponent<MusicManager>();
    music->_MusicAudioSource = source;
    // Neither music name is among the synthesised clips, so GetSoundClip passes both on to the
    // engine's clip library.
    music->_MenuMusic = GetSoundClip("menu_music");
    music->_CombatMusic = GetSoundClip("battle_music");
    // These are templates rather than clips: each result sound is placed as its own one-shot
    // object, apart from the looping music source.
    music->_VictorySound = vx::Template(kVictorySound);
    music->_DefeatSound = vx::Template(kDefeatSound);
    return music;
}

}  // namespace content
