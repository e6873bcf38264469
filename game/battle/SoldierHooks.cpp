#include "game/battle/SoldierHooks.h"

#include "game/battle/Soldier.h"

// The deployment grid and the sandbox are separate screens whose controllers are not part of
// the battle scenes built so far; until they are, no scene is in their delete or edit modes.
namespace soldier_hooks {

bool DeploymentDeleteMode() { return false; }
void RefundAndShowSlot(Soldier&) {}
bool SandboxDeleteMode() { return false; }
GlobalEnums::EditMode SandboxEditMode() { return GlobalEnums::EditMode::None; }
void HandSandboxItemToPlacement(Soldier&) {}
void AppendToSandboxSaveList(Soldier&) {}

}  // namespace soldier_hooks
