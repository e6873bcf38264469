/*
 * Prepares the stored values when the lobby wakes, swaps its loading display for the tap prompt
 * and hands over to the menu with the sound option applied.
 */
#include "game/core/LobbyController.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"

namespace {
constexpr const char* kMenuScene = "Scene_Menu";
constexpr float kSoundOnDb = 0.0f;
constexpr float kSoundOffDb = -80.0f;

void Show(vx::Behaviour* element, bool shown) {
    // Switches the element's whole game object; an unset reference is skipped.
    if (element) element->GetGameObject().SetActive(shown);
}
}  // namespace

void LobbyController::Awake() {
    const vx::InputState& input = vx::Input::State();
    SavedValues::_ScreenResX = input.screenWidth();
    SavedValues::_ScreenResY = input.screenHeight();
    SaveGame::Load();
}

void LobbyController::Update() {
    // Keyboard shortcut: straight to the menu (no second load, no volume setting).
    if (vx::Input::GetKeyDown(vx::Key::Space)) vx::SceneManager::LoadScene(kMenuScene);
}

void LobbyController::StopLoading() {
    Show(_LoadingText.Get(), false);
    Show(_LoadingImage.Get(), false);
    Show(_TapToStartText.Get(), true);
}

void LobbyController::GoToMenuFromLobby() {
    // Replaces the values in memory with the stored ones, so changes made since waking and not
    // saved are lost.
    SaveGame::Load();
    vx::AudioMixer& mixer = _AudioMixer ? *_AudioMixer : vx::AudioMixer::Main();
    // Loading clamps the option to 0 or 1, so one branch matches: a stored 7 becomes 1 and gives 0
    // dB.
    if (SavedValues::_SoundVolume == 1) mixer.SetFloat("volume", kSoundOnDb);
    else if (SavedValues::_SoundVolume == 0) mixer.SetFloat("volume", kSoundOffDb);
    vx::SceneManager::LoadScene(kMenuScene);
}
