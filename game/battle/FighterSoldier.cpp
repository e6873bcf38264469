#include "game/battle/FighterSoldier.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/nav/Nav.h"
#include "game/core/GameController.h"
#include "game/battle/FighterBody.h"
#include "game/battle/CorpseFall.h"
#include "game/battle/RagdollBudget.h"
#include "game/battle/RagdollSettler.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/TerrainSystem.h"
#include "game/core/Bone.h"
#include "game/core/SavedValues.h"
#include "game/terrain/ProEditingHeightCorrector.h"

#include <cmath>

void FighterSoldier::SetBonesSoldier() {
    for (const vx::Ref<Bone>& b : _MyBones)
        if (Bone* bone = b.Get()) bone->_MySoldier = this;
}

void FighterSoldier::AttachSandboxHeightCorrector() {
    const GameController* hub = GameController::_I.Get();
    if (hub != nullptr && hub->IsSandboxScene() && GetComponent<ProEditingHeightCorrector>() == nullptr)
        GetGameObject().AddComponent<ProEditingHeightCorrector>();
}

void FighterSoldier::NavmeshCorrection() {
    if (const GameController* hub = GameController::_I.Get(); hub && hub->IsSandboxScene()) return;
    if (vx::NavMeshAgent* agent = _Agent.Get(); agent && agent->IsEnabled()) {
        agent->SetEnabled(false);
        agent->SetEnabled(true);
    }
}

void FighterSoldier::SetSpeed(float pSpeed, float pAcceleration, float pAngularSpeed) {
    vx::NavMeshAgent* agent = _Agent.Get();
    if (!agent) return;
    agent->SetSpeed(pSpeed);
    agent->SetAcceleration(pAcceleration);
    agent->SetAngularSpeed(pAngularSpeed);
    if (pSpeed < 0.1f) {
        agent->SetVelocity(vx::Vec3(0.0f));
        agent->SetEnabled(false);
    } else if (_Registered && !agent->IsEnabled() && !SavedValues::_IsProEditing) {
        // While the pro editing tools reshape the ground, the height corrector holds the agent off.
        agent->SetEnabled(true);
    }
}

void FighterSoldier::SetAnimBool(AnimBool which, bool value) {
    vx::Animator* animator = _Animator.Get();
    if (!animator) return;
    const auto& controller = animator->GetController();
    const bool same = !animController_.expired() && !animController_.owner_before(controller) &&
                      !controller.owner_before(animController_);
    if (!same) {
        animController_ = controller;
        animParams_[0] = animator->FindParameter("Run", vx::AnimatorParameterType::Bool);
        animParams_[1] = animator->FindParameter("Attack", vx::AnimatorParameterType::Bool);
    }
    animator->SetBool(animParams_[which == AnimBool::Run ? 0 : 1], value);
}

void FighterSoldier::CoolDown(float dt, float seconds) {
    if (_CanFight) return;
    _CanFightTimer += dt;
    if (_CanFightTimer > seconds) {
        _CanFight = true;
        _CanFightTimer = 0.0f;
    }
}

void FighterSoldier::UpdateRunBool(vx::NavMeshAgent* agent, float threshold) {
    SetAnimBool(AnimBool::Run, agent && vx::Length(agent->GetVelocity()) > threshold);
}

void FighterSoldier::DropChase() {
    if (!_HasTarget) return;
    if (_CanFight) SetDestination(GetPosition());
    _HasTarget = false;
}

void FighterSoldier::SetGroupCommand() {
    Soldier::SetGroupCommand();
    SetAnimBool(AnimBool::Run, true);
}

void FighterSoldier::ReleaseBody(int layer) {
    fighter::DestroyCapsuleCollider(GetGameObject());
    if (vx::Animator* animator = _Animator.Get()) animator->SetEnabled(false);

    // The body falls away from its foe (backward when it had none).
    const vx::Vec3 feet = GetPosition();
    vx::Vec3 away = -GetTransform().GetForward();
    if (const Soldier* foe = _NearestEnemySoldier.Get()) {
        const vx::Vec3 d = feet - foe->GetPosition();
        if (d.x * d.x + d.z * d.z > 1e-4f) away = d;
    }
    away.y = 0.0f;
    away = vx::Normalize(away);

    if (!GetScene().GetOrCreateSystem<RagdollBudget>().TryTake(feet)) {
        // Past the budget of simulated ragdolls: the body tips over whole and lies there. Its
        // parts stay out of the physics world, as those of a ragdoll that came to rest do.
        if (layer >= 0)
            for (const vx::Ref<Bone>& b : _MyBones)
                if (Bone* bone = b.Get()) bone->GetGameObject().SetLayer(layer);
        auto* fall = GetGameObject().AddComponent<CorpseFall>();
        fall->fallDirection = away;
        // Lying on its back the body is as thick as its chest; on its side, as wide as its arms.
        fall->lift = kLyingDepth + (kLyingWidth - kLyingDepth) * std::fabs(vx::Dot(away, GetTransform().GetRight()));
        // On rising or falling ground the head lands higher or lower than the feet.
        const vx::Vec3 head = feet + away * kBodyLength;
        const vx::TerrainSystem* terrains = GetScene().GetSystem<vx::TerrainSystem>();
        const float rise = (terrains ? terrains->GroundHeightAt(head, feet.y) : feet.y) - feet.y;
        fall->finalAngle = 90.0f - std::atan2(rise, kBodyLength) * vx::kRad2Deg;
        return;
    }

    auto* settler = GetGameObject().AddComponent<RagdollSettler>();
    for (const vx::Ref<Bone>& b : _MyBones)
        if (Bone* bone = b.Get()) {
            fighter::ReleaseBone(*bone, layer);
            if (vx::Rigidbody* rb = bone->GetGameObject().GetComponent<vx::Rigidbody>()) settler->_Parts.emplace_back(rb);
        }
    // ...keeping the pace it had.
    vx::Vec3 carry(0.0f);
    if (const vx::NavMeshAgent* agent = _Agent.Get(); agent && agent->IsEnabled()) carry = agent->GetVelocity();
    carry.y = 0.0f;
    // A little variety without drawing from the battle's random sequence.
    const float wave = std::sin(feet.x * 12.9898f + feet.z * 78.233f) * 43758.547f;
    const float jitter = wave - std::floor(wave);
    fighter::StartFall(_MyBones, feet, away, kFallTipRate * (0.8f + 0.4f * jitter), carry);
}

void FighterSoldier::Die() {
    if (_IsFPShands) {
        Soldier::Die();
        return;
    }
    // The target is free for other duels.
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
