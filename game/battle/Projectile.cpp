#include "game/battle/Projectile.h"

#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "game/battle/FactionController.h"
#include "game/battle/FighterBody.h"
#include "game/battle/Soldier.h"
#include "game/battle/Soldier_FPS.h"
#include "game/core/AudioManager.h"
#include "game/core/Bone.h"
#include "game/core/GameController.h"

#include <algorithm>

void Projectile::SetTarget() {
    if (_TargetSet) return;
    Soldier* target = _Target.Get();
    if (!target) return;
    float raise = vx::Random::Range(2.0f, 5.0f);
    if (target->_IsFPShands) raise -= 2.0f;
    const vx::Vec3 aim = target->GetPosition() + vx::Vec3(0.0f, raise, 0.0f);
    const vx::Vec3 dir = aim - GetTransform().GetPosition();
    if (vx::LengthSq(dir) > 1e-12f) GetTransform().SetRotation(vx::LookRotation(vx::Normalize(dir)));
    _TargetSet = true;
}

void Projectile::Start() {
    if (!_Rb) _Rb = GetComponent<vx::Rigidbody>();
    if (vx::Rigidbody* rb = _Rb.Get()) rb->AddForce(GetTransform().GetForward() * kLaunchImpulse, vx::ForceMode::Impulse);
}

void Projectile::Update() {
    if (_IsMoving) return;
    if (vx::Rigidbody* rb = _Rb.Get()) rb->SetVelocity(vx::Vec3(0.0f));
}

void Projectile::PlayImpact(size_t index) {
    if (index < _ImpactSources.size())
        AudioManager::PlayAt(_ImpactSources[index], GetTransform().GetPosition(), GetTransform().GetRotation());
}

void Projectile::Stick(vx::Transform& into, bool soldierHit) {
    vx::Transform& me = GetTransform();
    me.SetParent(&into, true);
    if (soldierHit) {
        fighter::SpawnBlood(me.GetPosition() + me.GetForward() * 0.15f, vx::IdentityQuat());
        PlayImpact(0);
    } else {
        PlayImpact(1);
    }
    vx::Scene& scene = GetScene();
    if (vx::Rigidbody* rb = _Rb.Get()) {
        rb->SetVelocity(vx::Vec3(0.0f));
        scene.Destroy(rb);
    }
    if (vx::BoxCollider* box = GetComponent<vx::BoxCollider>()) scene.Destroy(box);
    _IsMoving = false;
    scene.Destroy(this);
}

// The capsule of a living soldier that is not the first-person character.
static bool StruckCapsule(vx::Collider& other) {
    vx::GameObject& object = other.GetGameObject();
    const Soldier* soldier = object.GetComponent<Soldier>();
    return soldier && soldier->_IsAlive && !object.GetComponent<Soldier_FPS>() &&
           static_cast<vx::Collider*>(object.GetComponent<vx::CapsuleCollider>()) == &other;
}

// World centre of a body part's shape (a limb's pivot is its joint, not its middle).
static vx::Vec3 PartCentre(Bone& bone) { return bone.ShapeCentre(); }

// The body part of the soldier on `object` whose centre is nearest to `point`, none without parts.
static Bone* NearestBone(vx::GameObject& object, vx::Vec3 point) {
    Bone* best = nullptr;
    float bestDistance = 0.0f;
    for (const vx::Ref<Bone>& ref : fighter::FindBones(object)) {
        Bone* bone = ref.Get();
        if (!bone) continue;
        const float d = vx::LengthSq(PartCentre(*bone) - point);
        if (!best || d < bestDistance) {
            best = bone;
            bestDistance = d;
        }
    }
    return best;
}

vx::Vec3 Projectile::FlightDirection() const {
    if (const vx::Rigidbody* rb = _Rb.Get()) {
        const vx::Vec3 v = rb->GetVelocity();
        if (vx::LengthSq(v) > 1e-6f) return vx::Normalize(v);
    }
    return GetTransform().GetForward();
}

vx::Vec3 Projectile::Tip() const {
    const vx::BoxCollider* box = GetComponent<vx::BoxCollider>();
    const float half = box ? 0.5f * box->GetSize().z : 0.0f;
    return GetTransform().GetPosition() + FlightDirection() * half;
}

void Projectile::DriveInto(Bone& part) {
    // The capsule is wider than the body: without this the arrow would hang in front of it.
    const vx::Vec3 dir = FlightDirection();
    const float depth = vx::Dot(PartCentre(part) - Tip(), dir);
    if (depth > 0.0f) GetTransform().SetPosition(GetTransform().GetPosition() + dir * std::min(depth, kMaxDriveIn));
}

void Projectile::OnTriggerEnter(vx::Collider& other) {
    if (!_IsMoving || IsBeingDestroyed()) return;
    // A collider on its way out (the capsule of a soldier felled earlier this step) is no
    // longer there: the arrow flies on instead of hanging where the soldier stood.
    if (other.IsBeingDestroyed()) return;
    vx::GameObject& object = other.GetGameObject();
    // 1. Sandbox scenery is passed through.
    static const int sandboxLayer = vx::Layers::NameToLayer("SandboxItem");
    if (sandboxLayer >= 0 && object.GetLayer() == sandboxLayer) return;

    GameController* hub = GameController::_I.Get();
    // 2. A soldier's body part: only enemies of the shooter's side are hit. A living soldier's
    //    parts stay out of the physics world, so the arrow meets its capsule and is taken as a
    //    hit on the part nearest to its point, into which it is driven on.
    Bone* part = object.GetComponent<Bone>();
    const bool capsule = !part && StruckCapsule(other);
    if (capsule) part = NearestBone(object, Tip());
    if (part) {
        Soldier* soldier = object.GetComponentInParent<Soldier>();
        if (!soldier || !hub) return;
        FactionController* victims = _IsAllyProjectile ? hub->_Enemy.Get() : hub->_Ally.Get();
        if (soldier->_FactionController.Get() != victims || !victims) return;
        const bool ally = _IsAllyProjectile;
        const int32_t damage = _Damage;
        if (capsule) DriveInto(*part);
        Stick(part->GetTransform(), true);
        const bool wasAlive = soldier->_IsAlive;
        soldier->TakeDamage(damage);
        if (ally) soldier->_Range *= 2.0f;
        if (wasAlive && !soldier->_IsAlive)
            if (auto* character = dynamic_cast<Soldier_FPS*>(_Shooter.Get())) character->CountKill(*soldier);
        return;
    }
    // 4. The first-person character: hit by the enemy's moving arrows only.
    if (Soldier_FPS* character = object.GetComponentInParent<Soldier_FPS>()) {
        if (_IsAllyProjectile) return;
        const int32_t damage = _Damage;
        Stick(other.GetTransform(), true);
        character->TakeDamage(damage);
        return;
    }
    // 3. Anything else: the arrow sticks where it is, silent unless it has a second sound.
    Stick(other.GetTransform(), false);
}
