/*
 * Places a pointer by two separate means in LateUpdate: its anchors go to the target, while its
 * anchoredPosition swings around a rest place. OnEnable blanks the caption and clears the flag by
 * which a following Update calls ShowText once.
 */
#include "game/frontend/TutorialHand.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/CanvasGroupManager.h"

#include <cmath>

void TutorialHand::OnEnable() {
    captionShown_ = false;
    // Shown again: the caption fades in again.
    if (CanvasGroupManager* caption = _Caption.Get())
        if (vx::CanvasGroup* group = caption->_CanvasGroup.Get()) group->alpha = 0.0f;
}

void TutorialHand::Update() {
    // After every start of this frame, so the caption's own start does not hide it again.
    if (!captionShown_)
        if (CanvasGroupManager* caption = _Caption.Get()) {
            caption->ShowText();
            captionShown_ = true;
        }
}

void TutorialHand::LateUpdate() {
    vx::RectTransform* pointer = _Pointer.Get();
    if (pointer == nullptr) return;
    if (!restTaken_) {
        // Read once only, because the last line of this method overwrites anchoredPosition;
        // reading it again would add the swing to the rest place and let the hand drift.
        rest_ = pointer->anchoredPosition;
        restTaken_ = true;
    }
    if (const vx::RectTransform* ui = _UiTarget.Get(); ui && ui->GetLayoutFrame() >= 0) {
        const vx::Rect r = ui->GetScreenRect();
        const float w = float(vx::Camera::ScreenWidth()), h = float(vx::Camera::ScreenHeight());
        // On a 1920 x 1080 screen a rect at (800, 100), 320 wide and 116 high, gives the anchor
        // (960 / 1920, 216 / 1080) = (0.5, 0.2).
        if (w > 0.0f && h > 0.0f) pointer->anchorMin = pointer->anchorMax = {(r.x + 0.5f * r.width) / w, (r.y + r.height) / h};
    }
    const vx::GameObject* target = _WorldTarget.Get();
    const vx::Camera* camera = _Camera.Get();
    if (target != nullptr && camera != nullptr && camera->IsActiveAndEnabled()) {
        const vx::Vec3 v = camera->WorldToViewportPoint(target->GetTransform().GetPosition());
        // A point behind the camera leaves the anchors as they are; one in front overrides the UI
        // target set above.
        if (v.z > 0.0f) pointer->anchorMin = pointer->anchorMax = {v.x, v.y};
    }
    constexpr float kTau = 6.2831853f;
    const float swing = 0.5f + 0.5f * std::sin(kTau * _NudgesPerSecond * vx::Time::UnscaledTime());
    pointer->anchoredPosition = rest_ + _Nudge * swing;
}
