/*
 * Chooses the music clip and its volume anew on each frame, once ChangeFirstStart has lifted the
 * half-second hold that Start sets. UpdateMusic first settles the clip and _MaxMusicVolume from
 * the scene, then scales that ceiling by the screen fade and writes the result to the audio
 * source. The two stings go through AudioManager and touch none of this state.
 */
#include "game/audio/MusicManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"

namespace {
constexpr const char* kFadeTag = "UIfade";

bool IsMenuScene(const std::string& name) { return name == "Scene_Menu" || name == "Scene_Barracks"; }
}  // namespace

void MusicManager::Start() { Invoke("ChangeFirstStart", kFirstStartHold); }

void MusicManager::Update() { UpdateMusic(); }

void MusicManager::ChangeFirstStart() { _FirstStart = false; }

void MusicManager::InstantiateVictorySound() { AudioManager::PlayAt(_VictorySound, vx::Vec3s::Zero); }

void MusicManager::InstantiateDefeatSound() { AudioManager::PlayAt(_DefeatSound, vx::Vec3s::Zero); }

void MusicManager::SwitchTo(const vx::AudioClipPtr& clip) {
    vx::AudioSource* source = _MusicAudioSource.Get();
    // UpdateMusic asks for the same clip every frame; without this return the track would start
    // over each time.
    if (source == nullptr || source->GetClip() == clip) return;
    source->SetClip(clip);
    source->Play();
}

void MusicManager::UpdateMusic() {
    if (_FirstStart) return;

    // The screen fade appears with the scene flow; take it once it exists.
    if (!_FadeUICanvasGroup)
        if (vx::GameObject* fade = GetScene().FindWithTag(kFadeTag))
            _FadeUICanvasGroup = fade->GetComponent<vx::CanvasGroup>();

    const std::string& scene = GetScene().GetName();
    if (IsMenuScene(scene)) {
        vx::AudioSource* source = _MusicAudioSource.Get();
        if (source != nullptr && source->GetClip() != _MenuMusic) {
            _MaxMusicVolume = kMenuVolume;
            SwitchTo(_MenuMusic);
        }
    } else if (scene != "Scene_Lobby") {
        _MaxMusicVolume = _IsPlayingCutscene ? kCutsceneVolume : kBattleVolume;
        const GameController* hub = GameController::_I.Get();
        // Tested last, so an ended battle's 0.09 wins over the cutscene's 0.075.
        if (hub != nullptr && hub->_GameEnded) _MaxMusicVolume = kBattleEndedVolume;
        SwitchTo(_CombatMusic);
    }

    // Music follows the picture: silent when the screen is faded to black. Without a fade the
    // screen counts as fully visible.
    if (vx::AudioSource* source = _MusicAudioSource.Get()) {
        const vx::CanvasGroup* fade = _FadeUICanvasGroup.Get();
        const float hidden = fade != nullptr ? vx::Clamp01(fade->alpha) : 0.0f;
        // In battle with alpha 0.25 the volume is 0.22 x 0.75 = 0.165; the lobby keeps the earlier
        // ceiling but still fades.
        source->SetVolume(_MaxMusicVolume * (1.0f - hidden));
    }
}
