/*
 * Lets the player's character take part in the battle as a soldier: it takes the allied side,
 * pulls its group along on a timer, suffers wounds and counts the enemies it fells. JoinBattle
 * starts the timer; MoveFpsGroup then relies on the offsets stored in the members, so these must
 * be set for the formation to hold.
 */
#include "game/battle/Soldier_FPS.h"

#include "engine/core/Scene.h"
#include "game/battle/FactionController.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Group.h"
#include "game/fps/FpsCanvasScopeController.h"
#include "game/fps/FpsController.h"

void Soldier_FPS::JoinBattle() {
    _Faction = GlobalEnums::Faction::Ally;
    if (GameController* hub = GameController::_I.Get()) _FactionController = hub->_Ally;
    InvokeRepeating("MoveFpsGroup", 0.5f, 1.5f);
}

void Soldier_FPS::MoveFpsGroup() {
    if (!_MyGroup) return;
    // An offset is the group's centre minus the member's position, so adding the character's own
    // gives the centre and subtracting another's gives that member's place. With the character at
    // x 10 and offset 2 the centre is 12, and a member with offset -3 is sent to 15.
    const vx::Vec3 centre = GetPosition() + _GroupMemberOffset;
    for (const vx::Ref<Soldier>& ref : _MyGroup->_Members) {
        Soldier* m = ref.Get();
        if (!m || m == this) continue;
        m->SetDestination(centre - m->_GroupMemberOffset);
    }
}

// The first-person display's wound overlay flashes: the controller's, else the scene's.
static void ShowHitVisual(const Soldier_FPS& character) {
    FpsCanvasScopeController* scope = nullptr;
    if (const FpsController* controller = character.GetComponent<FpsController>())
        scope = controller->_FpsCanvasScopeController.Get();
    if (!scope) scope = character.GetScene().FindObjectOfType<FpsCanvasScopeController>(true);
    if (scope) scope->ShowHitVisual();
}

void Soldier_FPS::CountKill(const Soldier& victim) {
    GameController* hub = GameController::_I.Get();
    if (!hub || victim._FactionController.Get() != hub->_Enemy.Get()) return;
    ++kills_;
    // The battle report counts every character's kills until the battle's end.
    if (BattleStatistics* stats = WinLossChecker::CurrentStatistics(); stats != nullptr && !stats->HasEnded())
        stats->NoteFirstPersonKill();
}

void Soldier_FPS::TakeDamage(int32_t pDamage) {
    if (_IsAlive) {
        _Health -= pDamage;
        ShowHitVisual(*this);
        if (_Health <= 0) {
            // Cleared before Die, so a further blow cannot kill the character twice.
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
