// Animator: the component that plays an AnimatorController on a scene object.
//
// - Parameters are set by name (SetBool / SetInteger / SetFloat / SetTrigger); unknown names are
//   ignored, so code may drive parameters a controller does not have.
// - The AnimationSystem advances every enabled animator once per frame, after the behaviours'
//   Update, in scaled time times GetSpeed(). A disabled animator, or one on an inactive object,
//   neither advances nor fires events; it keeps its state and continues when re-enabled.
// - Clip events call the named operation (with its argument) on every behaviour of the
//   animator's own object that has it, once per pass of the clip time over the event time.
//   If an event disables the animator (a ragdoll switching its animation off), the remaining
//   events of that frame are not delivered.
// - Poses: each clip track names a descendant by path ("Torso/ArmR"); the animator writes the
//   blended local rotation (and position, where the clip has position keys) of those parts.
//   Parts not animated by the playing states keep their own pose. SetApplyPose(false) (or
//   AnimationSystem::SetApplyPoses(false) for headless battles) skips all pose work: the state
//   machine and its events still run.
#pragma once

#include "engine/anim/AnimatorStateMachine.h"
#include "engine/core/Behaviour.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vx {

class AnimationSystem;

class Animator : public Behaviour {
public:
    Animator() = default;
    explicit Animator(AnimatorControllerPtr controller);
    ~Animator() override;

    // --- controller ---
    // Replaces the controller: parameters reset to defaults, the default state restarts and the
    // body parts are bound again on the next pose. Null leaves the animator idle.
    void SetController(AnimatorControllerPtr controller);
    const AnimatorControllerPtr& GetController() const { return machine_.GetController(); }
    bool HasController() const { return machine_.GetController() != nullptr; }

    // --- parameters ---
    bool HasParameter(std::string_view name) const { return machine_.HasParameter(name); }
    void SetBool(std::string_view name, bool value) { Machine().SetBool(name, value); }
    bool GetBool(std::string_view name) const { return Machine().GetBool(name); }
    void SetInteger(std::string_view name, int value) { Machine().SetInteger(name, value); }
    int GetInteger(std::string_view name) const { return Machine().GetInteger(name); }
    void SetFloat(std::string_view name, float value) { Machine().SetFloat(name, value); }
    float GetFloat(std::string_view name) const { return Machine().GetFloat(name); }
    void SetTrigger(std::string_view name) { Machine().SetTrigger(name); }
    void ResetTrigger(std::string_view name) { Machine().ResetTrigger(name); }
    // The controller's parameters (names and kinds), empty without a controller.
    const std::vector<AnimatorParameter>& GetParameters() const;
    // For hot paths: the index of the named parameter of that kind (-1 when the controller has
    // none), valid until the controller is replaced; writes by index ignore -1.
    int FindParameter(std::string_view name, AnimatorParameterType type) const;
    void SetBool(int parameter, bool value) { Machine().SetBool(parameter, value); }

    // --- states ---
    // Switches to a state at once; false (and nothing changes) when the state is unknown.
    bool Play(std::string_view state, float normalizedTime = 0.0f) { return Machine().Play(state, normalizedTime); }
    // Blends to a state over `seconds`.
    bool CrossFade(std::string_view state, float seconds) { return Machine().CrossFade(state, seconds); }
    std::string_view GetCurrentStateName() const { return Machine().GetCurrentStateName(); }
    bool IsInTransition() const { return Machine().IsInTransition(); }
    std::string_view GetNextStateName() const { return Machine().GetNextStateName(); }
    float GetNormalizedTime() const { return Machine().GetNormalizedTime(); }

    // --- playback ---
    // Playback speed multiplier (>= 0; default 1).
    void SetSpeed(float speed) {
        Settle();
        speed_ = speed < 0.0f ? 0.0f : speed;
    }
    float GetSpeed() const {
        Settle();
        return speed_;
    }
    // Whether this animator writes poses to its body parts (default true).
    void SetApplyPose(bool apply) { applyPose_ = apply; }
    bool GetApplyPose() const { return applyPose_; }
    // Resolves the body parts again (after the hierarchy under the object changed).
    void Rebind() { bound_ = false; }

    AnimatorStateMachine& GetStateMachine() { return Machine(); }
    const AnimatorStateMachine& GetStateMachine() const { return Machine(); }

    // Advances by `dt` seconds of scaled time (times GetSpeed()), fires events and, when
    // `applyPose`, writes the pose. Called by the AnimationSystem once per frame.
    void Tick(float dt, bool applyPose);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AnimationSystem;
    struct Binding {
        ObjectRef part;  // the posed object
        Quat restRotation = IdentityQuat();
        Vec3 restPosition{0.0f};
    };
    void Bind();
    void ApplyPose();
    void Unregister();
    // Whatever reads or changes the machine (or the speed) goes through these: an animator
    // whose quiet advance the system put off this frame takes it first when the frame's order
    // would have had it already (see AnimationSystem).
    void Settle() const {
        if (putOff_) SettleNow();
    }
    void SettleNow() const;
    AnimatorStateMachine& Machine() {
        Settle();
        return machine_;
    }
    const AnimatorStateMachine& Machine() const {
        Settle();
        return machine_;
    }

    AnimatorStateMachine machine_;
    float speed_ = 1.0f;
    bool applyPose_ = true;
    bool bound_ = false;
    std::vector<Binding> bindings_;
    // Scratch for pose blending, one entry per binding.
    std::vector<Quat> rotA_, rotB_;
    std::vector<Vec3> posA_, posB_;
    std::vector<uint8_t> mask_;
    AnimationSystem* system_ = nullptr;
    int systemIndex_ = -1;
    mutable bool putOff_ = false;  // its advance of this frame waits for the end of the system's pass
};

}  // namespace vx
