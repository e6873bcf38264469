#pragma once
// The barracks scene "Scene_Barracks": the drill yard of the campaign side's camp at the end
// of the day - tents, the side's banners, braziers, a weapon rack and a practice post around a
// round dais on which the selected unit type stands - and its screens: the unit cards with
// their levels and locks, the selected type's numbers with the upgrade and equip buttons, the
// equip screen with the six deployment buttons, and the purchase question. The gold stays in
// view on every screen.
//
// Object names scripts press (operation + "Button" + argument):
//   SelectUnitButton0..6, OpenBuyPopupButton0..6, UpgradeUnitButton, EquipUnitButton,
//   EquipUnitToButtonButton1..6, LeaveEquipMenuButton, PressYesBuyPopupButton,
//   PressNoBuyPopupButton, LeaveBarracksMenuButton.

#include <string>

namespace vx {
class Scene;
}

namespace content {

inline constexpr const char* kBarracksScene = "Scene_Barracks";

// Registers the barracks scene (idempotent).
void RegisterBarracksScene();
// Builds the barracks for the side in _Faction of SavedValues.
void BuildBarracksScene(vx::Scene& scene);

}  // namespace content
