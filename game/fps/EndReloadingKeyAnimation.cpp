/*
 * Writes the order straight into the combat component; _Soldier serves just as a presence check.
 */
#include "game/fps/EndReloadingKeyAnimation.h"

#include "game/battle/Soldier.h"

void EndReloadingKeyAnimation::ReloadingEndedAnimKey() {
    SoldierCombat* combat = _SoldierCombat.Get();
    if (combat && _Soldier) combat->_ActualCommand = GlobalEnums::Command::InFight;
}
