#include "game/battle/Soldier_FPS.h"

#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Group.h"
#include "game/core/ModulesToCome.h"

void Soldier_FPS::JoinBattle() {
    _Faction = GlobalEnums::Faction::Ally;
    if (GameController* hub = GameController::_I.Get()) _FactionController = hub->_Ally;
    InvokeRepeating("MoveFpsGroup", 0.5f, 1.5f);
}

void Soldier_FPS::MoveFpsGroup() {
    if (!_MyGroup) return;
    const vx::Vec3 centre = GetPosition() + _GroupMemberOffset;
    for (const vx::Ref<Soldier>& ref : _MyGroup->_Members) {
        Soldier* m = ref.Get();
        if (!m || m == this) continue;
        m->SetDestination(centre - m->_GroupMemberOffset);
    }
}

void Soldier_FPS::TakeDamage(int32_t pDamage) {
    if (_IsAlive) {
        _Health -= pDamage;
        later::ShowFirstPersonHitVisual();
        if (_Health <= 0) {
            _IsAlive = false;
            Die();
        }
    }
    if (Soldier* opponent = _NearestEnemySoldier.Get()) {
        GameController* hub = GameController::_I.Get();
        if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
            AudioManager::PlayAt(_IsLeather ? sounds->_LeatherHitSound : sounds->_HitSound, opponent->GetPosition());
    }
}
