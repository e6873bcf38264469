#pragma once
// OptionsMenu: the options panel of the main menu and of every battle's pause menu. The player
// chooses the difficulty (0 to 2), the graphics quality (0 to 4: the renderer's quality level,
// the rendering resolution, the terrain's grass and the camera's post-processing), switches
// the sound on or off (the mixer's "volume": 0 dB or -80 dB) and sets the look sensitivity of
// the first-person view.
//
// - Every choice takes effect at once and is stored at once, so it holds after a restart (the
//   sensitivity is stored when the slider is let go, not at every step of a drag).
// - A difficulty changed inside a level changes that level's budget at once (LevelSetup).
// - The panel shows the current value of each option in its text and marks the chosen button
//   of each row; it refreshes itself each time it is shown.
// - Each press plays the click sound.
//
// The Change* operations cycle an option (one button per option); the Set* operations and
// SoundOn/SoundOff choose a value directly (the panel's rows of buttons).

#include "engine/core/Behaviour.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {
class AudioMixer;
class Slider;
class Text;
}  // namespace vx
class Settings;

class OptionsMenu : public vx::Behaviour {
    VX_OPERATIONS(OptionsMenu, vx::Behaviour, VX_OP(ChangeDifficulty), VX_OP(ChangeGraphics), VX_OP(ChangeVolume),
                  VX_OP_FLOAT(ChangeSensitivity), VX_OP_INT(SetDifficulty), VX_OP_INT(SetQuality), VX_OP(SoundOn),
                  VX_OP(SoundOff), VX_OP(Refresh))

    // ---- authored ---------------------------------------------------------------------------
    vx::Ref<vx::Text> _DifficultyText;       // the difficulty's word
    vx::Ref<vx::Text> _GraphicsText;         // the quality's word
    vx::Ref<vx::Text> _VolumeText;           // "On" or "Off"
    vx::Ref<vx::Slider> _SensitivitySlider;  // the look sensitivity
    vx::Ref<vx::Text> _SensitivityText;      // the sensitivity as a number
    vx::AudioMixer* _AudioMixer = nullptr;   // "volume" in dB; the main mixer when unset
    vx::Ref<::Settings> _Settings;           // the scene's graphics settings; found when left empty
    // Words for: difficulty 0, 1, 2; graphics quality 0 to 4; sound off; sound on.
    std::array<std::string, 10> _LocalizedWords = {"Easy", "Normal", "Hard",  "Lowest", "Low",
                                                   "Medium", "High", "Ultra", "Off", "On"};
    // The word keys of _LocalizedWords; each refresh takes their current language's words.
    std::array<std::string, 10> _LocalizedWordKeys;
    // The marks of the chosen button of each row, by value (sound: 0 off, 1 on).
    std::vector<vx::ObjectRef> _DifficultyMarks;
    std::vector<vx::ObjectRef> _QualityMarks;
    std::vector<vx::ObjectRef> _SoundMarks;

    // ---- bound to the panel's buttons ---------------------------------------------------------
    // Difficulty + 1, from 2 back to 0.
    void ChangeDifficulty();
    // Graphics quality + 1, from 4 back to 0.
    void ChangeGraphics();
    // Sound on <-> off.
    void ChangeVolume();
    // The look sensitivity (from the slider).
    void ChangeSensitivity(float pValue);
    // A difficulty 0..2; outside the scene "Scene_Menu" the level's budget follows.
    void SetDifficulty(int pDifficulty);
    // A graphics quality 0..4, through the scene's graphics settings; every post-processing
    // updater of the scene follows.
    void SetQuality(int pQualityIndex);
    void SoundOn();
    void SoundOff();

    // ---- what the panel shows ------------------------------------------------------------------
    void Refresh();
    void UpdateDifficultyText();
    void UpdateGraphicsText();
    void UpdateVolumeText();
    void UpdateSensitivitySlider();

    // The slider's range.
    static constexpr float kSensitivityMin = 0.1f;
    static constexpr float kSensitivityMax = 3.0f;
    // Delays of the refreshes after the panel is shown, scaled seconds.
    static constexpr float kRefreshDelays[2] = {0.04f, 0.1f};

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    ::Settings* FindSettings();
    void SetSound(int32_t on);
    void PlayClick();
    void StoreSensitivity();
    bool _SensitivityUnsaved = false;  // changed by the slider and not stored yet
};
