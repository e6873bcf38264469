/*
 * Turns orders into instructions for single soldiers: the sides are found through the shared hub,
 * a copy of a side's soldier list is walked, and destinations, ranges or stances are set on it.
 * Allies() and Enemies() give the same sides whichever object asks, so the "opponent" is the hub's
 * enemy side even when the enemy's own object calls. A missing hub, side or order object leads to
 * an empty list or a skipped call. _ActualCommand holds the last order recorded, and
 * UpdateCommands reads it, so it has to be set before that call.
 */
#include "game/battle/BattleCommands.h"

#include "engine/core/Scene.h"
#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/frontend/TutorialController.h"

using Command = GlobalEnums::Command;

FactionController* BattleCommands::Allies() {
    GameController* hub = GameController::_I.Get();
    return hub ? hub->_Ally.Get() : nullptr;
}

FactionController* BattleCommands::Enemies() {
    GameController* hub = GameController::_I.Get();
    return hub ? hub->_Enemy.Get() : nullptr;
}

// Goes from the enemy registry to its order object; null when either link is missing, so callers
// test the result.
BattleCommands* BattleCommands::OpponentCommands() {
    FactionController* enemies = Enemies();
    return enemies ? enemies->_BattleCommands.Get() : nullptr;
}

void BattleCommands::PlayClick() {
    GameController* hub = GameController::_I.Get();
    // The sound manager is reached through the hub, and without either of them the order still
    // goes through, only silently.
    if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_Click, GetTransform().GetPosition(), GetTransform().GetRotation());
}

// A copy of the list: orders may kill nobody today, but a soldier leaving the list mid-loop
// must not skip its neighbour.
static std::vector<vx::Ref<Soldier>> Snapshot(FactionController* registry) {
    return registry ? registry->_FactionSoldiers : std::vector<vx::Ref<Soldier>>{};
}

// --- the player's buttons ----------------------------------------------------------------------
// Once the battle is won or lost the buttons order nothing: the banner and the question menu
// follow, and the armies stay as the battle left them.

void BattleCommands::SetCommandOffensiveUserEvent() {
    if (WinLossChecker::HasBattleEnded()) return;
    FactionController* allies = Allies();
    for (const vx::Ref<Soldier>& ref : Snapshot(allies))
        if (Soldier* s = ref.Get()) {
            // The registry marks the soldier as attacking before the soldier is sent to its attack
            // position. _ActualCommand is left alone here; SetCommandOffensive is what records
            // that order.
            if (allies) allies->SoldierSetCommandOffesne(s, true);
            s->SetOffensePosition();
        }
    TutorialController::Report(8);
    PlayClick();
}

void BattleCommands::SetCommandDefensiveUserEvent() {
    if (WinLossChecker::HasBattleEnded()) return;
    TutorialController::Report(8);
    PlayClick();
    // Called through the virtual operation, so a derived order object would use its own fall-back.
    // The battle-ended check is made here, not there: direct callers of SetCommandDefensive are
    // not stopped by it.
    SetCommandDefensive();
}

void BattleCommands::SetCommandHoldPosition() {
    if (WinLossChecker::HasBattleEnded()) return;
    for (const vx::Ref<Soldier>& ref : Snapshot(Allies())) {
        Soldier* s = ref.Get();
        // The soldier flagged _IsFPShands is passed over and keeps its own movement.
        if (!s || s->_IsFPShands) continue;
        s->_ComandOffense = false;
        // Making a soldier's present position its destination halts it where it stands.
        s->SetDestination(s->GetPosition());
    }
    // Holding stops both sides. The call is virtual, so EnemyBattleCommads runs its own version,
    // which does not call back. The test against this matters when the enemy's object is a plain
    // BattleCommands: its opponent lookup returns itself, and without the test it would call
    // itself without end.
    if (BattleCommands* opponent = OpponentCommands(); opponent && opponent != this) opponent->SetCommandHoldPosition();
    _ActualCommand = Command::HoldPosition;
    TutorialController::Report(9);
    PlayClick();
}

void BattleCommands::SetCommandDefensive() {
    _ActualCommand = Command::Defense;
    for (const vx::Ref<Soldier>& ref : Snapshot(Allies()))
        if (Soldier* s = ref.Get()) s->SetDefensePosition();
}

// Records the order and clicks, but moves nobody; the soldiers are sent off by
// SetCommandOffensiveUserEvent.
void BattleCommands::SetCommandOffensive() {
    _ActualCommand = Command::Offense;
    PlayClick();
}

void BattleCommands::SetCommandInFight() {
    _ActualCommand = Command::InFight;
    UpdateCommands();
}

void BattleCommands::SetCommandVictory() {
    _ActualCommand = Command::Victory;
    UpdateCommands();
}

void BattleCommands::UpdateCommands() {
    for (const vx::Ref<Soldier>& ref : Snapshot(Allies())) {
        Soldier* s = ref.Get();
        if (!s || s->_IsFPShands) continue;
        SoldierCombat* combat = s->_SoldierCombat.Get();
        // Both conditions must hold: the side is on the offensive and this soldier is already
        // fighting. A soldier with any other command keeps it, so the order does not disturb men
        // who are not yet engaged.
        if (combat && _ActualCommand == Command::Offense && combat->_ActualCommand == Command::InFight)
            combat->UpdateCommand(Command::Push);
    }
}

void BattleCommands::ReactionToOffensive() {
    if (WinLossChecker::HasBattleEnded()) return;
    if (BattleCommands* opponent = OpponentCommands()) {
        // The order is written straight into the opponent's object, without going through its
        // virtual setters, so no click sounds.
        opponent->_ActualCommand = Command::InFight;
        opponent->UpdateCommands();
    }
}

void BattleCommands::ReactionToDefensive() {
    if (WinLossChecker::HasBattleEnded()) return;
    // The virtual call reaches the enemy's override when there is one, which halts the enemy
    // soldiers at their present positions.
    if (BattleCommands* opponent = OpponentCommands()) opponent->SetCommandHoldPosition();
}

void BattleCommands::SetEnemyOffense() {
    // Widens the range of every living enemy soldier to 1000; no destination is set and
    // _ActualCommand stays as it was.
    for (const vx::Ref<Soldier>& ref : Snapshot(Enemies()))
        if (Soldier* s = ref.Get()) s->_Range = 1000.0f;
}

// --- the opponent's order object ---------------------------------------------------------------

void EnemyBattleCommads::SetCommandHoldPosition() {
    _ActualCommand = Command::HoldPosition;
    for (const vx::Ref<Soldier>& ref : Snapshot(Enemies()))
        if (Soldier* s = ref.Get()) s->SetDestination(s->GetPosition());
}

void EnemyBattleCommads::SetCommandDefensive() {
    _ActualCommand = Command::Defense;
    for (const vx::Ref<Soldier>& ref : Snapshot(Enemies()))
        if (Soldier* s = ref.Get()) s->SetOffensePosition();
}

void EnemyBattleCommads::SetCommandOffensive() {
    _ActualCommand = Command::Offense;
    for (const vx::Ref<Soldier>& ref : Snapshot(Enemies()))
        if (Soldier* s = ref.Get()) s->SetDefensePosition();
}

// --- level command -----------------------------------------------------------------------------

void LevelCommand::Start() { Invoke("ApplyLevelCommand", 0.5f); }

void LevelCommand::ApplyLevelCommand() {
    // Inside this class Command means LevelCommand's own enum, not the alias at the top of the
    // file. The two number their values differently, so a value must not be cast from one to the
    // other.
    if (_Command != Command::Offense) return;
    GameController* hub = GameController::_I.Get();
    FactionController* enemies = hub ? hub->_Enemy.Get() : nullptr;
    if (BattleCommands* commands = enemies ? enemies->_BattleCommands.Get() : nullptr) commands->SetEnemyOffense();
}
