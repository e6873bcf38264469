#pragma once
// MusicManager: the background music of every scene. Each frame it picks the music by the
// active scene's name (menu music in the menu and the barracks, combat music elsewhere, the
// lobby left alone), sets how loud it may be (quieter during cutscenes and after a battle's
// end) and follows the screen fade, so the music fades out and in with the picture. It also
// plays the victory and defeat stings at the battle's end.
//
// One manager can serve every scene, including one kept alive across scene loads: the choice
// is made from the scene name each frame.

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"

namespace vx {
class AudioSource;
class CanvasGroup;
}  // namespace vx

class MusicManager : public vx::Behaviour {
    VX_OPERATIONS(MusicManager, vx::Behaviour, VX_OP(InstantiateVictorySound), VX_OP(InstantiateDefeatSound),
                  VX_OP(ChangeFirstStart), VX_OP(UpdateMusic))

    // ---- authored ---------------------------------------------------------------------------
    vx::Ref<vx::AudioSource> _MusicAudioSource;     // plays the music, looping
    vx::AudioClipPtr _MenuMusic;                    // menu and barracks
    vx::AudioClipPtr _CombatMusic;                  // every other scene but the lobby
    vx::Template _VictorySound;                     // one-shot sting at a victory
    vx::Template _DefeatSound;                      // one-shot sting at a defeat

    // ---- state ------------------------------------------------------------------------------
    vx::Ref<vx::CanvasGroup> _FadeUICanvasGroup;    // the screen fade, found by the tag "UIfade"
    bool _FirstStart = true;                        // holds the music for the first 0.5 s
    float _MaxMusicVolume = 0.3f;                   // volume with the screen fully visible, 0..1
    bool _IsPlayingCutscene = false;                // set while a cutscene plays

    // Music volumes by situation, 0..1.
    static constexpr float kMenuVolume = 0.35f;
    static constexpr float kBattleVolume = 0.22f;
    static constexpr float kCutsceneVolume = 0.075f;
    static constexpr float kBattleEndedVolume = 0.09f;
    // How long the music holds after the manager starts, scaled seconds.
    static constexpr float kFirstStartHold = 0.5f;

    // Copies the victory (defeat) sting at the world origin, unrotated.
    void InstantiateVictorySound();
    void InstantiateDefeatSound();
    // Ends the first-start hold.
    void ChangeFirstStart();
    // The per-frame music choice and volume.
    void UpdateMusic();

    void Start() override;
    void Update() override;

private:
    void SwitchTo(const vx::AudioClipPtr& clip);
};
