#include "game/battle/MeleeSoldier.h"

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/Nav.h"
#include "game/battle/FighterBody.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"

using Faction = GlobalEnums::Faction;

// Cool-down of the permission to fight after losing a target, seconds.
static constexpr float kMeleeCoolDown = 1.0f;
// "Run" is on above this agent speed, units/s.
static constexpr float kMeleeRunSpeed = 0.4f;

void MeleeSoldier::Awake() {
    if (!_Animator) _Animator = GetComponent<vx::Animator>();
    SetBonesSoldier();
    _UpdateTime = vx::Random::Range(15, 25);
    _GoAttackRange = 30.0f;
    AttachSandboxHeightCorrector();
    Invoke("NavmeshCorrection", 0.04f);
    Invoke("NavmeshCorrection", 0.1f);
    Invoke("NavmeshCorrection", 0.2f);
}

void MeleeSoldier::MainUpdate() {
    if (!_IsAlive) return;
    const float dt = vx::Time::DeltaTime();
    // 1. Cool-down.
    CoolDown(dt, kMeleeCoolDown);
    // 2. Frame counter and the run animation.
    ++_UpdateTimer;
    vx::NavMeshAgent* agent = _Agent.Get();
    UpdateRunBool(agent, kMeleeRunSpeed);

    // 3. No target: stop chasing, walk on at the default speed.
    Soldier* target = _NearestEnemySoldier.Get();
    if (!agent || !target) {
        DropChase();
        if (_Attacking) {
            SetAnimBool(AnimBool::Run, false);
            SetSpeed(kFightSpeed, 80.0f, 400.0f);
        } else {
            SetSpeed(_DefaultSpeed, _DefaultAcceleration, _DefaultAngularSpeed);
        }
        _AvoidanceDecremented = false;
        return;
    }
    const vx::Vec3 targetPos = target->GetPosition();

    // 4. Re-plan on every n-th frame.
    if (_UpdateTime > 0 && _UpdateTimer % _UpdateTime == 0 && agent->IsEnabled()) {
        if (_Faction == Faction::Enemy) _GoAttackRange = _Range;
        if (_ComandOffense && vx::Distance(GetPosition(), targetPos) <= _GoAttackRange) {
            SetDestination(targetPos);
            _ComandOffense = false;
        }
        if (vx::Distance(GetDestination(), targetPos) < _GoAttackRange) {
            SetDestination(targetPos);
            _HasTarget = true;
        } else {
            // Walking to a far ordered point: do not turn aside for targets away from it.
            _CanFight = false;
            DeactivateAttackBool();
        }
    }

    // 5. Reach, from the distance of the last target search.
    if (!(_NearestEnemyDistance < _Range)) return;
    if (!(_NearestEnemyDistance < _AttackDistance) || !_CanFight) {
        SetAnimBool(AnimBool::Attack, false);
        _Attacking = false;
        SetSpeed(_DefaultSpeed, _DefaultAcceleration, _DefaultAngularSpeed);
        return;
    }

    // 6. In reach: hold, turn and strike.
    if (!_AvoidanceDecremented) {
        agent->SetAvoidancePriority(agent->GetAvoidancePriority() - 1);
        _AvoidanceDecremented = true;
    }
    SetSpeed(kFightSpeed, 80.0f, 400.0f);
    fighter::TurnToward(GetGameObject(), targetPos, dt * 3.0f);
    SetAnimBool(AnimBool::Attack, true);
    _Attacking = true;
}

void MeleeSoldier::TakeDamageAnimKey() {
    Soldier* target = _NearestEnemySoldier.Get();
    if (target && vx::Distance(GetPosition(), target->GetPosition()) <= _AttackDistance) {
        const float x = vx::Random::Range(-1.0f, 1.0f);
        const float y = vx::Random::Range(2.0f, 3.5f);
        const float z = vx::Random::Range(-1.0f, 1.0f);
        fighter::SpawnBlood(target->GetPosition() + vx::Vec3(x, y, z), target->GetTransform().GetRotation());
        target->TakeDamage(_Damage);
    }
    DeactivateAttackBool();
}

void MeleeSoldier::DeactivateAttackBool() {
    SetAnimBool(AnimBool::Attack, false);
    _Attacking = false;
}

void MeleeSoldier::WhooshSound() {
    GameController* hub = GameController::_I.Get();
    if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_Whoosh, GetPosition(), GetTransform().GetRotation());
}

// The melee ragdoll lies on the "Water" layer, out of the way of the living.
void MeleeSoldier::ActivateRagdoll() { ReleaseBody(vx::Layers::NameToLayer("Water")); }
