#pragma once
// RagdollSettler: put on a fallen soldier. Once every body part has come to rest (or after a
// time limit), the parts turn kinematic and leave the physics world: the corpse keeps its pose
// and costs nothing, where a pile of awake ragdolls would otherwise dominate a long battle.
// Then (or when removed first) its place in the scene's RagdollBudget is free again.

#include "engine/core/Behaviour.h"

#include <vector>

namespace vx {
class Rigidbody;
}

class RagdollSettler : public vx::Behaviour {
    VX_OPERATIONS(RagdollSettler, vx::Behaviour, VX_OP(CheckRest))

    static constexpr float kFirstCheck = 1.0f;    // seconds after the fall
    static constexpr float kCheckPeriod = 0.25f;  // seconds between checks
    static constexpr float kRestSpeed = 0.15f;    // units/s below which a part is at rest
    // rad/s below which a resting part's turning does not count: parts in contact with the
    // ground and each other keep a small solver twitch, mostly about their own long axis,
    // that never dies down and that nobody can see.
    static constexpr float kRestSpin = 2.0f;
    static constexpr float kLatestFreeze = 4.0f;  // seconds after the fall: frozen whatever it does

    std::vector<vx::Ref<vx::Rigidbody>> _Parts;  // the body parts' bodies

    void Start() override;
    void OnDestroy() override;
    void CheckRest();
    bool IsFrozen() const { return frozen_; }

private:
    void Freeze();
    // Frees this body's place in the scene's ragdoll budget (once).
    void GiveBack();
    float waited_ = 0.0f;
    bool frozen_ = false;
    bool gaveBack_ = false;
};
