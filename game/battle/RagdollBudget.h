#pragma once
// RagdollBudget: how many fallen bodies a scene simulates as jointed ragdolls at once. A large
// battle loses dozens of soldiers a second, and each falling ragdoll (seven bodies, six joints,
// ground contacts) costs the physics world about as much as a hundred living soldiers. Past
// the budget a body tips over whole instead (CorpseFall) and lies as the ragdoll would.
// Small battles never reach it.

#include "engine/core/SceneSystem.h"

class RagdollBudget : public vx::SceneSystem {
public:
    static constexpr int kMaxFalling = 12;  // ragdolls under simulation at the same time

    // Takes a place for one more falling ragdoll; false when the budget is spent.
    bool TryTake() {
        if (falling_ >= kMaxFalling) return false;
        ++falling_;
        return true;
    }
    // A ragdoll came to rest (or was removed): its place is free.
    void Give() {
        if (falling_ > 0) --falling_;
    }
    int GetFalling() const { return falling_; }
    void OnSceneLoaded() override { falling_ = 0; }

private:
    int falling_ = 0;
};
