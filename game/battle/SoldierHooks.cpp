#include "game/battle/SoldierHooks.h"

#include "game/battle/Soldier.h"

#if __has_include("game/deployment/BuildingController.h")
#include "engine/core/GameObject.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/deployment/BuildSlot.h"
#include "game/deployment/BuildingController.h"
#include "game/deployment/MoneyManager.h"
#define VX_HOOKS_DEPLOYMENT 1
#endif

// The sandbox is a separate screen whose controller is not part of the battle scenes built so
// far; until it is, no scene is in its delete or edit modes.
namespace soldier_hooks {

#ifdef VX_HOOKS_DEPLOYMENT
bool DeploymentDeleteMode() {
    const BuildingController* controller = BuildingController::Instance.Get();
    return controller != nullptr && !controller->_ActivSlot;
}

void RefundAndShowSlot(Soldier& soldier) {
    GameController* hub = GameController::_I.Get();
    if (MoneyManager* money = hub ? hub->_MoneyManager.Get() : nullptr)
        if (soldier._Rank != nullptr) money->IncreaseMoney(soldier._Rank->_RecruitmentPrice);
    if (BuildSlot* slot = soldier._MyBuildSlot.Get()) slot->GetGameObject().SetActive(true);
}
#else
bool DeploymentDeleteMode() { return false; }
void RefundAndShowSlot(Soldier&) {}
#endif
bool SandboxDeleteMode() { return false; }
GlobalEnums::EditMode SandboxEditMode() { return GlobalEnums::EditMode::None; }
void HandSandboxItemToPlacement(Soldier&) {}
void AppendToSandboxSaveList(Soldier&) {}

}  // namespace soldier_hooks
