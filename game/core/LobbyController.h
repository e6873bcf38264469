#pragma once
// LobbyController: the lobby (splash and loading screen). When it is created it records the
// screen resolution and loads the stored progress; it swaps the loading text for the
// tap-to-start text when the loading pause is over, and leads to the main menu - after the
// lobby's fade, or at once with the Space key.

#include "engine/core/Behaviour.h"

namespace vx {
class AudioMixer;
class Text;
class UiImage;
}  // namespace vx

class LobbyController : public vx::Behaviour {
    VX_OPERATIONS(LobbyController, vx::Behaviour, VX_OP(StopLoading), VX_OP(GoToMenuFromLobby))

    vx::AudioMixer* _AudioMixer = nullptr;  // the game's mixer ("volume" in dB); the main one when unset
    vx::Ref<vx::Text> _LoadingText;         // shown while the lobby loads
    vx::Ref<vx::UiImage> _LoadingImage;
    vx::Ref<vx::Text> _TapToStartText;      // shown when the player may continue

    // Hides the loading text and image and shows the tap-to-start text.
    void StopLoading();
    // Loads the stored values again, applies the sound option to the mixer and loads the main
    // menu at once (without a fade).
    void GoToMenuFromLobby();

    void Awake() override;
    void Update() override;
};
