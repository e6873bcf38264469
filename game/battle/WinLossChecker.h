#pragma once
// WinLossChecker: watches a running battle once a second and ends it as soon as one side's
// registry is empty - victory when no enemy is left (tested first), defeat when no soldier of
// the player's side is left. It shows the banner, pays gold, moves the adaptive difficulty,
// unlocks the next campaign level, counts won games, may schedule an interstitial, saves, and
// four seconds later opens the level's question menu (campaign) or reloads the sandbox.
// With the question menu comes the battle report (BattleStatistics, sampled at every check).
// Once the battle has ended the checker never acts again in its scene.

#include "engine/core/Behaviour.h"
#include "game/battle/BattleStatistics.h"

class WinLossChecker : public vx::Behaviour {
    // Reachable by name: the steps the checker schedules.
    VX_OPERATIONS(WinLossChecker, vx::Behaviour, VX_OP(CheckWinAndLoss), VX_OP(ShowAd), VX_OP(GotoLevelAskMenu),
                  VX_OP(GoToRestartLevelAskMenu), VX_OP(BackToSandbox))

    vx::ObjectRef _DefeatVisual;         // defeat banner
    vx::ObjectRef _VictoryVisual;        // victory banner
    vx::ObjectRef _LevelAskMenu;         // question menu after a victory
    vx::ObjectRef _RestartLevelAskMenu;  // question menu after a defeat
    bool _GameEnded = false;             // this checker has ended the battle
    vx::ObjectRef _BattleReportPanel;    // the battle report, shown with the question menu
    BattleStatistics _Statistics;        // what the report shows

    // Gold paid for a victory, and the steps and limits of the difficulty multiplier.
    static constexpr int32_t kVictoryGold = 50;
    static constexpr float kMultiplierRaise = 0.15f;
    static constexpr float kMultiplierLower = 0.3f;
    static constexpr float kMultiplierMin = 0.3f;
    static constexpr float kMultiplierMax = 1.0f;

    // The once-a-second test.
    void CheckWinAndLoss();
    // Records a won campaign level: tutorial ended, next level unlocked when this was the
    // highest open one, saved, then the played level number advances.
    void IncreaseSavedLevel();
    // Shows an interstitial advertisement.
    void ShowAd();
    // Pauses the game (time scale 0), hides the victory banner, shows the level question menu.
    void GotoLevelAskMenu();
    // Pauses the game, hides the defeat banner, shows the restart question menu.
    void GoToRestartLevelAskMenu();
    // Reloads the sandbox through the mode manager.
    void BackToSandbox();

    // True once the running scene's battle is won or lost: the hub's _GameEnded (set by a
    // victory only) or the _GameEnded of the scene's checker (set by either end).
    static bool HasBattleEnded();
    // The statistics of the running scene's battle (its checker's); null without a checker.
    static BattleStatistics* CurrentStatistics();
    // Starts the statistics with the sides as they stand (the battle begins now).
    void BeginStatistics();

    void Start() override;

private:
    bool IsSandbox() const;
    void Victory();
    void Defeat();
    // Each side's soldiers alive now.
    void CountSides(int64_t& ally, int64_t& enemy) const;
    // Fills and shows the battle report panel, when the scene has one.
    void ShowBattleReport();
};
