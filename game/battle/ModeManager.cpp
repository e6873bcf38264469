#include "game/battle/ModeManager.h"

#include "engine/core/Scene.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"

void ModeManager::Start() {
    _GameMode = _Sandbox ? GlobalEnums::GameMode::Sandbox : GlobalEnums::GameMode::Building;
    _PlayerFactionColor = GlobalEnums::FactionColor::Red;
}

void ModeManager::Update() {}

void ModeManager::StartBattle() {}
void ModeManager::ChangeToFps() {}
void ModeManager::ChangeToRts() {}
void ModeManager::EscapeFpsMode() {}
void ModeManager::LeaveFpsMode() {}
void ModeManager::ControlAllReset() {}
void ModeManager::BackToSandboxMode() {}

void ModeManager::CreateFpsCharacter(const vx::Template&, int32_t, int32_t, const vx::Transform*, std::shared_ptr<Group>,
                                     vx::Vec3) {}

Soldier* ModeManager::CreateSoldier(const Ranks& rank, const vx::Transform* pTransform, int32_t column, int32_t row,
                                    BuildSlot* pBuildSlot) {
    if (pTransform == nullptr) return nullptr;
    return CreateSoldierAt(rank, pTransform->GetPosition(), column, row, pBuildSlot);
}

Soldier* ModeManager::CreateSoldierAt(const Ranks&, vx::Vec3, int32_t, int32_t, BuildSlot*) { return nullptr; }

Soldier* ModeManager::CreateSoldier(const Ranks&, const vx::Transform*, int32_t) { return nullptr; }

int32_t ModeManager::UnitLevel(const Ranks& rank) {
    const auto& levels = SavedValues::_Faction != 0 ? SavedValues::_UsUnitLevels : SavedValues::_UkUnitLevels;
    const auto i = static_cast<int32_t>(rank._Rank);
    // A unit type outside the per-type arrays has no upgrades: level 1.
    if (i < 0 || i >= static_cast<int32_t>(levels.size())) return 1;
    return levels[static_cast<size_t>(i)];
}

int32_t ModeManager::HealthBonusOfUnitLevel(const Ranks& rank) { return 10 * UnitLevel(rank) - 10; }

int32_t ModeManager::DamageBonusOfUnitLevel(const Ranks& rank) {
    if (rank._Damage == 0) return 0;
    return 5 * UnitLevel(rank) - 5;
}

void ModeManager::FPShandsDie(const vx::Transform*) {}

void ModeManager::PlaySound(const vx::Template&) const {}
