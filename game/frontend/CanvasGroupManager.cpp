/*
 * Moves a canvas group's alpha a little each frame toward 1 or 0, following a flag that can flip
 * in mid-fade; the fade then turns back from the alpha it had reached.
 */
#include "game/frontend/CanvasGroupManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

void CanvasGroupManager::Start() {
    if (!_CanvasGroup.Get()) _CanvasGroup = GetGameObject().GetComponent<vx::CanvasGroup>();
    if (vx::CanvasGroup* group = _CanvasGroup.Get()) {
        // Requests to appear count only after this point, since the flag is cleared too.
        group->alpha = 0.0f;
        _Appear = false;
    }
}

void CanvasGroupManager::Update() {
    vx::CanvasGroup* group = _CanvasGroup.Get();
    if (group == nullptr) return;
    const float step = vx::Time::DeltaTime() * _FadingSpeed;
    if (_Appear && group->alpha < 1.0f) group->alpha = std::min(1.0f, group->alpha + step);
    else if (!_Appear && group->alpha > 0.0f) group->alpha = std::max(0.0f, group->alpha - step);
}
