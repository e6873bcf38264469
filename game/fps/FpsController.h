#pragma once
// FpsController: the player's hands on the first-person character. It turns input into walking
// with the capsule character mover, looking (look pad, captured mouse), jumping, attacks,
// aiming with the zoom and the officer's spyglass, and weapon changes; it keeps the footsteps
// and drum loops, and makes the melee hit of the hands' attack animation.
//
// Input: the touch controls kit ("Joystick" moves, "Touchpad" looks, "fireBtn" attacks while
// held) and, with a keyboard, the raw axes "Horizontal"/"Vertical" (WASD, arrows), Space to
// attack, L to change weapon; with a mouse, the captured mouse looks, the left button attacks,
// the right button aims, the wheel or the keys 1-4 choose a weapon, J jumps. Escape belongs to
// the mode manager.
//
// Lifecycle: made with the character by the mode manager and destroyed with it; the battle's
// end removes it from a character that is no siege engine. While it is enabled the mouse is
// captured; it is released when the controller goes.
//
// Units: degrees, world units, dt = the scaled frame time, fixed dt = the physics step.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "game/core/GlobalEnums.h"

#include <cstdint>
#include <vector>

namespace vx {
class Animator;
class Camera;
class CharacterController;
class Transform;
}  // namespace vx

class FpsCanvasScopeController;
class Soldier;
class WeaponKickBack;
class Weapons;

class FpsController : public vx::Behaviour {
    VX_OPERATIONS(FpsController, vx::Behaviour, VX_OP(LateStart), VX_OP(ResetAttack), VX_OP(Jumping),
                  VX_OP_INT(SetAiming), VX_OP(ResetAnimation), VX_OP(BallStrike))
public:
    // ---- placements and movement ----------------------------------------------------------
    vx::Transform* myTransform = nullptr;          // the character, turned left and right
    vx::ObjectRef cameraTransform;                 // the first-person camera, tilted up and down
    vx::Ref<vx::CharacterController> _CharacterMover;
    float rotation = 0.0f;                         // camera pitch, degrees in [-60, 60]
    bool jump = false;                             // consumed by the next physics step
    vx::Ref<vx::Animator> _HandsAnimator;          // the current weapon's hands
    float _Speed = 2.0f;                           // movement input scale (authored)

    // ---- weapon view ----------------------------------------------------------------------
    vx::Ref<vx::Camera> _WeaponCamera;             // draws hands and weapon; melee casts start here
    vx::Ref<WeaponKickBack> _GunMover;             // the weapon holder: kicked, returns to rest
    vx::ObjectRef _WeaponAim;                      // the holder's parent, carried to the markers
    vx::ObjectRef _WeaponAimingPosition;           // marker while aiming
    vx::ObjectRef _WeaponNormalPosition;           // marker otherwise
    float _FpsRange = 70.0f;                       // length of the melee cast
    float _ZoomedFieldOfView = 30.0f;              // field of view while aiming, degrees

    // ---- spyglass and aiming --------------------------------------------------------------
    vx::Ref<FpsCanvasScopeController> _FpsCanvasScopeController;  // found at creation
    bool _ScopeButtonPressed = false;              // raised: the overlay opens 0.5 s later
    float _ScopeTimer = 0.0f;                      // seconds since it was raised
    bool _IsAiming = false;                        // the aim toggle

    // ---- the soldier and its weapons ------------------------------------------------------
    vx::Ref<Soldier> _Soldier;                     // melee damage and unit type (authored)
    vx::ObjectRef _ActualAudioSource;              // the footsteps or drum loop while it plays
    bool _Druming = false;                         // the current hands have a "druming" parameter
    float _MeleeDistance = 6.0f;                   // farthest soldier a swing hurts, from the camera
    std::vector<vx::Ref<Weapons>> _Weapons;        // each on its own object under the hands
    int32_t _ActualWeaponIndex = 0;
    int32_t _FpsWeaponIndex = 0;                   // weapon kind announced when the character starts

    // ---- carried but not read ---------------------------------------------------------------
    vx::Ref<WeaponKickBack> _GunKickBack;          // a second kickback reference
    vx::ObjectRef _ShotParticle;                   // copied from the weapon on every change
    vx::ObjectRef _GunshootAudio;                  // copied likewise
    int32_t _MeleeDamage = 0;                      // copied likewise
    bool prevGrounded = false;                     // written after every move
    bool _FpsCannonBallStrike = false;
    bool _IsCannonRecoil = false;
    float _CannonSpeed = -5.0f;
    bool _IsLoaded = true;                         // ChangeWeapon does nothing while false

    // ---- tuning (the game's fixed numbers, named) -------------------------------------------
    static constexpr float kLookDegrees = 12.0f;        // degrees per unit of look input
    static constexpr float kMaxPitch = 60.0f;           // up and down
    static constexpr float kMouseLook = 0.0125f;        // look input per pixel of captured mouse
    static constexpr float kWalkThreshold = 0.02f;      // stick or key input that counts as walking
    static constexpr float kJumpSpeed = 25.0f;          // vertical speed of a jump's step
    static constexpr float kFallSpeed = -8.5f;          // vertical speed otherwise
    static constexpr float kGroundFactor = 7.0f;        // on the ground the whole move is scaled
    static constexpr float kAttackTime = 0.3f;          // "attack" stays on this long
    static constexpr float kScopeDelay = 0.5f;          // spyglass raised -> overlay
    static constexpr float kNormalFieldOfView = 60.0f;
    static constexpr float kZoomRate = 2.0f;            // per second, of the field of view
    static constexpr float kWeaponMoveRate = 1.5f;      // per second, holder to its marker
    static constexpr float kMeleeRadius = 0.35f;        // of the melee sphere cast
    static constexpr float kLateStartDelay = 0.1f;

    // ---- operations -------------------------------------------------------------------------
    // Announces the weapon kind, hides or offers the change button and refreshes the HUD.
    void LateStart();
    // A jump on the next physics step, when the character stands on the ground.
    void Jumping();
    // Walking animation, footsteps and the move of one physics step (input scaled by _Speed).
    void PlayerMovement(float horizontal, float vertical);
    // Turns the character by horizontal x 12 degrees and pitches the camera by vertical x 12.
    void PlayerRotation(float horizontal, float vertical);
    // Starts an attack unless one is on; "attack" is reset 0.3 s later.
    void PlayerFiring();
    void ResetAttack();
    // The melee hit at the hit frame of the hands' attack: a sphere cast from the weapon
    // camera; a soldier of either side within _MeleeDistance takes the character's damage.
    void TakeDamageAnimKey();
    // The aim toggle: zoom, or the spyglass (overlay 0.5 s later), or the drum.
    void AimingButtonPressed();
    // The next weapon, wrapping from the last to the first.
    void ChangeWeapon();
    // Takes up the weapon at `index` (0-based) as a change does; nothing for an index outside
    // the list or the weapon already in hand.
    void SelectWeapon(int32_t index);
    // Hides every weapon's object.
    void ResetAllWeapons();
    void SetAiming(bool pIsAiming) { _IsAiming = pIsAiming; }
    // Every parameter of the hands animation, by name, to false.
    void ResetAnimation();
    void BallStrike() {}

    // The weapon in hand; nullptr without weapons.
    Weapons* CurrentWeapon() const;

    // ---- hooks ------------------------------------------------------------------------------
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    // Takes up weapon `index`: the change's steps 1 to 7.
    void TakeUp(int32_t index);
    void SetHands(const char* parameter, bool value);
    bool HandsFlag(const char* parameter) const;
    // Starts a looping sound object as a child of the character, unless a loop is already
    // attached; StopLoop removes the attached one.
    void StartLoop(const vx::Template& sound);
    void StopLoop();
    vx::Camera* MainCamera() const;
};
