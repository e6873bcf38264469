#pragma once
// Small access points from the battle behaviours to their neighbours in the scene: the hub and
// its mode, one-shot sounds, and the services of other screens (strategy camera, scene fades,
// tutorial, deployment, sandbox, pointer input). Every function tolerates a missing neighbour:
// missing objects are skipped, as everywhere in the game.

#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "game/core/GlobalEnums.h"

class GameController;
class Soldier;

namespace vx {
class GameObject;
}

namespace battle {

// The hub of the running scene, or nullptr.
GameController* Hub();
// The mode of the scene's mode manager; `Strategy` when the scene has none (a bare battle).
GlobalEnums::GameMode CurrentMode();
// True when the scene has a sandbox controller.
bool IsSandboxScene();
// True while the game is paused (time scale 0).
bool IsPaused();

// Creates a copy of a sound object (or any effect template) at a place; nothing when unset.
void Spawn(const vx::Template& tmpl, vx::Vec3 position, vx::Quat rotation);

// --- strategy camera ---
// The camera's `_Control` flag; true when the scene has no strategy camera.
bool CameraControl();
void SetCameraControl(bool control);
// The camera is flying to or following a soldier.
bool CameraHasTarget();
// Lets the camera fly to a soldier and follow it.
void CameraFollowSoldier(Soldier& soldier);
// Casts a ray from the strategy camera through the pointer; false without camera or hit.
bool PointerRay(float maxDistance, vx::GameObject*& hitObject, vx::Vec3& hitPoint);
// True in the frame the primary pointer button (or the first touch) was released.
bool PointerReleasedThisFrame();

// --- other screens ---
// Starts the fade to black and back of the scene flow (clears its `_CycleFinished`).
void StartFadeCycle();
// Reports a tutorial step when the scene has a tutorial.
void ReportTutorialStep(int step);

}  // namespace battle
