/*
 * Rebuilds the button panel from the saved side and unit type. Each update hides everything first
 * and then shows what applies, so no icon of an earlier choice stays up as long as _WeaponAllIcons
 * lists it.
 */
#include "game/fps/FpsCanvasUpdateButtons.h"

#include "engine/core/GameObject.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/fps/FpsCanvasScopeController.h"

namespace {
void Show(const vx::ObjectRef& object, bool shown) {
    if (vx::GameObject* o = object.Get()) o->SetActive(shown);
}
}  // namespace

void FpsCanvasUpdateButtons::Start() { _I = this; }

void FpsCanvasUpdateButtons::OnEnable() {
    UpdateButtons();
    if (FpsCanvasScopeController* scope = _FpsCanvasScopeController.Get()) scope->Unscope();
}

void FpsCanvasUpdateButtons::OnDestroy() {
    // Clears the shared reference only if it still points here, so another panel that has
    // registered since keeps its place.
    if (_I.Get() == this) _I = nullptr;
}

void FpsCanvasUpdateButtons::ResetButtons() {
    Show(_AimingButton, false);
    Show(_FireButton, false);
    Show(_ChangeButton, false);
    for (const vx::ObjectRef& icon : _WeaponAllIcons) Show(icon, false);
}

void FpsCanvasUpdateButtons::UpdateButtons() {
    ResetButtons();
    if (_ChangingWeapons) Show(_ChangeButton, true);
    Show(_FireButton, true);
    // The played side: the campaign's, or in a sandbox map the side the player commands there.
    const GameController* hub = GameController::_I.Get();
    const int32_t side = hub && hub->IsSandboxScene() ? SavedValues::_FactionSandbox : SavedValues::_Faction;
    // Side 1 takes the barbarian icons; any other value takes the Roman ones.
    const std::vector<vx::ObjectRef>& icons = side == 1 ? _WeaponIconsBarbarians : _WeaponIconsRomans;
    const int32_t i = SavedValues::_FpsSoldierIndex;
    // An index outside the list shows no icon.
    if (i >= 0 && i < static_cast<int32_t>(icons.size())) Show(icons[static_cast<size_t>(i)], true);
}
