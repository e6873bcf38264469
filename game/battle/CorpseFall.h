#pragma once
// CorpseFall: a fallen body that tips over whole, about its feet, instead of as a simulated
// ragdoll (when the scene's RagdollBudget is spent). The body parts stay out of the physics
// world, as a settled ragdoll's do; the soldier's object turns a quarter turn toward
// `fallDirection` at the pace of a falling body, lifted by the thickness of the body so that
// it lies on the ground, then the behaviour removes itself.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

class CorpseFall : public vx::Behaviour {
public:
    static constexpr float kDuration = 0.8f;  // seconds from upright to lying

    vx::Vec3 fallDirection{0.0f, 0.0f, 1.0f};  // horizontal, toward where the head lands
    float lift = 0.15f;                        // units the lying body's middle sits above its feet
    float finalAngle = 90.0f;                  // degrees turned at the end (less on rising ground)

    void Start() override;
    void Update() override;

private:
    vx::Vec3 feet_{0.0f};
    vx::Quat upright_{1.0f, 0.0f, 0.0f, 0.0f};
    vx::Vec3 axis_{1.0f, 0.0f, 0.0f};
    float elapsed_ = 0.0f;
    bool done_ = false;
};
