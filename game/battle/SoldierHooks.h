#pragma once
// The soldier's links to the deployment and sandbox screens. Those screens' controllers are
// reached through the hub; while a scene has none of them, the hooks report "not in that mode"
// and do nothing.

#include "game/core/GlobalEnums.h"

class Soldier;

namespace soldier_hooks {

// The deployment controller is in its delete mode (`_ActivSlot` false).
bool DeploymentDeleteMode();
// Refunds the soldier's recruitment price to the budget and shows its deployment slot again.
void RefundAndShowSlot(Soldier& soldier);
// The sandbox controller is in its delete mode (`_ActivBuild` false).
bool SandboxDeleteMode();
// The sandbox controller's current edit tool; `None` without a sandbox.
GlobalEnums::EditMode SandboxEditMode();
// Hands a new item of the soldier's catalogue entry, side, position, rotation and scale to the
// sandbox placement.
void HandSandboxItemToPlacement(Soldier& soldier);
// Appends the soldier's record to the sandbox save list.
void AppendToSandboxSaveList(Soldier& soldier);

}  // namespace soldier_hooks
