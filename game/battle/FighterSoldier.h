#pragma once
// FighterSoldier: what the melee and the ranged soldier share. Both walk on a navigation agent
// at default speeds that drop to a crawl while they fight, are put back onto the navigation
// mesh shortly after they are made, drive "Run" and "Attack" on their animator, cool down after
// losing a target, and fall as ragdolls when they die (tipping over whole past the scene's
// RagdollBudget). Each kind adds its own per-frame fight logic (MainUpdate) and its own
// ragdoll layer.

#include "game/battle/Soldier.h"

#include <memory>
#include <vector>

class Bone;

class FighterSoldier : public Soldier {
    VX_OPERATIONS(FighterSoldier, Soldier, VX_OP(NavmeshCorrection), VX_OP(ActivateRagdoll))
public:
    // --- walking ---
    float _DefaultSpeed = 8.0f;          // agent speed, units/s
    float _DefaultAngularSpeed = 400.0f; // agent turn speed, degrees/s
    float _DefaultAcceleration = 80.0f;  // agent acceleration, units/s^2

    // --- body ---
    vx::Ref<vx::Animator> _Animator;     // receives "Run" and "Attack"
    std::vector<vx::Ref<Bone>> _MyBones; // body parts: arrow hits while alive, ragdoll once dead

    // --- fighting ---
    bool _CanFight = true;               // cleared when the target is out of pursuit range
    float _CanFightTimer = 0.0f;         // age of the cool-down, seconds
    bool _HasTarget = false;             // the agent's destination is the target

    void Die() override;
    void SetGroupCommand() override;

    // Speed, acceleration and turn speed of the agent. Below 0.1 the agent stops and is
    // disabled; otherwise a registered soldier's agent is enabled again (not while the pro
    // editing tools are on: the ground-height corrector keeps it off then).
    void SetSpeed(float pSpeed, float pAcceleration, float pAngularSpeed);
    // Outside the sandbox, disables and re-enables the agent so that it is put back onto the mesh.
    void NavmeshCorrection();
    // Every body part learns which soldier it belongs to.
    void SetBonesSoldier();
    // In a sandbox scene the soldier keeps to the ground while the terrain is reshaped.
    void AttachSandboxHeightCorrector();
    // Lets the body fall: capsule gone, body parts under physics, animator off.
    virtual void ActivateRagdoll() = 0;

protected:
    // Agent speed while fighting; 0.1 keeps the agent enabled.
    static constexpr float kFightSpeed = 0.1f;

    // The two animation parameters a fighter drives every frame.
    enum class AnimBool { Run, Attack };
    void SetAnimBool(AnimBool which, bool value);
    // Counts the cool-down of `_CanFight` on; it is set again once it lasted longer than `seconds`.
    void CoolDown(float dt, float seconds);
    // "Run" follows the agent's speed: on above `threshold` units/s.
    void UpdateRunBool(vx::NavMeshAgent* agent, float threshold);
    // The target is gone: a soldier that was chasing it stops where it stands (when it may fight).
    void DropChase();
    // The shared ragdoll: parts move to `layer` when it is >= 0.
    void ReleaseBody(int layer);
    static constexpr float kFallTipRate = 1.6f;  // rad/s a falling body starts tipping at
    // A body tipped over whole (past the ragdoll budget): feet to head, and how far its middle
    // sits above the ground lying on its back or on its side.
    static constexpr float kBodyLength = 1.9f;
    static constexpr float kLyingDepth = 0.15f;
    static constexpr float kLyingWidth = 0.42f;

private:
    // The parameters' indices in the animator's controller, looked up once per controller.
    std::weak_ptr<const void> animController_;
    int animParams_[2] = {-1, -1};
};
