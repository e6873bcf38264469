#pragma once
// LevelSetup: applies the campaign level the player asked for. A campaign scene hosts several
// levels, each a LevelConfiguration; when the scene starts, the one whose name equals
// _LevelToLoad of SavedValues is applied for the side played (_Faction: 0 Romans, 1
// barbarians): camera marker and pan limits, the side's objects, its deployment grid, the
// level and scene that follow, and the weather. 0.2 s later (LateStart) the budget is adjusted
// for side and difficulty and handed to the money manager. A sandbox scene applies nothing.
//
// Start-up timeline of a campaign scene (seconds after its first frame): 0 this set-up, grids
// build their slots, deployment controller created; 0.02 placed soldiers register; 0.03 unit
// buttons filled; 0.06 enemy army built; 0.15 unit buttons read their prices; 0.2 LateStart
// sets the money; 0.5 a level command may send the enemy on the offensive. The money is set
// after the buttons know their prices, so the first recolouring is right.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "game/core/GlobalEnums.h"
#include "game/core/LevelConfiguration.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class LevelWeatherManager;

class LevelSetup : public vx::Behaviour {
    VX_OPERATIONS(LevelSetup, vx::Behaviour, VX_OP(LateStart), VX_OP(SetDificculty))

    GlobalEnums::FactionColor _PlayerFactionColor = GlobalEnums::FactionColor::Red;
    int32_t _LevelMoneyBudget = 250;                       // working budget, coins
    vx::Color _LevelBloomColor{0.0f, 0.1806064f, 1.0f, 1.0f};  // bloom tint of the scene
    int32_t _NumberOfLevel = 0;                            // campaign number, handed to the scene flow
    std::vector<LevelConfiguration> _LevelConfigurations;  // the levels this scene hosts
    std::optional<std::string> _LevelToSetupTest;          // level forced by the test switch
    bool _TestLoadLevel = false;                           // test switch
    int32_t _ActualLevelConfiguration = 0;                 // index applied (inspection only)
    vx::Ref<LevelWeatherManager> _LevelWeatherManager;     // found when the scene starts

    static constexpr float kLateStartDelay = 0.2f;
    static constexpr int32_t kBarbarianBonus = 50;     // coins added on the barbarian side
    static constexpr int32_t kDifficultyPenalty = 20;  // coins removed per difficulty step

    // Budget adjustment, then SetMoney of the hub's money manager (not in a sandbox).
    void LateStart();
    // Adjusts _LevelMoneyBudget in place: +50 on the barbarian side, -20 x difficulty. Every
    // call applies it again (the options menu calls it when the difficulty changes).
    void SetDificculty();
    // The options changed the difficulty from `previousDifficulty` to the stored one inside this
    // level: the budget follows at once (20 coins a step), and so do the coins left to spend
    // while the player still deploys - coins already spent stay spent. Before LateStart there
    // is nothing to follow: LateStart applies the stored difficulty itself.
    void ApplyDifficultyChange(int32_t previousDifficulty);
    int32_t GetLevelBudget() const { return _LevelMoneyBudget; }
    void SetPlayerColor(GlobalEnums::FactionColor pColor) { _PlayerFactionColor = pColor; }
    GlobalEnums::FactionColor GetPlayerFactionColor() const { return _PlayerFactionColor; }

    // The budget a configuration budget gives on a side at a difficulty.
    static int32_t AdjustedBudget(int32_t budget, int32_t faction, int32_t difficulty);

    void Awake() override;
    void Start() override;

private:
    bool InSandbox() const;
    void RegisterWithHub();
    void Apply(const LevelConfiguration& level, size_t index);
};
