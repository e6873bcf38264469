#pragma once
// LobbyFadePress: the lobby's timing. It counts the seconds since the lobby started; after
// 5.5 s the loading text gives way to the tap-to-start text, and from then on a press of the
// primary pointer starts the lobby's fade-out animation, whose end leads to the main menu.
//
// LobbyFadeAnimation is that animation: switched off until the tap, it darkens a panel to
// black in unscaled time and then calls FadeEnded of its LobbyFadePress once.

#include "engine/core/Behaviour.h"

namespace vx {
class CanvasGroup;
}

class LobbyController;
class LobbyFadeAnimation;

class LobbyFadePress : public vx::Behaviour {
    VX_OPERATIONS(LobbyFadePress, vx::Behaviour, VX_OP(FadeEnded))

    vx::Ref<LobbyController> _LobbyController;
    vx::Ref<LobbyFadeAnimation> _FadeAnimator;  // off until the player taps
    float _Timer = 0.0f;                        // seconds since the lobby started
    bool _LoadingStopped = false;

    static constexpr float kLoadingTime = 5.5f;  // seconds of the loading screen

    // Called by the fade animation when it ends: on to the main menu.
    void FadeEnded();

    void Update() override;
};

class LobbyFadeAnimation : public vx::Behaviour {
public:
    vx::Ref<vx::CanvasGroup> _Panel;        // darkened from its opacity to 1
    vx::Ref<LobbyFadePress> _Receiver;      // told when the fade ends
    float _Duration = 1.0f;                 // seconds from clear to black

    bool HasEnded() const { return ended_; }

    void Update() override;

private:
    bool ended_ = false;
};
