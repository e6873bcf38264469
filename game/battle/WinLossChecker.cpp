/*
 * Ends a battle from a repeating check. CheckWinAndLoss counts both factions' registries, feeds
 * _Statistics and calls Victory or Defeat, which set _GameEnded so that later checks do not end
 * the battle again. Those two apply the rewards or penalties, save, close the statistics, store a
 * replay and schedule the next step by name. That step either freezes time and shows a menu with
 * the report, or hands over to the sandbox. The static lookups find the scene's checker through
 * GameController, so their callers need no reference to one.
 */
#include "game/battle/WinLossChecker.h"

#include "game/battle/BattleReplay.h"
#include "game/battle/BattleReportPanel.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier_FPS.h"
#include "game/audio/MusicManager.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/frontend/AdManager.h"
#include "game/frontend/PauseController.h"
#include "game/fps/FpsController.h"

#include <algorithm>

namespace {
using GameMode = GlobalEnums::GameMode;

constexpr float kCheckPeriod = 1.0f;     // seconds between checks
constexpr float kMenuDelay = 4.0f;       // banner shown this long before the menu
constexpr float kAdDelay = 2.0f;         // interstitial after a victory

// May be null; CheckWinAndLoss tests it before Victory and Defeat dereference it.
GameController* Hub() { return GameController::_I.Get(); }

// Shows or hides a banner or menu; an empty reference is skipped.
void SetActive(const vx::ObjectRef& object, bool active) {
    if (vx::GameObject* o = object.Get()) o->SetActive(active);
}

// Hides the battle screens and every pause panel, when the scene has a pause controller.
void HideScreens(GameController& hub) {
    if (PauseController* pause = hub._PauseController.Get()) pause->DisableAllCanvases();
}

// The scene's music manager, when it has one.
MusicManager* Music(const vx::Scene& scene) { return scene.FindObjectOfType<MusicManager>(); }
}  // namespace

// Scheduled by name, so CheckWinAndLoss has to stay in the class's VX_OPERATIONS list.
void WinLossChecker::Start() { InvokeRepeating("CheckWinAndLoss", kCheckPeriod, kCheckPeriod); }

// Either the scene itself or the mode manager's _Sandbox flag is enough. Without a hub the answer
// is false, so the campaign path applies.
bool WinLossChecker::IsSandbox() const {
    GameController* hub = Hub();
    if (hub == nullptr) return false;
    if (hub->IsSandboxScene()) return true;
    const ModeManager* modes = hub->_ModeManager.Get();
    return modes != nullptr && modes->_Sandbox;
}

// The hub's flag alone is not enough, because Defeat leaves it clear; the checker's own flag
// covers that case. No hub or no checker reads as a battle still open.
bool WinLossChecker::HasBattleEnded() {
    GameController* hub = Hub();
    if (hub == nullptr) return false;
    if (hub->_GameEnded) return true;
    const WinLossChecker* checker = hub->GetGameObject().GetComponent<WinLossChecker>();
    if (checker == nullptr) checker = hub->GetScene().FindObjectOfType<WinLossChecker>(true);
    return checker != nullptr && checker->_GameEnded;
}

// The pointer leads into the checker's own member, so it is valid only as long as that checker
// exists.
BattleStatistics* WinLossChecker::CurrentStatistics() {
    GameController* hub = Hub();
    if (hub == nullptr) return nullptr;
    WinLossChecker* checker = hub->GetGameObject().GetComponent<WinLossChecker>();
    if (checker == nullptr) checker = hub->GetScene().FindObjectOfType<WinLossChecker>(true);
    return checker != nullptr ? &checker->_Statistics : nullptr;
}

// A missing hub or faction counts as 0 here, whereas CheckWinAndLoss needs an existing faction
// with an empty registry before it ends the battle.
void WinLossChecker::CountSides(int64_t& ally, int64_t& enemy) const {
    const GameController* hub = Hub();
    const FactionController* a = hub != nullptr ? hub->_Ally.Get() : nullptr;
    const FactionController* e = hub != nullptr ? hub->_Enemy.Get() : nullptr;
    ally = a != nullptr ? static_cast<int64_t>(a->_FactionSoldiers.size()) : 0;
    enemy = e != nullptr ? static_cast<int64_t>(e->_FactionSoldiers.size()) : 0;
}

void WinLossChecker::BeginStatistics() {
    int64_t ally = 0, enemy = 0;
    CountSides(ally, enemy);
    _Statistics.Begin(GetScene().GetTime().time, ally, enemy);
}

void WinLossChecker::CheckWinAndLoss() {
    GameController* hub = Hub();
    if (hub == nullptr) return;
    // Deployment is not finished yet: an empty side means nothing.
    if (const ModeManager* modes = hub->_ModeManager.Get())
        if (modes->_GameMode == GameMode::Building || modes->_GameMode == GameMode::Sandbox) return;

    // The strength over time. A battle that began without the start button (armies drawn up
    // in the scene) began with the scene, with the fallen so far still standing.
    int64_t allyNow = 0, enemyNow = 0;
    CountSides(allyNow, enemyNow);
    // With 40 allies alive and 3 already fallen, the battle is recorded as having begun with 43.
    if (!_Statistics.HasBegun())
        _Statistics.Begin(0.0, allyNow + _Statistics.FallenTotal(true), enemyNow + _Statistics.FallenTotal(false));
    // Sampled before the end tests, so the check that ends the battle is sampled as well.
    _Statistics.Sample(GetScene().GetTime().time, allyNow, enemyNow);

    const FactionController* enemy = hub->_Enemy.Get();
    const FactionController* ally = hub->_Ally.Get();
    // Victory is tested first, so both sides empty at once is a victory.
    if (enemy != nullptr && enemy->_FactionSoldiers.empty() && !_GameEnded && !hub->_GameEnded) Victory();
    // Victory sets _GameEnded, so when both sides are empty this test fails in the same pass and
    // Defeat does not run too.
    if (ally != nullptr && ally->_FactionSoldiers.empty() && !_GameEnded) Defeat();
}

// Needs a live hub. Gold and difficulty change in the sandbox too; the unlocked level and the
// count of won games change in the campaign alone.
void WinLossChecker::Victory() {
    GameController& hub = *Hub();
    ModeManager* modes = hub._ModeManager.Get();
    const bool sandbox = IsSandbox();

    // The player can no longer move or fight in first person (a cannon keeps its controls).
    if (modes != nullptr) {
        if (Soldier_FPS* character = modes->_PlayingFpsCharacter.Get()) {
            modes->ControlAllReset();
            // A character without a rank counts as no cannon and loses its controls.
            const bool cannon = character->_Rank != nullptr && character->_Rank->_Rank == GlobalEnums::Rank::Cannon;
            if (!cannon)
                if (FpsController* controls = character->GetComponent<FpsController>()) {
                    // The audio object is reached through the controls, so it is destroyed before
                    // them.
                    if (vx::GameObject* loop = controls->_ActualAudioSource.Get()) GetScene().Destroy(loop);
                    GetScene().Destroy(controls);
                }
        }
    }

    // While this is clear, CameraControls::Update returns before flight, home view, pinch and pan.
    hub._CameraControll = false;
    HideScreens(hub);

    SavedValues::_Gold += kVictoryGold;
    // Capped at the top: 0.95 + 0.15 would be 1.1 and becomes 1.0.
    SavedValues::_DifficultyMultiplier = std::min(SavedValues::_DifficultyMultiplier + kMultiplierRaise, kMultiplierMax);

    SetActive(_VictoryVisual, true);
    if (!sandbox) IncreaseSavedLevel();
    if (FactionController* ally = hub._Ally.Get())
        if (BattleCommands* orders = ally->GetBattleCommands()) orders->SetCommandVictory();

    Invoke(sandbox ? "BackToSandbox" : "GotoLevelAskMenu", kMenuDelay);
    // HasBattleEnded accepts either flag; the next one also keeps CheckWinAndLoss from ending the
    // battle twice.
    hub._GameEnded = true;
    _GameEnded = true;
    if (MusicManager* music = Music(GetScene())) music->InstantiateVictorySound();

    // With _GameRated at 1 the ad needs at least 6 wins already counted, so it can first come with
    // a seventh campaign win; with 0 it needs 8. Other values of _GameRated get no ad.
    const int32_t won = SavedValues::_GamesWon;  // before this victory is counted
    if ((won > 5 && SavedValues::_GameRated == 1) || (won > 7 && SavedValues::_GameRated == 0))
        Invoke("ShowAd", kAdDelay);
    if (!sandbox) SavedValues::_GamesWon += 1;
    // Comes after gold, multiplier and win count have changed, so this save covers them all.
    SaveGame::Save();
    int64_t allyNow = 0, enemyNow = 0;
    CountSides(allyNow, enemyNow);
    // The statistics are closed before the replay is saved; Defeat keeps the same order.
    _Statistics.End(GetScene().GetTime().time, allyNow, enemyNow);
    SaveBattleReplay(GetScene(), true);
}

// Counterpart of Victory without gold or level change; here the enemy's commands receive the
// victory order. It needs a live hub as well.
void WinLossChecker::Defeat() {
    GameController& hub = *Hub();
    // The hub's _GameEnded stays clear after a defeat.
    _GameEnded = true;
    HideScreens(hub);
    hub._CameraControll = false;
    SetActive(_DefeatVisual, true);
    // A defeat takes off twice what a victory adds, down to the floor: 0.5 - 0.3 would be 0.2 and
    // becomes 0.3.
    SavedValues::_DifficultyMultiplier = std::max(SavedValues::_DifficultyMultiplier - kMultiplierLower, kMultiplierMin);
    if (MusicManager* music = Music(GetScene())) music->InstantiateDefeatSound();
    if (FactionController* enemy = hub._Enemy.Get())
        if (BattleCommands* orders = enemy->GetBattleCommands()) orders->SetCommandVictory();
    Invoke(IsSandbox() ? "BackToSandbox" : "GoToRestartLevelAskMenu", kMenuDelay);
    SaveGame::Save();
    int64_t allyNow = 0, enemyNow = 0;
    CountSides(allyNow, enemyNow);
    _Statistics.End(GetScene().GetTime().time, allyNow, enemyNow);
    SaveBattleReplay(GetScene(), false);
}

void WinLossChecker::IncreaseSavedLevel() {
    SavedValues::_IsTutorialEnded = 1;
    // Replaying an older level unlocks nothing.
    int32_t& unlocked = SavedValues::LevelUnlocked();
    // The reference leads to the stored value, so the increment changes it directly. Winning level
    // 4 with 4 unlocked gives 5; replaying level 2 leaves 4 and just moves the played index to 3.
    if (unlocked == SavedValues::_ActualLevelPlayingIndex) unlocked += 1;
    SaveGame::Save();
    SavedValues::_ActualLevelPlayingIndex += 1;  // not persisted
}

void WinLossChecker::ShowAd() {
    if (GameController* hub = Hub())
        if (AdManager* ads = hub->_AdManager.Get()) ads->DisplayInterstitialAd();
}

void WinLossChecker::GotoLevelAskMenu() {
    // Time scale 0 also stops touch panning, since CameraControls::Update returns early at that
    // value.
    vx::Time::SetTimeScale(0.0f);
    SetActive(_VictoryVisual, false);
    SetActive(_LevelAskMenu, true);
    ShowBattleReport();
}

void WinLossChecker::GoToRestartLevelAskMenu() {
    vx::Time::SetTimeScale(0.0f);
    SetActive(_DefeatVisual, false);
    SetActive(_RestartLevelAskMenu, true);
    ShowBattleReport();
}

void WinLossChecker::ShowBattleReport() {
    vx::GameObject* panel = _BattleReportPanel.Get();
    // A scene without a panel still gets its question menu.
    if (panel == nullptr) return;
    panel->SetActive(true);
    if (BattleReportPanel* report = panel->GetComponent<BattleReportPanel>())
        report->Show(_Statistics, GetScene().GetTime().time);
}

void WinLossChecker::BackToSandbox() {
    if (GameController* hub = Hub())
        if (ModeManager* modes = hub->_ModeManager.Get()) modes->BackToSandboxMode();
}
