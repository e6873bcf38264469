#pragma once
// Calls from the game core into the scene's other screens (sandbox, deployment grid,
// tutorial, strategy camera, scene flow, pause menus, advertising, music, first-person
// controller). Each call is skipped when the scene has no such screen: missing objects are
// tested for and skipped, as everywhere in the game.

#include "engine/core/Handle.h"

#include <string>

class GameController;
class BuildArray;
class Soldier_FPS;

namespace hub {

// Sandbox auto-save at battle start: SaveSandboxLevel(current save name, auto-save).
void AutoSaveSandbox(GameController& hub);
// The sandbox edit tool back to None.
void ClearSandboxEditMode(GameController& hub);
// Removes the deployment grid's slots.
void DeleteBuildArray(const vx::Ref<BuildArray>& grid);
// Reports a tutorial step when the scene has a tutorial.
void ReportTutorialStep(GameController& hub, int step);
// Sets the strategy camera's _Control flag.
void SetCameraControl(GameController& hub, bool control);
// Fades out and loads a scene through the scene flow controller; without one, loads it at
// the end of the frame.
void SceneLoad(GameController& hub, const std::string& sceneName);
// Hides every pause menu.
void HidePauseMenus(GameController& hub);
// Shows an interstitial advertisement.
void ShowInterstitialAd(GameController& hub);
// Victory or defeat music of the scene's music manager.
void PlayVictoryMusic();
void PlayDefeatMusic();
// Takes the controls away from the first-person character: destroys its current looping
// sound and removes its first-person controller.
void DisableFirstPersonControls(Soldier_FPS& character);
// Flashes the first-person display's wound overlay (the character was hit); nothing in a
// scene without a first-person display.
void ShowFirstPersonHitVisual();
// Returns an on-screen touch control (joystick, touchpad) to rest with zero output.
void ResetTouchControl(const vx::ObjectRef& control);

}  // namespace hub
