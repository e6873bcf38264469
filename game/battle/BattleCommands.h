#pragma once
// BattleCommands: a side's order object. The player's side gives its orders through it (the
// attack, hold and fall-back buttons); the opponent's side uses EnemyBattleCommads (the class
// name is spelled so), which answers the hold order.
// LevelCommand: placed in a campaign level, it can send the enemy on the offensive at the start.

#include "engine/core/Behaviour.h"
#include "game/core/GlobalEnums.h"

#include <cstdint>

class FactionController;

class BattleCommands : public vx::Behaviour {
    // Reachable by name: the operations the battle's command buttons may be bound to.
    VX_OPERATIONS(BattleCommands, vx::Behaviour, VX_OP(SetCommandOffensiveUserEvent),
                  VX_OP(SetCommandDefensiveUserEvent), VX_OP(SetCommandHoldPosition),
                  VX_OP(ReactionToOffensive), VX_OP(ReactionToDefensive))
public:
    GlobalEnums::Command _ActualCommand = GlobalEnums::Command::HoldPosition;

    // --- virtual operations (in slot order) ---
    virtual void SetCommandOffensive();
    virtual void SetCommandHoldPosition();
    virtual void SetCommandDefensive();
    virtual void UpdateCommands();
    virtual void ReactionToOffensive();
    virtual void ReactionToDefensive();

    // --- buttons and orders ---
    void SetCommandOffensiveUserEvent();
    void SetCommandDefensiveUserEvent();
    void SetCommandInFight();
    void SetCommandVictory();
    void SetEnemyOffense();

protected:
    // The hub's registries (either may be missing).
    static FactionController* Allies();
    static FactionController* Enemies();
    // The opponent's order object.
    static BattleCommands* OpponentCommands();
    void PlayClick();
};

class EnemyBattleCommads : public BattleCommands {
public:
    void SetCommandOffensive() override;
    void SetCommandHoldPosition() override;
    void SetCommandDefensive() override;
};

class LevelCommand : public vx::Behaviour {
    VX_OPERATIONS(LevelCommand, vx::Behaviour, VX_OP(ApplyLevelCommand))
public:
    // Note the order differs from GlobalEnums::Command.
    enum class Command : int32_t { HoldPosition = 0, Offense = 1, Defense = 2 };
    Command _Command = Command::HoldPosition;

    void Start() override;
    // 0.5 s after the level starts: Offense turns the opponent to the offensive.
    void ApplyLevelCommand();
};
