// AnimationSystem: advances every enabled Animator of a scene once per frame.
//
// It runs in the frame's PostUpdate phase (after the behaviours' Update and the scheduled
// operations) with the scaled frame time, so a time scale of 0 stops every animation and its
// events. Animators register themselves while enabled; an animator enabled during the pass
// starts advancing next frame, one disabled during the pass is skipped from then on.
// Cost per frame: one state-machine step per animator, plus pose blending for those that apply
// poses (switch poses off scene-wide for headless battles: events still fire).
// Headless, with several workers: an advance that reports no event changes nothing but its own
// machine, so such advances (found on the worker pool) are put off and run on the pool after
// the others. Reading or changing a put-off animator in between (from an event handler) makes
// it advance first when its place in the order has passed, or at its place when it comes
// later: every animator advances, and is seen, as in the plain order, with any number of
// workers.
#pragma once

#include "engine/core/SceneSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

class Animator;

class AnimationSystem : public SceneSystem {
public:
    void PostUpdate(float dt) override;

    // Scene-wide switch for writing poses (default true). Per-animator SetApplyPose also applies.
    void SetApplyPoses(bool apply) { applyPoses_ = apply; }
    bool GetApplyPoses() const { return applyPoses_; }

    // Number of animators currently advancing.
    size_t GetAnimatorCount() const { return animators_.size() - holes_; }

private:
    friend class Animator;
    void Add(Animator* a);
    void Remove(Animator* a);
    void Compact();
    // A put-off animator is about to be read or changed.
    void Settle(Animator& a);

    std::vector<Animator*> animators_;
    size_t holes_ = 0;  // null entries left by removals during a pass
    bool updating_ = false;
    bool applyPoses_ = true;
    // The pass under way: the index it has reached, its time step, which advances are put off.
    size_t cursor_ = 0;
    float dt_ = 0.0f;
    std::vector<uint8_t> putOff_;
};

}  // namespace vx
