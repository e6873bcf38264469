#pragma once
// RagdollBudget: how many fallen bodies a scene simulates as jointed ragdolls at once. A large
// battle loses dozens of soldiers a second, and each falling ragdoll (seven bodies, six joints,
// ground contacts) costs the physics world about as much as a hundred living soldiers. Past
// the budget a body tips over whole instead (CorpseFall) and lies as the ragdoll would.
// Once half the budget is in use, the rest is kept for the fallen near the main camera, where
// the player can see the difference. Small battles never reach it.

#include "engine/core/SceneSystem.h"
#include "engine/math/Math.h"

class RagdollBudget : public vx::SceneSystem {
public:
    static constexpr int kMaxFalling = 12;        // ragdolls under simulation at the same time
    static constexpr float kNearCamera = 120.0f;  // units from the main camera that count as near

    // Takes a place for one more ragdoll falling at `at`; false when the budget is spent (or
    // half spent and `at` is far from the main camera).
    bool TryTake(vx::Vec3 at);
    // A ragdoll came to rest (or was removed): its place is free.
    void Give() {
        if (falling_ > 0) --falling_;
    }
    int GetFalling() const { return falling_; }
    void OnSceneLoaded() override { falling_ = 0; }

private:
    int falling_ = 0;
};
