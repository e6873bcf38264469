/*
 * Switches a fighter's body from an animated figure to physics parts, with small helpers for blood
 * and turning. ReleaseBone runs on each part first, and StartFall then gives the released parts
 * their velocities; it passes over parts without a moving rigid body, so the reverse order would
 * set nothing in motion. No state is kept here: everything lives in the components on the scene
 * objects.
 */
#include "game/battle/FighterBody.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "game/core/Bone.h"
#include "game/core/GameController.h"

namespace fighter {

void DestroyCapsuleCollider(vx::GameObject& soldier) {
    if (vx::CapsuleCollider* c = soldier.GetComponent<vx::CapsuleCollider>()) soldier.GetScene().Destroy(c);
}

void DestroyBoxCollider(vx::GameObject& soldier) {
    if (vx::BoxCollider* c = soldier.GetComponent<vx::BoxCollider>()) soldier.GetScene().Destroy(c);
}

void ReleaseBone(Bone& bone, int layer) {
    vx::GameObject& part = bone.GetGameObject();
    if (layer >= 0) part.SetLayer(layer);
    // A living soldier's parts have no physics: the rigid body, collider and joint that make a
    // part of a ragdoll are made now (a part's parent is released before it).
    vx::Rigidbody* rb = part.GetComponent<vx::Rigidbody>();
    const RagdollPart* shape = bone._Ragdoll.get();
    // A part that already has a rigid body, or has no ragdoll shape, gets nothing new, so a second
    // call adds no duplicate collider or joint.
    if (!rb && shape) {
        rb = part.AddComponent<vx::Rigidbody>();
        rb->SetMass(shape->mass);
        rb->SetDrag(shape->drag);
        rb->SetAngularDrag(shape->angularDrag);
        // A falling body moves a few centimetres a step: no sweeps needed.
        rb->SetContinuousCollision(false);
        switch (shape->shape) {
            case RagdollPart::Shape::Box: part.AddComponent<vx::BoxCollider>()->SetSize(shape->size); break;
            case RagdollPart::Shape::Sphere: part.AddComponent<vx::SphereCollider>()->SetRadius(shape->radius); break;
            case RagdollPart::Shape::Capsule: {
                auto* c = part.AddComponent<vx::CapsuleCollider>();
                c->SetRadius(shape->radius);
                c->SetHeight(shape->height);
                c->SetCenter(shape->center);
                break;
            }
        }
        if (shape->jointed) {
            vx::Transform* parent = part.GetTransform().GetParent();
            auto* joint = part.AddComponent<vx::CharacterJoint>();
            // Only the direct parent is looked up; if it has no rigid body, the connected body is
            // null.
            joint->SetConnectedBody(parent ? parent->GetGameObject().GetComponent<vx::Rigidbody>() : nullptr);
            joint->SetTwistLimits(shape->twistLow, shape->twistHigh);
            joint->SetSwingLimits(shape->swing1, shape->swing2);
        }
    }
    if (rb) {
        rb->SetKinematic(false);
        rb->SetUseGravity(true);
        if (!rb->IsEnabled()) rb->SetEnabled(true);
    }
    for (vx::Collider* c : part.GetComponents<vx::Collider>())
        if (!c->IsEnabled()) c->SetEnabled(true);
    if (vx::CharacterJoint* joint = part.GetComponent<vx::CharacterJoint>(); joint && !joint->IsEnabled())
        joint->SetEnabled(true);
}

void StartFall(const std::vector<vx::Ref<Bone>>& bones, vx::Vec3 pivot, vx::Vec3 fallDirection, float tipRate,
               vx::Vec3 carry) {
    vx::Vec3 fall(fallDirection.x, 0.0f, fallDirection.z);
    // A zero or purely vertical direction has no heading to normalize, so the parts keep their
    // velocities and carry is not applied either.
    if (vx::LengthSq(fall) < 1e-8f) return;
    fall = vx::Normalize(fall);
    // Turning about this axis moves a point above the pivot toward `fall`.
    const vx::Vec3 spin = vx::Cross(vx::Vec3(0.0f, 1.0f, 0.0f), fall) * tipRate;
    for (const vx::Ref<Bone>& ref : bones) {
        Bone* bone = ref.Get();
        vx::Rigidbody* rb = bone ? bone->GetGameObject().GetComponent<vx::Rigidbody>() : nullptr;
        if (!rb || rb->IsKinematic()) continue;
        const vx::Vec3 arm = bone->GetTransform().GetPosition() - pivot;
        // Speed grows with height above the pivot, while all parts share one spin, so the joints
        // start unstrained. With fall (1, 0, 0) and tipRate 1.6, spin is (0, 0, -1.6), and a part
        // 1.5 above the pivot gets (2.4, 0, 0) plus carry.
        rb->SetVelocity(carry + vx::Cross(spin, arm));
        rb->SetAngularVelocity(spin);
    }
}

std::vector<vx::Ref<Bone>> FindBones(vx::GameObject& soldier) {
    std::vector<vx::Ref<Bone>> out;
    for (Bone* b : soldier.GetComponentsInChildren<Bone>(true)) out.emplace_back(b);
    return out;
}

void SpawnBlood(vx::Vec3 position, vx::Quat rotation) {
    GameController* hub = GameController::_I.Get();
    if (hub && hub->_BloodTemplate.IsSet()) vx::Instantiate(hub->_BloodTemplate, position, rotation);
}

void TurnToward(vx::GameObject& soldier, vx::Vec3 target, float t) {
    vx::Transform& tr = soldier.GetTransform();
    const vx::Vec3 pos = tr.GetPosition();
    const vx::Vec3 offset(target.x - pos.x, 0.0f, target.z - pos.z);
    const vx::Vec3 fwd = tr.GetForward();
    // The offset keeps its length, so a distant target turns the soldier faster. Facing +z with t
    // = 0.1, a target 10 units along +x gives (1, 0, 0.9), about 48 degrees; at 1 unit it gives
    // (0.1, 0, 0.9), about 6.
    vx::Vec3 next = fwd + (offset - fwd) * vx::Clamp01(t);
    next.y = 0.0f;
    // Forward and offset can cancel out, as when t is 1 and the target is at the soldier's own
    // position; the rotation then stays as it was.
    if (vx::LengthSq(next) < 1e-12f) return;
    tr.SetRotation(vx::LookRotation(vx::Normalize(next)));
}

}  // namespace fighter
