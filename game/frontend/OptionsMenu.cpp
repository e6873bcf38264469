/*
 * SavedValues holds the options, and the panel's texts, marks and slider are redrawn from it
 * rather than from the button pressed. A choice is written there first, then its row is redrawn,
 * the effect is passed on to the level, the renderer or the mixer, and the click is played. The
 * sensitivity takes a longer path: the slider's calls only change the value in memory and set a
 * flag, and Update or OnDisable saves it later. Refresh redraws all four rows without changing an
 * option.
 */
#include "game/frontend/OptionsMenu.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/deployment/LevelSetup.h"
#include "game/frontend/Localization.h"
#include "game/frontend/Settings.h"
#include "game/frontend/UpdatePostProcessing.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr const char* kMenuScene = "Scene_Menu";
constexpr size_t kDifficultyWord = 0;  // words 0..2
constexpr size_t kQualityWord = 3;     // words 3..7
constexpr size_t kSoundOffWord = 8;
constexpr size_t kSoundOnWord = 9;

// Shows the mark of `chosen` and hides the others.
void Mark(const std::vector<vx::ObjectRef>& marks, int32_t chosen) {
    for (size_t i = 0; i < marks.size(); ++i)
        if (vx::GameObject* o = marks[i].Get()) o->SetActive(static_cast<int32_t>(i) == chosen);
}

GameController* Hub() { return GameController::_I.Get(); }

// Whether a mouse button or a finger is still down (a finger lifted this frame is not).
bool PointerHeld() {
    if (vx::Input::GetMouseButton(0)) return true;
    for (int i = 0; i < vx::Input::touchCount(); ++i) {
        const vx::TouchPhase phase = vx::Input::GetTouch(i).phase;
        if (phase != vx::TouchPhase::Ended && phase != vx::TouchPhase::Canceled) return true;
    }
    return false;
}
}  // namespace

// ---- showing ---------------------------------------------------------------------------------

void OptionsMenu::Start() {
    FindSettings();
    Refresh();
}

::Settings* OptionsMenu::FindSettings() {
    // The search runs only while the reference is empty, so an authored settings object wins and a
    // found one is kept.
    if (!_Settings) _Settings = GetScene().FindObjectOfType<::Settings>(true);
    return _Settings.Get();
}

void OptionsMenu::OnEnable() {
    Refresh();
    // These repeats run on scaled time, so under a pause with time scale 0 they do not come due;
    // the direct call above is what fills the panel there.
    for (float delay : kRefreshDelays) Invoke("Refresh", delay);
}

// A panel closed in the middle of a drag still gets its value saved here, without waiting for
// Update to see the release.
void OptionsMenu::OnDisable() { StoreSensitivity(); }

void OptionsMenu::Update() {
    // A drag of the slider is stored once the finger or the button lets go.
    if (_SensitivityUnsaved && !PointerHeld()) StoreSensitivity();
}

// The words are renewed first because the text updates below read _LocalizedWords. An empty or
// unknown key leaves the word already there, at first the English default.
void OptionsMenu::Refresh() {
    // The words in the current language, which may have changed since the panel was made.
    for (size_t i = 0; i < _LocalizedWords.size(); ++i)
        if (!_LocalizedWordKeys[i].empty() && WordTable::Find(_LocalizedWordKeys[i]) != nullptr)
            _LocalizedWords[i] = WordTable::Word(_LocalizedWordKeys[i]);
    UpdateDifficultyText();
    UpdateGraphicsText();
    UpdateVolumeText();
    UpdateSensitivitySlider();
}

void OptionsMenu::UpdateDifficultyText() {
    const int32_t d = SavedValues::_Difficulty;
    // The value indexes the word array, so one outside 0 to 2 must stop here; the text and marks
    // then stay as they were.
    if (d < 0 || d > 2) return;
    if (vx::Text* t = _DifficultyText.Get()) t->text = _LocalizedWords[kDifficultyWord + static_cast<size_t>(d)];
    Mark(_DifficultyMarks, d);
}

void OptionsMenu::UpdateGraphicsText() {
    const int32_t q = SavedValues::_QualityLevel;
    if (q < 0 || q > 4) return;
    // Quality 2 reads word 3 + 2 = 5, which is "Medium" by default.
    if (vx::Text* t = _GraphicsText.Get()) t->text = _LocalizedWords[kQualityWord + static_cast<size_t>(q)];
    Mark(_QualityMarks, q);
}

void OptionsMenu::UpdateVolumeText() {
    const int32_t v = SavedValues::_SoundVolume;
    if (v != 0 && v != 1) return;
    if (vx::Text* t = _VolumeText.Get()) t->text = _LocalizedWords[v == 1 ? kSoundOnWord : kSoundOffWord];
    Mark(_SoundMarks, v);
}

void OptionsMenu::UpdateSensitivitySlider() {
    const float value = SavedValues::_LookSensitivity;
    // Showing the value is not a choice: the slider moves without calling back.
    if (vx::Slider* slider = _SensitivitySlider.Get()) slider->SetValueWithoutNotify(value);
    if (vx::Text* t = _SensitivityText.Get()) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
        t->text = buffer;
    }
}

// ---- choices ---------------------------------------------------------------------------------

void OptionsMenu::ChangeDifficulty() { SetDifficulty((SavedValues::_Difficulty + 1) % 3); }

void OptionsMenu::ChangeGraphics() { SetQuality((SavedValues::_QualityLevel + 1) % 5); }

// Any stored value other than 1 counts as off here, so the press turns the sound on.
void OptionsMenu::ChangeVolume() { SetSound(SavedValues::_SoundVolume == 1 ? 0 : 1); }

void OptionsMenu::SoundOn() { SetSound(1); }

void OptionsMenu::SoundOff() { SetSound(0); }

void OptionsMenu::SetDifficulty(int pDifficulty) {
    if (pDifficulty < 0 || pDifficulty > 2) return;
    // Read before the overwrite below, because ApplyDifficultyChange is given the old difficulty
    // while the new one is already in SavedValues.
    const int32_t previous = SavedValues::_Difficulty;
    SavedValues::_Difficulty = pDifficulty;
    UpdateDifficultyText();
    // Inside a level the budget follows the new difficulty at once.
    if (GetScene().GetName() != kMenuScene)
        if (GameController* hub = Hub())
            if (LevelSetup* setup = hub->_LevelSetup.Get()) setup->ApplyDifficultyChange(previous);
    SaveGame::Save();
    PlayClick();
}

void OptionsMenu::SetQuality(int pQualityIndex) {
    if (pQualityIndex < 0 || pQualityIndex > 4) return;
    if (::Settings* settings = FindSettings()) {
        settings->SetQuality(pQualityIndex);
    } else {
        // A panel without a settings object still keeps the choice.
        SavedValues::_QualityLevel = pQualityIndex;
        SaveGame::Save();
    }
    // The text is read back from SavedValues::_QualityLevel, so this has to follow the branch that
    // applies the choice.
    UpdateGraphicsText();
    for (UpdatePostProcessing* effect : GetScene().FindObjectsOfType<UpdatePostProcessing>(true))
        effect->UpdatePostProcesses();
    PlayClick();
}

void OptionsMenu::SetSound(int32_t on) {
    SavedValues::_SoundVolume = on;
    vx::AudioMixer& mixer = _AudioMixer != nullptr ? *_AudioMixer : vx::AudioMixer::Main();
    mixer.SetFloat("volume", on == 1 ? ::Settings::kSoundOnDb : ::Settings::kSoundOffDb);
    UpdateVolumeText();
    SaveGame::Save();
    PlayClick();
}

void OptionsMenu::ChangeSensitivity(float pValue) {
    // NaN or infinity ends here, before it can reach the stored value, the slider or the save.
    if (!std::isfinite(pValue)) return;
    SavedValues::_LookSensitivity = pValue;
    UpdateSensitivitySlider();
    // Saving at this point would write once for every step of a drag; the flag leaves it to
    // StoreSensitivity.
    _SensitivityUnsaved = true;
}

void OptionsMenu::StoreSensitivity() {
    // Both Update and OnDisable come through here, and the flag lets only the first of them save a
    // given change.
    if (!_SensitivityUnsaved) return;
    _SensitivityUnsaved = false;
    SaveGame::Save();
}

void OptionsMenu::PlayClick() {
    // Without a hub or an audio manager the choice still holds, only without a sound.
    if (const GameController* hub = Hub())
        if (const AudioManager* sounds = hub->_AudioManager.Get())
            AudioManager::PlayAt(sounds->_Click, GetTransform().GetPosition(), GetTransform().GetRotation());
}
