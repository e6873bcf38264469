// What a scene can reach by name: the buttons of the deployment and battle screens are bound
// to a few public operations, and scheduled steps are called by name. Everything else is
// called from code only, so a button wired to it by mistake finds nothing.
#include "game/audio/RandomPantsTexture.h"
#include "game/battle/BattleCommands.h"
#include "game/battle/ModeManager.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/GameController.h"
#include "game/battle/Soldier_FPS.h"
#include "game/deployment/BuildEnemyFormation.h"
#include "game/frontend/CanvasGroupManager.h"
#include "game/frontend/InfoController.h"
#include "game/frontend/LocalizationMenu.h"
#include "game/frontend/TutorialController.h"
#include "game/frontend/LockedButtonCheck.h"
#include "game/frontend/MenuChapterController.h"
#include "game/frontend/MenuController.h"
#include "game/frontend/OptionsMenu.h"
#include "game/frontend/PauseController.h"
#include "game/frontend/SceneSwitches.h"
#include "game/terrain/TerrainOptimizations.h"
#include "game/frontend/BarracksEquipManager.h"
#include "game/frontend/AdManager.h"
#include "game/frontend/BarracksMenuController.h"
#include "game/frontend/BuyingPopupController.h"
#include "game/frontend/Cutscener.h"
#include "game/frontend/RateGameController.h"
#include "game/sandbox/Item.h"
#include "game/sandbox/SandboxController.h"
#include "game/sandbox/SandboxWeatherManager.h"
#include "game/sandbox/SaveButtonPress.h"
#include "game/fps/EndReloadingKeyAnimation.h"
#include "game/fps/FpsAimingButton.h"
#include "game/fps/FpsController.h"
#include "game/fps/FpsGunAnimations.h"
#include "game/fps/WeaponKickBack.h"

#include <gtest/gtest.h>

namespace {

// One expectation about one name in one class's table. Rows are filled by position, and owner and
// name are both plain strings, so swapping them still compiles; keep the order owner, table, name,
// reachable. A row only borrows its pointers: the strings are literals, and the tables must
// outlive the loop that reads them.
struct Reach {
    // Serves the failure message alone and plays no part in the lookup. Nothing ties it to table,
    // so a row copied from another class needs both changed together, or a failure will be
    // reported under the wrong class.
    const char* owner;
    // The table that is searched. The same name may be expected in one table and not in another:
    // ShowAd is true for checker and false for sandbox.
    const vx::OperationTable* table;
    // Handed to Find as it stands, so it must follow the operation's exact spelling. After a
    // rename a true row fails and draws attention to itself, but a false row still passes, because
    // an unknown name is not found either. Update the false rows by hand when a method is renamed.
    const char* name;
    // The expected outcome of Find: true for a non-null result, false for null. A row that leaves
    // this last value out gets false by aggregate initialization, so write it even when false is
    // meant.
    bool reachable;
};

// Works on the classes' static tables alone; the test itself makes no scene or controller. True
// rows catch an operation dropped from its table, false rows catch one that was put there although
// it belongs to code. The tables are asked for the listed names and are not walked, so a newly
// bound operation is covered once it has a row here.
TEST(BindingsTest, OnlyBoundAndScheduledOperationsAreReachableByName) {
    // StaticOperations() is called on the class, and taking the address of its result works
    // because it yields an lvalue. The pointer lets many rows share one table without copying it.
    // The same pattern holds for the pointers below.
    const vx::OperationTable* modes = &ModeManager::StaticOperations();
    // Lookups must tell a full name from its beginning: SetCommandOffensiveUserEvent is expected
    // and SetCommandOffensive is not. A search by prefix would break the second row. The defensive
    // pair works the same way.
    const vx::OperationTable* orders = &BattleCommands::StaticOperations();
    // A table separate from orders. SetCommandHoldPosition is expected in both, and each row
    // proves it for its own class only, so neither row can stand in for the other. The class name
    // is spelled here as the code declares it.
    const vx::OperationTable* enemyOrders = &EnemyBattleCommads::StaticOperations();
    const vx::OperationTable* checker = &WinLossChecker::StaticOperations();
    const vx::OperationTable* builder = &BuildEnemyFormation::StaticOperations();
    const vx::OperationTable* hub = &GameController::StaticOperations();
    // No header in the include list bears this class's name; its declaration arrives through one
    // of the others. Keep that in mind when trimming includes. The same goes for DestroyObject
    // below.
    const vx::OperationTable* level = &LevelCommand::StaticOperations();
    const vx::OperationTable* pause = &PauseController::StaticOperations();
    const vx::OperationTable* options = &OptionsMenu::StaticOperations();
    const vx::OperationTable* grass = &TerrainOptimizations::StaticOperations();
    const vx::OperationTable* clothes = &RandomPantsTexture::StaticOperations();
    // OpenSubmenu and GoToOptionsMenu are also names in other tables, sandbox and pause
    // respectively. Removing one from this class fails this class's row alone.
    const vx::OperationTable* menu = &MenuController::StaticOperations();
    const vx::OperationTable* chapters = &MenuChapterController::StaticOperations();
    const vx::OperationTable* languages = &LocalizationMenu::StaticOperations();
    const vx::OperationTable* unitLock = &LockedButtonCheck::StaticOperations();
    const vx::OperationTable* timed = &DestroyObject::StaticOperations();
    // The boundary here runs between the steps of a dialog and the work on files:
    // SaveNewLevelPress, OverwriteAccept and DeleteAccept are expected, while SaveSandboxLevel,
    // LoadSandboxLevel and DeleteSandboxLevel are not. Binding one of the latter would let a scene
    // call it directly by name, and its row would fail.
    const vx::OperationTable* sandbox = &SandboxController::StaticOperations();
    const vx::OperationTable* entry = &SaveButtonPress::StaticOperations();
    const vx::OperationTable* weather = &SandboxWeatherManager::StaticOperations();
    // Both rows for this table expect null, so they would hold for an empty table too. They are
    // there to fail as soon as either operation is bound.
    const vx::OperationTable* item = &Item::StaticOperations();
    // Similar actions fall on different sides of the boundary. ChangeWeapon must be absent from
    // this table, while PressChangeWeaponButton must be present in fpsButtons; likewise SetAiming
    // is expected here and AimingButtonPressed is not.
    const vx::OperationTable* fps = &FpsController::StaticOperations();
    const vx::OperationTable* fpsButtons = &FpsAimingButton::StaticOperations();
    const vx::OperationTable* hands = &FpsGunAnimations::StaticOperations();
    const vx::OperationTable* kick = &WeaponKickBack::StaticOperations();
    const vx::OperationTable* character = &Soldier_FPS::StaticOperations();
    const vx::OperationTable* reload = &EndReloadingKeyAnimation::StaticOperations();
    // The array takes its size from its rows, so adding one needs no other change. The order of
    // rows affects only the order in which failures are reported.
    const Reach cases[] = {
        // The start-battle button, the way out of first person, the sandbox reload.
        {"ModeManager", modes, "StartBattle", true},
        {"ModeManager", modes, "EscapeFpsMode", true},
        {"ModeManager", modes, "BackToSandboxMode", true},
        {"ModeManager", modes, "ChangeToFps", false},
        {"ModeManager", modes, "ChangeToRts", false},
        {"ModeManager", modes, "LeaveFpsMode", false},
        {"ModeManager", modes, "ControlAllReset", false},
        // The command buttons and the two reactions the scene may wire.
        {"BattleCommands", orders, "SetCommandOffensiveUserEvent", true},
        {"BattleCommands", orders, "SetCommandDefensiveUserEvent", true},
        {"BattleCommands", orders, "SetCommandHoldPosition", true},
        {"BattleCommands", orders, "ReactionToOffensive", true},
        {"BattleCommands", orders, "ReactionToDefensive", true},
        {"BattleCommands", orders, "SetCommandOffensive", false},
        {"BattleCommands", orders, "SetCommandDefensive", false},
        {"BattleCommands", orders, "SetCommandInFight", false},
        {"BattleCommands", orders, "SetCommandVictory", false},
        {"BattleCommands", orders, "UpdateCommands", false},
        {"BattleCommands", orders, "SetEnemyOffense", false},
        {"EnemyBattleCommads", enemyOrders, "SetCommandHoldPosition", true},
        // The battle-end checker's scheduled steps.
        {"WinLossChecker", checker, "CheckWinAndLoss", true},
        {"WinLossChecker", checker, "ShowAd", true},
        {"WinLossChecker", checker, "GotoLevelAskMenu", true},
        {"WinLossChecker", checker, "GoToRestartLevelAskMenu", true},
        {"WinLossChecker", checker, "BackToSandbox", true},
        {"WinLossChecker", checker, "IncreaseSavedLevel", false},
        {"BuildEnemyFormation", builder, "LateAwake", true},
        {"BuildEnemyFormation", builder, "BuildFormation", false},
        {"GameController", hub, "PlayRewardedAd", true},
        {"GameController", hub, "SetNotification", false},
        {"LevelCommand", level, "ApplyLevelCommand", true},
        // The pause buttons; what the pause does for the battle's end is called from code.
        {"PauseController", pause, "PauseGame", true},
        {"PauseController", pause, "ContinueGame", true},
        {"PauseController", pause, "GoToMainPauseMenu", true},
        {"PauseController", pause, "GoToQuitAskMenu", true},
        {"PauseController", pause, "GoToRestartAskMenu", true},
        {"PauseController", pause, "GoToOptionsMenu", true},
        {"PauseController", pause, "DisableAllCanvases", false},
        {"PauseController", pause, "SetLastActiveCanvas", false},
        // The option buttons and the slider, and the panel's delayed refreshes.
        {"OptionsMenu", options, "ChangeDifficulty", true},
        {"OptionsMenu", options, "ChangeGraphics", true},
        {"OptionsMenu", options, "ChangeVolume", true},
        {"OptionsMenu", options, "ChangeSensitivity", true},
        {"OptionsMenu", options, "SetDifficulty", true},
        {"OptionsMenu", options, "SetQuality", true},
        {"OptionsMenu", options, "SoundOn", true},
        {"OptionsMenu", options, "SoundOff", true},
        {"OptionsMenu", options, "Refresh", true},
        {"OptionsMenu", options, "UpdateGraphicsText", false},
        {"TerrainOptimizations", grass, "UpdateTerrainOptimizations", true},
        {"TerrainOptimizations", grass, "SetTerrain", false},
        {"RandomPantsTexture", clothes, "SetRandomPantsTexture", true},
        // The menu's buttons; the flag and Escape's way back are the menu's own business.
        {"MenuController", menu, "OpenSubmenu", true},
        {"MenuController", menu, "GoToLevelMenu", true},
        {"MenuController", menu, "GoToMainMenu", true},
        {"MenuController", menu, "GoToOptionsMenu", true},
        {"MenuController", menu, "GoToQuitMenu", true},
        {"MenuController", menu, "GotoArmyChoiseArmyMenu", true},
        {"MenuController", menu, "CloseAllTabs", true},
        {"MenuController", menu, "ExitGame", true},
        {"MenuController", menu, "PlayAsUk", true},
        {"MenuController", menu, "PlayAsUs", true},
        {"MenuController", menu, "ChooseArmyForSandbox", true},
        {"MenuController", menu, "UpdateFlag", false},
        {"MenuController", menu, "Back", false},
        {"MenuChapterController", chapters, "ChangeChapter", true},
        {"MenuChapterController", chapters, "UpdateChapter", false},
        {"LocalizationMenu", languages, "SetLocalizationLanguage", true},
        {"LockedButtonCheck", unitLock, "CheckLocked", true},
        {"DestroyObject", timed, "DestroyNow", true},
        // The sandbox screen's buttons and the controller's scheduled steps; its files and
        // the drag are reached from code only.
        {"SandboxController", sandbox, "OpenSubmenu", true},
        {"SandboxController", sandbox, "CloseAllSubmenu", true},
        {"SandboxController", sandbox, "OpenAllyFaction", true},
        {"SandboxController", sandbox, "OpenEnemyFaction", true},
        {"SandboxController", sandbox, "DeleteSandboxItem", true},
        {"SandboxController", sandbox, "EditMode", true},
        {"SandboxController", sandbox, "SetEditMode", true},
        {"SandboxController", sandbox, "OpenSaveListCanvas", true},
        {"SandboxController", sandbox, "ExitListCanvas", true},
        {"SandboxController", sandbox, "OpenNewSaveMenu", true},
        {"SandboxController", sandbox, "SaveNewLevelPress", true},
        {"SandboxController", sandbox, "SaveNewLevelBack", true},
        {"SandboxController", sandbox, "OverwriteAccept", true},
        {"SandboxController", sandbox, "OverwriteNotAccept", true},
        {"SandboxController", sandbox, "DeleteAccept", true},
        {"SandboxController", sandbox, "DeleteNotAccept", true},
        {"SandboxController", sandbox, "Undo", true},
        {"SandboxController", sandbox, "ChangeBrushRows", true},
        {"SandboxController", sandbox, "ChangeBrushColumns", true},
        {"SandboxController", sandbox, "LateStart", true},
        {"SandboxController", sandbox, "LoadInterstitialAd", true},
        {"SandboxController", sandbox, "SaveSandboxLevel", false},
        {"SandboxController", sandbox, "LoadSandboxLevel", false},
        {"SandboxController", sandbox, "DeleteSandboxLevel", false},
        {"SandboxController", sandbox, "PressCreateSandboxItem", false},
        {"SandboxController", sandbox, "ReleaseSandboxItem", false},
        {"SandboxController", sandbox, "ShowAd", false},
        {"SaveButtonPress", entry, "PressSaveLoadButton", true},
        {"SaveButtonPress", entry, "PressNewSave", true},
        {"SaveButtonPress", entry, "PressDeleteLevel", true},
        {"SandboxWeatherManager", weather, "ChangeDayTime", true},
        {"SandboxWeatherManager", weather, "ChangeFogLevel", true},
        {"SandboxWeatherManager", weather, "ChangeRainLevel", true},
        {"Item", item, "Pressed", false},  // the selector's, not a button's
        {"Item", item, "SaveItem", false},
        // First person: the controller's scheduled steps and the operations the screen may bind;
        // what the input drives is called from code only.
        {"FpsController", fps, "LateStart", true},
        {"FpsController", fps, "ResetAttack", true},
        {"FpsController", fps, "Jumping", true},
        {"FpsController", fps, "SetAiming", true},
        {"FpsController", fps, "ResetAnimation", true},
        {"FpsController", fps, "BallStrike", true},
        {"FpsController", fps, "PlayerFiring", false},
        {"FpsController", fps, "TakeDamageAnimKey", false},
        {"FpsController", fps, "AimingButtonPressed", false},
        {"FpsController", fps, "ChangeWeapon", false},
        {"FpsAimingButton", fpsButtons, "PressAimingButton", true},
        {"FpsAimingButton", fpsButtons, "PressChangeWeaponButton", true},
        {"FpsAimingButton", fpsButtons, "PressJumpButton", true},
        {"WeaponKickBack", kick, "Kick", true},
        {"Soldier_FPS", character, "MoveFpsGroup", true},
        {"EndReloadingKeyAnimation", reload, "ReloadingEndedAnimKey", true},
        // The hands' animation events.
        {"FpsGunAnimations", hands, "TakeFPSdamageAnimKey", true},
        {"FpsGunAnimations", hands, "StopHitAnimation", true},
        {"FpsGunAnimations", hands, "StopStartUpAnimation", true},
        {"FpsGunAnimations", hands, "LoadFireArm", true},
        {"FpsGunAnimations", hands, "FireFirearm", true},
        {"FpsGunAnimations", hands, "WhooshSoundFps", true},
        {"FpsGunAnimations", hands, "DrawArrowSound", true},
        {"FpsGunAnimations", hands, "ReleaseArrowSound", true},
        {"FpsGunAnimations", hands, "ActivateArrowInHand", true},
        {"FpsGunAnimations", hands, "ActivateArrowInBow", true},
        {"FpsGunAnimations", hands, "ShootArrow", true},
        {"FpsGunAnimations", hands, "DeactivateArrows", true},
        {"FpsGunAnimations", hands, "Loose", false},
    };
    // Comparing with nullptr first turns the lookup into a bool, so both sides of EXPECT_EQ have
    // the same type. For StartBattle a found entry gives true == true; for LeaveFpsMode a null
    // gives false == false. EXPECT, unlike ASSERT, lets the loop go on, so one run reports all the
    // mismatches. The streamed owner and name are needed because the macro prints the expression
    // c.name and not its text.
    for (const Reach& c : cases)
        EXPECT_EQ(c.table->Find(c.name) != nullptr, c.reachable) << c.owner << "::" << c.name;
}

// The information boxes' buttons, the fading panels' bindings and the tutorial's last step; the
// steps themselves are reported from code, and the pause closes the boxes from code.
TEST(BindingsTest, TheGuidanceReachesItsButtonsAndItsScheduledStepOnly) {
    const vx::OperationTable* info = &InfoController::StaticOperations();
    // InvokeCheckTutorialIndex12 contains the whole of CheckTutorialIndex, yet only the longer
    // name is expected. The two rows hold together only if the lookup compares complete names.
    const vx::OperationTable* tutorial = &TutorialController::StaticOperations();
    // Both rows for this table expect a hit, so they guard against a lost binding and say nothing
    // about extra ones.
    const vx::OperationTable* fade = &CanvasGroupManager::StaticOperations();
    const Reach cases[] = {
        {"InfoController", info, "LightBoxView", true},
        {"InfoController", info, "CloseLightBoxView", true},
        {"InfoController", info, "CloseBox", false},
        {"TutorialController", tutorial, "InvokeCheckTutorialIndex12", true},
        {"TutorialController", tutorial, "CheckTutorialIndex", false},
        {"TutorialController", tutorial, "UpdateTutorial", false},
        {"TutorialController", tutorial, "ResetHands", false},
        {"CanvasGroupManager", fade, "ShowText", true},
        {"CanvasGroupManager", fade, "DisappearText", true},
    };
    // A mismatch names its row, for instance InfoController::CloseBox if that operation were ever
    // bound, and the remaining rows are still checked.
    for (const Reach& c : cases)
        EXPECT_EQ(c.table->Find(c.name) != nullptr, c.reachable) << c.owner << "::" << c.name;
}

// For each of the three classes the rows pair bound operations with at least one that must stay
// out of the table. The false rows matter most when a method is added to a table for convenience:
// the scene could then call it, and the test fails.
TEST(BindingsTest, TheBarracksButtonsReachTheirOperationsAndNothingElse) {
    // LeaveEquipMenu is expected and ForceLeaveEquipMenu is not, although the second ends in the
    // first. Binding the forced variant needs a deliberate change of its row.
    const vx::OperationTable* barracks = &BarracksMenuController::StaticOperations();
    // InvokeExitEquipping is looked up by text, so renaming the method without its table entry, or
    // the entry without this row, shows up here at run time and not as a build error.
    const vx::OperationTable* equip = &BarracksEquipManager::StaticOperations();
    const vx::OperationTable* shop = &BuyingPopupController::StaticOperations();
    const Reach cases[] = {
        {"BarracksMenuController", barracks, "SelectUnit", true},
        {"BarracksMenuController", barracks, "UpgradeUnit", true},
        {"BarracksMenuController", barracks, "EquipUnit", true},
        {"BarracksMenuController", barracks, "LeaveEquipMenu", true},
        {"BarracksMenuController", barracks, "LeaveBarracksMenu", true},
        {"BarracksMenuController", barracks, "UpdateTexts", false},
        {"BarracksMenuController", barracks, "UpdatePhysicalUnit", false},
        {"BarracksMenuController", barracks, "ShowSpecificSoldier", false},
        {"BarracksMenuController", barracks, "ForceLeaveEquipMenu", false},
        {"BarracksMenuController", barracks, "DisableUpgradeButtonTexts", false},
        // The slot buttons, and the end of the card's flight by its scheduled name.
        {"BarracksEquipManager", equip, "EquipUnitToButton", true},
        {"BarracksEquipManager", equip, "InvokeExitEquipping", true},
        {"BarracksEquipManager", equip, "UpdateButtons", false},
        {"BuyingPopupController", shop, "OpenBuyPopup", true},
        {"BuyingPopupController", shop, "PressYesBuyPopup", true},
        {"BuyingPopupController", shop, "PressNoBuyPopup", true},
        {"BuyingPopupController", shop, "GetBuyingUnitIndex", false},
    };
    for (const Reach& c : cases)
        EXPECT_EQ(c.table->Find(c.name) != nullptr, c.reachable) << c.owner << "::" << c.name;
}

// The notice board's close control and the hub's requests (by name: the hub sits below the front
// end), the rating prompt's three answers and the cutscene's phase switch (for animations).
TEST(BindingsTest, TheNoticeBoardRatingAndCutsceneReachOnlyTheirOperations) {
    // The two specific loads, LoadInterstitialAd and LoadRewardedAd, are expected, while the plain
    // LoadAd is not. LoadInterstitialAd is also expected in the sandbox table of the first test,
    // which is a separate entry and is checked separately.
    const vx::OperationTable* ads = &AdManager::StaticOperations();
    // Continue is the one name here that must stay unbound; it sits beside the three answers as
    // the check that the table holds no shortcut past them.
    const vx::OperationTable* rate = &RateGameController::StaticOperations();
    const vx::OperationTable* cut = &Cutscener::StaticOperations();
    const Reach cases[] = {
        {"AdManager", ads, "CloseAd", true},
        {"AdManager", ads, "LoadInterstitialAd", true},
        {"AdManager", ads, "DisplayRewardedAd", true},
        {"AdManager", ads, "DisplayInterstitialAd", true},
        {"AdManager", ads, "LoadRewardedAd", true},
        {"AdManager", ads, "LoadAd", false},
        {"AdManager", ads, "OnShowComplete", false},
        {"RateGameController", rate, "RateNow", true},
        {"RateGameController", rate, "RateLater", true},
        {"RateGameController", rate, "RateNever", true},
        {"RateGameController", rate, "Continue", false},
        {"Cutscener", cut, "TriggerPhase", true},
    };
    // Each test keeps its own array and loop, so a failure here leaves the results of the other
    // tests untouched.
    for (const Reach& c : cases)
        EXPECT_EQ(c.table->Find(c.name) != nullptr, c.reachable) << c.owner << "::" << c.name;
}

}  // namespace
