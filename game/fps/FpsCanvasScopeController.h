#pragma once
// FpsCanvasScopeController: on the first-person screen. It opens and closes the spyglass
// overlay (hiding the HUD pieces listed and the weapon camera, so hands and weapon disappear
// behind the glass) and flashes the red wound overlay when the character is struck, which then
// fades out at 0.15 opacity per second.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <vector>

namespace vx {
class CanvasGroup;
}

class FpsCanvasScopeController : public vx::Behaviour {
public:
    std::vector<vx::ObjectRef> _ObjectsToDisableWhenScoped;  // HUD pieces hidden behind the glass
    vx::ObjectRef _Scope;                                     // the spyglass overlay
    vx::ObjectRef _WoundEffect;                               // the red wound overlay
    vx::Ref<vx::CanvasGroup> _WoundGroup;                     // its opacity; found at start

    static constexpr float kWoundFade = 0.15f;  // opacity per second

    // The wound overlay at full opacity.
    void ShowHitVisual();
    // Hides the listed objects, shows the spyglass overlay and switches off the camera tagged
    // "WeaponCamera" (when there is one).
    void Scope();
    // The reverse of Scope.
    void Unscope();
    // The wound overlay's opacity (0 without one).
    float GetWoundOpacity() const;

    void Start() override;
    void Update() override;

private:
    vx::CanvasGroup* WoundGroup();
    void SetWeaponCameraEnabled(bool enabled);
};
