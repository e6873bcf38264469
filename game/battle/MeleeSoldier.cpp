#include "game/battle/MeleeSoldier.h"

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/Nav.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FighterBody.h"
#include "game/core/AudioManager.h"
#include "game/core/Bone.h"
#include "game/core/GameController.h"

using Faction = GlobalEnums::Faction;

// Cool-down of the permission to fight after losing a target, seconds.
static constexpr float kMeleeCoolDown = 1.0f;
// Agent speed while fighting; at least 0.1 keeps the agent enabled.
static constexpr float kFightSpeed = 0.1f;

void MeleeSoldier::Awake() {
    if (!_Animator) _Animator = GetComponent<vx::Animator>();
    SetBonesSoldier();
    _UpdateTime = vx::Random::Range(15, 25);
    _GoAttackRange = 30.0f;
    Invoke("NavmeshCorrection", 0.04f);
    Invoke("NavmeshCorrection", 0.1f);
    Invoke("NavmeshCorrection", 0.2f);
}

void MeleeSoldier::SetBonesSoldier() {
    for (const vx::Ref<Bone>& b : _MyBones)
        if (Bone* bone = b.Get()) bone->_MySoldier = this;
}

void MeleeSoldier::NavmeshCorrection() {
    if (battle::IsSandboxScene()) return;
    if (vx::NavMeshAgent* agent = _Agent.Get(); agent && agent->IsEnabled()) {
        agent->SetEnabled(false);
        agent->SetEnabled(true);
    }
}

void MeleeSoldier::SetSpeed(float pSpeed, float pAcceleration, float pAngularSpeed) {
    vx::NavMeshAgent* agent = _Agent.Get();
    if (!agent) return;
    agent->SetSpeed(pSpeed);
    agent->SetAcceleration(pAcceleration);
    agent->SetAngularSpeed(pAngularSpeed);
    if (pSpeed < 0.1f) {
        agent->SetVelocity(vx::Vec3(0.0f));
        agent->SetEnabled(false);
    } else if (_Registered && !agent->IsEnabled()) {
        agent->SetEnabled(true);
    }
}

void MeleeSoldier::SetAnimBool(const char* name, bool value) { fighter::SetBool(_Animator.Get(), name, value); }

void MeleeSoldier::MainUpdate() {
    if (!_IsAlive) return;
    const float dt = vx::Time::DeltaTime();
    // 1. Cool-down.
    if (!_CanFight) {
        _CanFightTimer += dt;
        if (_CanFightTimer > kMeleeCoolDown) {
            _CanFight = true;
            _CanFightTimer = 0.0f;
        }
    }
    // 2. Frame counter and the run animation.
    ++_UpdateTimer;
    vx::NavMeshAgent* agent = _Agent.Get();
    SetAnimBool("Run", agent && vx::Length(agent->GetVelocity()) > 0.4f);

    // 3. No target: stop chasing, walk on at the default speed.
    Soldier* target = _NearestEnemySoldier.Get();
    if (!agent || !target) {
        if (_HasTarget) {
            if (_CanFight) SetDestination(GetPosition());
            _HasTarget = false;
        }
        if (_Attacking) {
            SetAnimBool("Run", false);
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
        SetAnimBool("Attack", false);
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
    SetAnimBool("Attack", true);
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
    SetAnimBool("Attack", false);
    _Attacking = false;
}

void MeleeSoldier::WhooshSound() {
    GameController* hub = battle::Hub();
    if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_Whoosh, GetPosition(), GetTransform().GetRotation());
}

void MeleeSoldier::SetGroupCommand() {
    Soldier::SetGroupCommand();
    SetAnimBool("Run", true);
}

void MeleeSoldier::ActivateRagdoll() {
    fighter::DestroyCapsuleCollider(GetGameObject());
    const int water = vx::Layers::NameToLayer("Water");
    for (const vx::Ref<Bone>& b : _MyBones)
        if (Bone* bone = b.Get()) fighter::ReleaseBone(*bone, water);
    if (vx::Animator* animator = _Animator.Get()) animator->SetEnabled(false);
}

void MeleeSoldier::Die() {
    if (_IsFPShands) {
        Soldier::Die();
        return;
    }
    if (Soldier* target = _NearestEnemySoldier.Get()) target->_InFight = false;
    ActivateRagdoll();
    LeaveRegistry();
    vx::Scene& scene = GetScene();
    if (SoldierCombat* combat = _SoldierCombat.Get()) scene.Destroy(combat);
    if (vx::NavMeshAgent* agent = _Agent.Get()) scene.Destroy(agent);
    if (vx::GameObject* effect = _SelectionParticle.Get()) scene.Destroy(effect);
    fighter::DestroyBoxCollider(GetGameObject());
    scene.Destroy(this);
}
