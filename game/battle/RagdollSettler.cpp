/*
 * Polls a fallen body's parts until they are still, then takes them out of the simulation. Start
 * schedules CheckRest, which ends in Freeze, and Freeze cancels the polling. Freeze and OnDestroy
 * both reach GiveBack, and the first to arrive returns the budget place.
 */
#include "game/battle/RagdollSettler.h"

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/battle/RagdollBudget.h"

void RagdollSettler::Start() { InvokeRepeating("CheckRest", kFirstCheck, kCheckPeriod); }

void RagdollSettler::CheckRest() {
    // The first call adds 1.0 and later ones 0.25, so the 4.0 limit falls on the thirteenth check.
    waited_ += waited_ == 0.0f ? kFirstCheck : kCheckPeriod;
    bool resting = true;
    for (const vx::Ref<vx::Rigidbody>& ref : _Parts) {
        const vx::Rigidbody* rb = ref.Get();
        // Missing, kinematic and sleeping parts count as resting, so an empty list freezes at the
        // first check.
        if (!rb || rb->IsKinematic() || rb->IsSleeping()) continue;
        if (vx::Length(rb->GetVelocity()) > kRestSpeed || vx::Length(rb->GetAngularVelocity()) > kRestSpin) {
            resting = false;
            break;
        }
    }
    if (resting || waited_ >= kLatestFreeze) Freeze();
}

void RagdollSettler::Freeze() {
    // Nothing meets the dead (arrows fly through them, the living walk through them), so the
    // parts leave the physics world altogether: a field of thousands of corpses costs nothing.
    for (const vx::Ref<vx::Rigidbody>& ref : _Parts)
        if (vx::Rigidbody* rb = ref.Get()) {
            rb->SetKinematic(true);
            vx::GameObject& part = rb->GetGameObject();
            if (vx::CharacterJoint* joint = part.GetComponent<vx::CharacterJoint>()) joint->SetEnabled(false);
            for (vx::Collider* c : part.GetComponents<vx::Collider>()) c->SetEnabled(false);
            rb->SetEnabled(false);
        }
    frozen_ = true;
    CancelInvoke();
    GiveBack();
}

void RagdollSettler::OnDestroy() { GiveBack(); }

void RagdollSettler::GiveBack() {
    if (gaveBack_) return;
    // Marked here so that destruction after a freeze cannot free another body's place.
    gaveBack_ = true;
    if (RagdollBudget* budget = GetScene().GetSystem<RagdollBudget>()) budget->Give();
}
