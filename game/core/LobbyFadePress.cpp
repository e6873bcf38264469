/*
 * Times the loading screen, then lets a press enable the fade, which reports back once when its
 * panel is opaque.
 */
#include "game/core/LobbyFadePress.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/core/LobbyController.h"

void LobbyFadePress::Update() {
    _Timer += vx::Time::DeltaTime();
    if (_Timer >= kLoadingTime && !_LoadingStopped) {
        if (LobbyController* lobby = _LobbyController.Get()) lobby->StopLoading();
        // Set even without a lobby controller, so the swap is tried only once.
        _LoadingStopped = true;
    }
    LobbyFadeAnimation* fade = _FadeAnimator.Get();
    if (fade && !fade->IsEnabled() && _Timer >= kLoadingTime && vx::Input::GetMouseButtonDown(0))
        fade->SetEnabled(true);
}

void LobbyFadePress::FadeEnded() {
    if (LobbyController* lobby = _LobbyController.Get()) lobby->GoToMenuFromLobby();
}

void LobbyFadeAnimation::Update() {
    if (ended_) return;
    vx::CanvasGroup* panel = _Panel.Get();
    float alpha = panel ? panel->alpha : 1.0f;
    // With a duration of 2 s, a 0.5 s frame adds 0.25; a duration of zero or less finishes in one
    // frame.
    alpha += _Duration > 0.0f ? vx::Time::UnscaledDeltaTime() / _Duration : 1.0f;
    if (panel) panel->alpha = alpha < 1.0f ? alpha : 1.0f;
    if (alpha < 1.0f) return;
    ended_ = true;
    if (LobbyFadePress* receiver = _Receiver.Get()) receiver->FadeEnded();
}
