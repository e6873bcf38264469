/*
 * Converts margins to anchored values, works out the canvas scale and multiplies group alphas. The
 * setters only store layout inputs; a canvas registers with the scene's UiSystem while enabled.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace vx {

// ---- RectTransform ----------------------------------------------------------------------------

void RectTransform::SetAnchor(Vec2 anchor, Vec2 size, Vec2 position) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

void RectTransform::SetStretch(Vec2 offsetMin, Vec2 offsetMax) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    SetOffsets(offsetMin, offsetMax);
}

void RectTransform::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    // The size must come first because the position uses it. The current pivot is built in, so set
    // the pivot before calling: margins (10, 20) and (-10, -20) with a centred pivot give size
    // (-20, -40) and position (0, 0).
    sizeDelta = offsetMax - offsetMin;
    anchoredPosition = offsetMin + sizeDelta * pivot;
}

// ---- Canvas -----------------------------------------------------------------------------------

float Canvas::ComputeScale(Vec2 screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
    float rw = std::max(referenceResolution.x, 1.0f), rh = std::max(referenceResolution.y, 1.0f);
    float sw = std::max(screen.x, 1.0f), sh = std::max(screen.y, 1.0f);
    // Logarithmic blend, so a screen twice as wide and half as tall balances out at 0.5.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Sizes of at least 1 keep the logarithms finite. Double width at equal height and m = 0.5
    // gives 2^0.5, about 1.41.
    float logScale = std::log2(sw / rw) * (1.0f - m) + std::log2(sh / rh) * m;
    return std::exp2(logScale);
}

void Canvas::OnEnable() {
    if (registered_) return;
    GetScene().GetOrCreateSystem<UiSystem>().Register(this);
    registered_ = true;
}

void Canvas::OnDisable() {
    if (!registered_) return;
    // Uses GetSystem so that shutting down does not create a UiSystem.
    if (auto* ui = GetScene().GetSystem<UiSystem>()) ui->Unregister(this);
    registered_ = false;
}

// The registered_ flag makes this harmless after an earlier OnDisable.
void Canvas::OnDestroy() { OnDisable(); }

// ---- CanvasGroup ------------------------------------------------------------------------------

float CanvasGroup::GetEffectiveAlpha() const {
    float a = std::clamp(alpha, 0.0f, 1.0f);
    if (ignoreParentGroups) return a;
    for (Transform* t = GetTransform().GetParent(); t; t = t->GetParent()) {
        for (CanvasGroup* g : t->GetGameObject().GetComponents<CanvasGroup>()) {
            if (!g->IsEnabled()) continue;
            a *= std::clamp(g->alpha, 0.0f, 1.0f);
            // Checked after multiplying, so the stopping group's own alpha still counts: 0.5 under
            // such a group at 0.8 gives 0.4.
            if (g->ignoreParentGroups) return a;
        }
    }
    return a;
}

}  // namespace vx
