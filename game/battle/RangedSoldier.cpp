/*
 * Runs an archer's frame and its animation-driven shot. MainUpdate advances the cool-down,
 * re-plans the destination on some frames and, in range, holds the soldier and raises the attack
 * flag. It creates no arrow itself: that happens in FireFirearm, which goes through
 * TakeDamageAnimKey to spawn and set up the Projectile. _CanFight ties the steps of MainUpdate
 * together, since a re-plan that clears it also stops the shooting in the same frame.
 */
#include "game/battle/RangedSoldier.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/Nav.h"
#include "game/battle/FactionController.h"
#include "game/battle/FighterBody.h"
#include "game/battle/Firearm.h"
#include "game/battle/Projectile.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"

// Cool-down of the permission to shoot, seconds.
static constexpr float kRangedCoolDown = 0.75f;
// "Run" is on above this agent speed, units/s.
static constexpr float kRangedRunSpeed = 0.5f;
// A destination this far from the target restarts the cool-down, world units.
static constexpr float kCoolDownRestartDistance = 23.0f;

void RangedSoldier::Awake() {
    // Copied once, so a later change of _Range does not move the shooting range.
    if (_AutomaticallySetShootingRangeAsRange) _ShootingRange = _Range;
    _Animator = GetComponent<vx::Animator>();
    SetBonesSoldier();
    // A draw of 15 re-plans on frames 15, 30, 45; differing draws spread the work of a crowd over
    // the frames.
    _UpdateTime = vx::Random::Range(15, 25);
    AttachSandboxHeightCorrector();
    Invoke("NavmeshCorrection", 0.04f);
}

void RangedSoldier::MainUpdate() {
    if (!_IsAlive) return;
    const float dt = vx::Time::DeltaTime();
    // 1. Cool-down.
    CoolDown(dt, kRangedCoolDown);
    // 2. Frame counter and the run animation.
    ++UpdateTimer;
    vx::NavMeshAgent* agent = _Agent.Get();
    UpdateRunBool(agent, kRangedRunSpeed);

    // 3. No target: stop chasing, walk on at the default speed.
    Soldier* target = _NearestEnemySoldier.Get();
    // Checked after the cool-down and the frame counter, so both keep running while there is no
    // target.
    if (!agent || !target) {
        DropChase();
        SetSpeed(_DefaultSpeed, _DefaultAcceleration, _DefaultAngularSpeed);
        DeactivateAttackBool();
        return;
    }
    const vx::Vec3 targetPos = target->GetPosition();

    // 4. Re-plan on every n-th frame.
    if (_UpdateTime > 0 && UpdateTimer % _UpdateTime == 0 && agent->IsEnabled()) {
        if (_ComandOffense) {
            // An attack order keeps its own destination until the target comes within _Range;
            // clearing the flag then hands later re-plans to the branch below.
            if (vx::Distance(GetPosition(), targetPos) <= _Range) {
                SetDestination(targetPos);
                _ComandOffense = false;
            }
        } else {
            // Measured from where the soldier is heading, not from where it stands; without a
            // destination GetDestination gives its own position.
            const float fromDestination = vx::Distance(GetDestination(), targetPos);
            if (fromDestination <= _Range && _CanFight) {
                SetDestination(targetPos);
                _HasTarget = true;
            } else {
                _CanFight = false;
                // The permission goes either way, but the timer restarts only beyond 23 units: at
                // 30 it returns to zero, at 20 it keeps its count.
                if (fromDestination > kCoolDownRestartDistance) _CanFightTimer = 0.0f;
                DeactivateAttackBool();
            }
        }
    }

    // 5. In shooting range: hold, turn and shoot.
    if (_NearestEnemyDistance < _ShootingRange && _CanFight) {
        SetSpeed(kFightSpeed, 80.0f, 400.0f);
        // Stops the walk at once instead of letting the agent brake.
        agent->SetVelocity(vx::Vec3(0.0f));
        fighter::TurnToward(GetGameObject(), targetPos, dt * 1.5f);
        SetAnimBool(AnimBool::Attack, true);
    } else {
        DeactivateAttackBool();
        SetSpeed(_DefaultSpeed, _DefaultAcceleration, _DefaultAngularSpeed);
    }
}

void RangedSoldier::TakeDamageAnimKey() {
    vx::GameObject* place = ProjectileCreationPlace.Get();
    const vx::Transform& from = place ? place->GetTransform() : GetTransform();
    vx::GameObject* arrowObject = vx::Instantiate(GetScene(), _ProjectileTemplate, from.GetPosition(), from.GetRotation());
    Projectile* arrow = arrowObject ? arrowObject->GetComponent<Projectile>() : nullptr;
    if (!arrow) return;
    arrow->_Damage = _Damage;
    // Assigned before SetTarget, which aims at it. An empty reference does not cancel the shot:
    // the arrow has already been created.
    arrow->_Target = _NearestEnemySoldier;
    arrow->SetTarget();
    GameController* hub = GameController::_I.Get();
    FactionController* registry = _FactionController.Get();
    // The shooter's registry decides the side; if neither matches, the arrow keeps the value it
    // was created with.
    if (hub && registry == hub->_Enemy.Get()) arrow->_IsAllyProjectile = false;
    else if (hub && registry == hub->_Ally.Get()) arrow->_IsAllyProjectile = true;
}

void RangedSoldier::LoadFirearm() {
    if (Firearm* bow = _Firearm.Get()) bow->LoadingBow();
}

void RangedSoldier::FireFirearm() {
    if (Firearm* bow = _Firearm.Get()) bow->FireBow();
    // Runs even without a bow, so a missing _Firearm costs only the bow's part of the shot.
    TakeDamageAnimKey();
}

void RangedSoldier::ShowArrow() {
    if (vx::GameObject* a = _DrawingArrow.Get()) a->SetActive(true);
}

void RangedSoldier::HideArrow() {
    if (vx::GameObject* a = _DrawingArrow.Get()) a->SetActive(false);
}

void RangedSoldier::ReleaseArrowSound() {
    GameController* hub = GameController::_I.Get();
    if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_ArrowRelease, GetPosition(), GetTransform().GetRotation());
}

void RangedSoldier::DrawArrowSound() {
    GameController* hub = GameController::_I.Get();
    if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_DrawArrow, GetPosition(), GetTransform().GetRotation());
}

// MainUpdate can reach this twice in one frame, from the re-plan and from the range test; both
// write the same false.
void RangedSoldier::DeactivateAttackBool() { SetAnimBool(AnimBool::Attack, false); }

// The archer's ragdoll keeps its body parts' layer.
void RangedSoldier::ActivateRagdoll() { ReleaseBody(-1); }
