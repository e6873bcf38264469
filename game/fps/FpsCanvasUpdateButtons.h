#pragma once
// FpsCanvasUpdateButtons: the button panel of the first-person screen. Every update shows the
// fire button's picture, the change-weapon button while weapons can be changed, and the icon
// of the unit type being played (per side); every showing of the panel updates it and closes
// the spyglass overlay.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <vector>

class FpsCanvasScopeController;

class FpsCanvasUpdateButtons : public vx::Behaviour {
public:
    // The panel of the running scene; set when it starts.
    static inline vx::Ref<FpsCanvasUpdateButtons> _I;

    vx::ObjectRef _AimingButton;                      // picture on the aim button; hidden by every reset
    vx::ObjectRef _FireButton;                        // picture on the fire button
    vx::ObjectRef _ChangeButton;                      // the change-weapon button
    std::vector<vx::ObjectRef> _WeaponIconsBarbarians;  // icon per unit type (Rank value)
    std::vector<vx::ObjectRef> _WeaponIconsRomans;
    std::vector<vx::ObjectRef> _WeaponAllIcons;       // every icon, for hiding
    vx::Ref<FpsCanvasScopeController> _FpsCanvasScopeController;
    bool _ChangingWeapons = true;                     // the change-weapon button is offered

    // Hides the aim and fire pictures, the change button and every icon.
    void ResetButtons();
    // ResetButtons, then the change button (while offered), the fire picture and the icon of
    // _FpsSoldierIndex on the played side (in a sandbox map, the side commanded there).
    void UpdateButtons();

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
};
