/*
 * Counts presses down from _Taps, and each one restores the notice to full alpha while every
 * update pulls it back toward clear. Presses are read straight from the input, so they count
 * anywhere on the screen.
 */
#include "game/frontend/CutsceneSkipper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/Cutscener.h"
#include "game/frontend/Localization.h"

void CutsceneSkipper::Start() {
    if (vx::Text* text = _TapsNotificationText.Get())
        _CanvasGroup = text->GetGameObject().GetComponent<vx::CanvasGroup>();
    if (vx::CanvasGroup* group = _CanvasGroup.Get()) group->alpha = 0.0f;
}

void CutsceneSkipper::Update() {
    // The fade runs before the press is read, so a tap's full alpha is not dimmed in the same
    // frame.
    if (vx::CanvasGroup* group = _CanvasGroup.Get())
        group->alpha = vx::Lerp(group->alpha, 0.0f, vx::Clamp01(kFadeRate * vx::Time::DeltaTime()));
    if (vx::Input::GetMouseButtonDown(0)) Tap();
}

void CutsceneSkipper::Tap() {
    _Taps -= 1;
    if (vx::CanvasGroup* group = _CanvasGroup.Get()) group->alpha = 1.0f;
    if (_Taps > 0) {
        // From 4 taps, the first press leaves 3 and picks word 2.
        const size_t word = static_cast<size_t>(_Taps - 1);
        if (word < _LocalizedWords.size())
            if (LocalizationText* w = _LocalizedWords[word].Get()) w->LocalizedWord(_TapsNotificationText.Get());
        return;
    }
    if (Cutscener* cutscener = _Cutscener.Get()) cutscener->TriggerPhase();
}
