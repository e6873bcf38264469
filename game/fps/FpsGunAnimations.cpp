/*
 * Passes each event of the hands' clips on to whatever carries it out: the character's
 * FpsController, the bow, the sound table behind the GameController, or the two arrow models.
 * Nothing is stored here between events except which arrow model is visible. ShootArrow and
 * DeactivateArrows choose a place and a direction, then both go through Loose, which makes the
 * projectile and marks its shooter. References are looked up when an event fires, and an empty one
 * drops only its own part of the work.
 */
#include "game/fps/FpsGunAnimations.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "game/battle/Firearm.h"
#include "game/battle/Projectile.h"
#include "game/battle/Soldier_FPS.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/fps/FpsController.h"
#include "game/fps/WeaponKickBack.h"

namespace {

AudioManager* SoundTable() {
    GameController* hub = GameController::_I.Get();
    return hub ? hub->_AudioManager.Get() : nullptr;
}

void Show(const vx::ObjectRef& object, bool shown) {
    if (vx::GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

// The controller is not wired here but looked up beside the Soldier_FPS at every event, so an
// event that fires after the controller has been removed does nothing.
void FpsGunAnimations::TakeFPSdamageAnimKey() {
    Soldier_FPS* character = _SoldierFps.Get();
    if (FpsController* controller = character ? character->GetComponent<FpsController>() : nullptr)
        controller->TakeDamageAnimKey();
}

void FpsGunAnimations::StopHitAnimation() {
    if (vx::Animator* hands = _HandsAnimator.Get()) hands->SetBool("hit", false);
}

void FpsGunAnimations::StopStartUpAnimation() {
    vx::Animator* hands = _HandsAnimator.Get();
    // HasController is asked first, so HasParameter is only put to hands that have a state
    // machine.
    if (hands && hands->HasController() && hands->HasParameter("startUp")) hands->SetBool("startUp", false);
}

void FpsGunAnimations::LoadFireArm() {
    if (Firearm* bow = _FireArm.Get()) bow->LoadingBow();
}

void FpsGunAnimations::FireFirearm() {
    if (Firearm* bow = _FireArm.Get()) bow->FireBow();
    // Outside the bow's test, so the swish is heard even when no bow is wired.
    WhooshSoundFps();
}

void FpsGunAnimations::WhooshSoundFps() {
    if (const AudioManager* sounds = SoundTable()) AudioManager::PlayAt(sounds->_Whoosh, GetTransform().GetPosition());
}

void FpsGunAnimations::DrawArrowSound() {
    if (const AudioManager* sounds = SoundTable())
        AudioManager::PlayAt(sounds->_DrawArrow, GetTransform().GetPosition(), GetTransform().GetRotation());
}

void FpsGunAnimations::ReleaseArrowSound() {
    if (const AudioManager* sounds = SoundTable())
        AudioManager::PlayAt(sounds->_ArrowRelease, GetTransform().GetPosition(), GetTransform().GetRotation());
}

void FpsGunAnimations::ActivateArrowInHand() {
    Show(_ArrowInHand, true);
    Show(_ArrowInBow, false);
}

void FpsGunAnimations::ActivateArrowInBow() {
    Show(_ArrowInBow, true);
    Show(_ArrowInHand, false);
}

// Returns nullptr without a character, or when the instantiated object is missing or has no
// Projectile.
Projectile* FpsGunAnimations::Loose(vx::Vec3 position, vx::Quat rotation) {
    Soldier_FPS* character = _SoldierFps.Get();
    if (!character) return nullptr;
    vx::GameObject* o = vx::Instantiate(GetScene(), character->_Projectile, position, rotation);
    Projectile* arrow = o ? o->GetComponent<Projectile>() : nullptr;
    // The arrow keeps its template's damage and side, and has no target: it flies where it
    // points. It remembers who shot it, so the character can count what it fells.
    if (arrow) arrow->_Shooter = character;
    return arrow;
}

void FpsGunAnimations::ShootArrow() {
    const vx::GameObject* hand = _ArrowInHand.Get();
    const vx::GameObject* direction = _ShootingDirection.Get();
    // Place and direction come from different objects: the arrow starts at the hand but points
    // along the sight. Without a hand arrow it starts at this object, and without a direction it
    // takes the rotation of its start.
    const vx::Transform& from = hand ? hand->GetTransform() : GetTransform();
    const vx::Transform& aim = direction ? direction->GetTransform() : from;
    Loose(from.GetPosition(), aim.GetRotation());
}

void FpsGunAnimations::DeactivateArrows() {
    Show(_ArrowInHand, false);
    Show(_ArrowInBow, false);
    // Hiding leaves the reference in place, so the hidden arrow's transform still gives the start
    // and the direction.
    const vx::GameObject* nocked = _ArrowInBow.Get();
    const vx::Transform& from = nocked ? nocked->GetTransform() : GetTransform();
    Loose(from.GetPosition(), from.GetRotation());
}

void FpsGunAnimations::KickMelee() {
    Soldier_FPS* character = _SoldierFps.Get();
    const FpsController* controller = character ? character->GetComponent<FpsController>() : nullptr;
    if (WeaponKickBack* holder = controller ? controller->_GunMover.Get() : nullptr) holder->Kick(true);
}

void FpsGunAnimations::KickShot() {
    Soldier_FPS* character = _SoldierFps.Get();
    const FpsController* controller = character ? character->GetComponent<FpsController>() : nullptr;
    if (WeaponKickBack* holder = controller ? controller->_GunMover.Get() : nullptr) holder->Kick(false);
}
