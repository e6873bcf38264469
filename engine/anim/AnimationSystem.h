// AnimationSystem: advances every enabled Animator of a scene once per frame.
//
// It runs in the frame's PostUpdate phase (after the behaviours' Update and the scheduled
// operations) with the scaled frame time, so a time scale of 0 stops every animation and its
// events. Animators register themselves while enabled; an animator enabled during the pass
// starts advancing next frame, one disabled during the pass is skipped from then on.
// Cost per frame: one state-machine step per animator, plus pose blending for those that apply
// poses (switch poses off scene-wide for headless battles: events still fire).
#pragma once

#include "engine/core/SceneSystem.h"

#include <cstddef>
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

    std::vector<Animator*> animators_;
    size_t holes_ = 0;  // null entries left by removals during a pass
    bool updating_ = false;
    bool applyPoses_ = true;
};

}  // namespace vx
