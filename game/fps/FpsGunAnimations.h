#pragma once
// FpsGunAnimations: the animation events of the first-person hands. Each weapon's hands play
// their own clips (sway, walk, strike, draw, release, reload), and the clips call these at
// their authored frames, so the clip decides when a blow lands or an arrow leaves and these
// decide what it does: the melee hit of the controller, the bow's own animation, the arrow in
// the hand and on the string, the shot, the sounds and the holder's kick.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

namespace vx {
class Animator;
}
class Firearm;
class Projectile;
class Soldier_FPS;

class FpsGunAnimations : public vx::Behaviour {
    VX_OPERATIONS(FpsGunAnimations, vx::Behaviour, VX_OP(TakeFPSdamageAnimKey), VX_OP(StopHitAnimation),
                  VX_OP(StopStartUpAnimation), VX_OP(LoadFireArm), VX_OP(FireFirearm), VX_OP(WhooshSoundFps),
                  VX_OP(DrawArrowSound), VX_OP(ReleaseArrowSound), VX_OP(ActivateArrowInHand),
                  VX_OP(ActivateArrowInBow), VX_OP(ShootArrow), VX_OP(DeactivateArrows), VX_OP(KickMelee),
                  VX_OP(KickShot))
public:
    vx::Ref<vx::Animator> _HandsAnimator;  // these hands' state machine ("hit", "startUp")
    vx::Ref<Firearm> _FireArm;             // the bow's own animation ("Fire", "Load"); may be empty
    vx::ObjectRef _ArrowInHand;            // the arrow drawn from the quiver, in the hand
    vx::ObjectRef _ArrowInBow;             // the arrow on the string
    vx::Ref<Soldier_FPS> _SoldierFps;      // the character: its arrow template and controller
    vx::ObjectRef _ShootingDirection;      // which way a shot leaves (along the sight)

    // ---- events -----------------------------------------------------------------------------
    // The controller's melee hit.
    void TakeFPSdamageAnimKey();
    void StopHitAnimation();
    // Ends the draw animation of a weapon change (when the hands have "startUp").
    void StopStartUpAnimation();
    // Bow: "Fire" off, "Load" on (the string is drawn).
    void LoadFireArm();
    // Bow: "Fire" on, "Load" off, and the swish of the shot.
    void FireFirearm();
    void WhooshSoundFps();
    void DrawArrowSound();
    void ReleaseArrowSound();
    void ActivateArrowInHand();
    void ActivateArrowInBow();
    // An arrow of the character's arrow template from the arrow in the hand, turned like the
    // shooting direction.
    void ShootArrow();
    // Hides both arrows and looses the one on the string: an arrow of the template where the
    // arrow in the bow was, turned like it.
    void DeactivateArrows();
    // The weapon holder's jolt up and back: after a blow, after a shot.
    void KickMelee();
    void KickShot();

    // The arrow a shot makes at a place: the character's template, counted as the
    // character's shot; nullptr without a template.
    Projectile* Loose(vx::Vec3 position, vx::Quat rotation);
};
