#include "game/battle/RangedSoldier.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/nav/Nav.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FactionController.h"
#include "game/battle/FighterBody.h"
#include "game/battle/Firearm.h"
#include "game/battle/Projectile.h"
#include "game/core/AudioManager.h"
#include "game/core/Bone.h"
#include "game/core/GameController.h"

// Cool-down of the permission to shoot, seconds.
static constexpr float kRangedCoolDown = 0.75f;
// A destination this far from the target restarts the cool-down, world units.
static constexpr float kCoolDownRestartDistance = 23.0f;
static constexpr float kFightSpeed = 0.1f;

void RangedSoldier::Awake() {
    if (_AutomaticallySetShootingRangeAsRange) _ShootingRange = _Range;
    _Animator = GetComponent<vx::Animator>();
    SetBonesSoldier();
    _UpdateTime = vx::Random::Range(15, 25);
    Invoke("NavmeshCorrection", 0.04f);
}

void RangedSoldier::SetBonesSoldier() {
    for (const vx::Ref<Bone>& b : _MyBones)
        if (Bone* bone = b.Get()) bone->_MySoldier = this;
}

void RangedSoldier::NavmeshCorrection() {
    if (battle::IsSandboxScene()) return;
    if (vx::NavMeshAgent* agent = _Agent.Get(); agent && agent->IsEnabled()) {
        agent->SetEnabled(false);
        agent->SetEnabled(true);
    }
}

void RangedSoldier::SetSpeed(float pSpeed, float pAcceleration, float pAngularSpeed) {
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

void RangedSoldier::SetAnimBool(const char* name, bool value) { fighter::SetBool(_Animator.Get(), name, value); }

void RangedSoldier::MainUpdate() {
    if (!_IsAlive) return;
    const float dt = vx::Time::DeltaTime();
    // 1. Cool-down.
    if (!_CanFight) {
        _CanFightTimer += dt;
        if (_CanFightTimer > kRangedCoolDown) {
            _CanFight = true;
            _CanFightTimer = 0.0f;
        }
    }
    // 2. Frame counter and the run animation.
    ++UpdateTimer;
    vx::NavMeshAgent* agent = _Agent.Get();
    SetAnimBool("Run", agent && vx::Length(agent->GetVelocity()) > 0.5f);

    // 3. No target: stop chasing, walk on at the default speed.
    Soldier* target = _NearestEnemySoldier.Get();
    if (!agent || !target) {
        if (_HasTarget) {
            if (_CanFight) SetDestination(GetPosition());
            _HasTarget = false;
        }
        SetSpeed(_DefaultSpeed, _DefaultAcceleration, _DefaultAngularSpeed);
        DeactivateAttackBool();
        return;
    }
    const vx::Vec3 targetPos = target->GetPosition();

    // 4. Re-plan on every n-th frame.
    if (_UpdateTime > 0 && UpdateTimer % _UpdateTime == 0 && agent->IsEnabled()) {
        if (_ComandOffense) {
            if (vx::Distance(GetPosition(), targetPos) <= _Range) {
                SetDestination(targetPos);
                _ComandOffense = false;
            }
        } else {
            const float fromDestination = vx::Distance(GetDestination(), targetPos);
            if (fromDestination <= _Range && _CanFight) {
                SetDestination(targetPos);
                _HasTarget = true;
            } else {
                _CanFight = false;
                if (fromDestination > kCoolDownRestartDistance) _CanFightTimer = 0.0f;
                DeactivateAttackBool();
            }
        }
    }

    // 5. In shooting range: hold, turn and shoot.
    if (_NearestEnemyDistance < _ShootingRange && _CanFight) {
        SetSpeed(kFightSpeed, 80.0f, 400.0f);
        agent->SetVelocity(vx::Vec3(0.0f));
        fighter::TurnToward(GetGameObject(), targetPos, dt * 1.5f);
        SetAnimBool("Attack", true);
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
    arrow->_Target = _NearestEnemySoldier;
    arrow->SetTarget();
    GameController* hub = battle::Hub();
    FactionController* registry = _FactionController.Get();
    if (hub && registry == hub->_Enemy.Get()) arrow->_IsAllyProjectile = false;
    else if (hub && registry == hub->_Ally.Get()) arrow->_IsAllyProjectile = true;
}

void RangedSoldier::LoadFirearm() {
    if (Firearm* bow = _Firearm.Get()) bow->LoadingBow();
}

void RangedSoldier::FireFirearm() {
    if (Firearm* bow = _Firearm.Get()) bow->FireBow();
    TakeDamageAnimKey();
}

void RangedSoldier::ShowArrow() {
    if (vx::GameObject* a = _DrawingArrow.Get()) a->SetActive(true);
}

void RangedSoldier::HideArrow() {
    if (vx::GameObject* a = _DrawingArrow.Get()) a->SetActive(false);
}

void RangedSoldier::ReleaseArrowSound() {
    GameController* hub = battle::Hub();
    if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_ArrowRelease, GetPosition(), GetTransform().GetRotation());
}

void RangedSoldier::DrawArrowSound() {
    GameController* hub = battle::Hub();
    if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_DrawArrow, GetPosition(), GetTransform().GetRotation());
}

void RangedSoldier::DeactivateAttackBool() { SetAnimBool("Attack", false); }

void RangedSoldier::SetGroupCommand() {
    Soldier::SetGroupCommand();
    SetAnimBool("Run", true);
}

void RangedSoldier::ActivateRagdoll() {
    fighter::DestroyCapsuleCollider(GetGameObject());
    for (const vx::Ref<Bone>& b : _MyBones)
        if (Bone* bone = b.Get()) fighter::ReleaseBone(*bone, -1);
    if (vx::Animator* animator = _Animator.Get()) animator->SetEnabled(false);
}

void RangedSoldier::Die() {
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
