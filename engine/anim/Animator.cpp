/*
 * Advances the state machines of registered animators once per frame, sends the clip events they
 * report and writes the blended pose to the body parts. The system holds raw pointers and each
 * animator holds its index in that list, so the two must change together. PostUpdate calls Tick,
 * which advances the machine, sends events and then calls ApplyPose. In large scenes without
 * poses, quiet advances are marked first and run in a last parallel pass, or earlier through
 * Settle.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Parallel.h"
#include "engine/core/Scene.h"

#include <cmath>

namespace vx {

namespace {
// Gives GetParameters something to return by reference when there is no controller.
const std::vector<AnimatorParameter> kNoParameters;

// Tells what was sampled for a binding in this frame: A is the current state, B the next one.
enum : uint8_t { kRotA = 1, kPosA = 2, kRotB = 4, kPosB = 8 };

// Clip time to sample at `stateTime` seconds since the state started.
float SampleTime(const AnimationClip& clip, float stateTime) {
    // At 5 seconds a looping clip of length 2 is sampled at 1, any other at its end, 2. A zero
    // length returns early, as fmod by zero gives NaN.
    float len = clip.GetLength();
    if (len <= 0.0f) return 0.0f;
    if (clip.IsLooping()) return std::fmod(stateTime, len);
    return stateTime < len ? stateTime : len;
}
}  // namespace

// --- system ------------------------------------------------------------------------------------

void AnimationSystem::Add(Animator* a) {
    a->system_ = this;
    a->systemIndex_ = static_cast<int>(animators_.size());
    animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) {
    int i = a->systemIndex_;
    a->system_ = nullptr;
    a->systemIndex_ = -1;
    // Only a slot that really holds this animator may be changed.
    if (i < 0 || i >= static_cast<int>(animators_.size()) || animators_[static_cast<size_t>(i)] != a) return;
    if (updating_) {
        // Keep indices stable during the pass; compact afterwards.
        animators_[static_cast<size_t>(i)] = nullptr;
        ++holes_;
        return;
    }
    // Outside a pass the last animator fills the gap. This avoids shifting the list but changes
    // the order of advance.
    Animator* last = animators_.back();
    animators_[static_cast<size_t>(i)] = last;
    last->systemIndex_ = i;
    animators_.pop_back();
}

void AnimationSystem::Compact() {
    // Works in place: the write index never gets ahead of the entry being read.
    size_t w = 0;
    for (Animator* a : animators_) {
        if (!a) continue;
        a->systemIndex_ = static_cast<int>(w);
        animators_[w++] = a;
    }
    animators_.resize(w);
    holes_ = 0;
}

void AnimationSystem::PostUpdate(float dt) {
    updating_ = true;
    const size_t n = animators_.size();  // animators added during the pass wait for next frame
    cursor_ = 0;
    dt_ = dt;
    // Headless: the quiet advances wait for the end of the pass (see the header).
    constexpr size_t kFewest = 256;
    // Without poses a quiet advance touches only its own machine, which is what allows it to run
    // later and on another thread.
    const bool putOff = !applyPoses_ && n >= kFewest && WorkerCount() > 1;
    if (putOff) {
        // One byte per animator, so workers can write neighbouring entries at the same time; the
        // packed bits of a vector<bool> would not allow that.
        putOff_.assign(n, 0);
        ParallelFor(n, 256, [&](size_t begin, size_t end, int) {
            for (size_t i = begin; i < end; ++i) {
                if (i + 4 < end)
                    if (const Animator* ahead = animators_[i + 4]) __builtin_prefetch(ahead);
                Animator* a = animators_[i];
                // Tested with the same scaled step that Tick will use. Animators that fail the
                // other checks stay in the ordinary pass, where Tick returns at once.
                if (a && a->HasController() && !a->IsBeingDestroyed() && a->machine_.AdvanceIsQuiet(dt * a->speed_)) {
                    putOff_[i] = 1;
                    a->putOff_ = true;
                }
            }
        });
    }
    // Thousands of animators live all over the heap: each tick starts with a cache miss on the
    // animator and one on its parameters, so both are fetched a few animators ahead.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        // Settle compares against this to learn whether an animator's turn has passed.
        cursor_ = i;
        if (putOff && putOff_[i]) continue;
        if (i + kAhead < n)
            if (const Animator* ahead = animators_[i + kAhead]) __builtin_prefetch(ahead);
        if (i + kAhead / 2 < n)
            if (const Animator* near = animators_[i + kAhead / 2]) near->machine_.PrefetchParameters();
        // Entries are read by index, since an event handler may enable an animator and make the
        // vector reallocate. A null entry was removed during this pass.
        if (Animator* a = animators_[i]) a->Tick(dt, applyPoses_);
    }
    cursor_ = n;
    if (putOff) {
        ParallelFor(n, 256, [&](size_t begin, size_t end, int) {
            for (size_t i = begin; i < end; ++i) {
                if (!putOff_[i]) continue;
                // Not null here: Unregister settles an animator before its slot is emptied, and
                // that clears its mark.
                Animator* a = animators_[i];
                a->putOff_ = false;
                a->Tick(dt, false);
            }
        });
    }
    updating_ = false;
    if (holes_) Compact();
}

void AnimationSystem::Settle(Animator& a) {
    const size_t i = static_cast<size_t>(a.systemIndex_);
    // An animator added during the pass has an index past the end of the marks and was never put
    // off.
    if (i >= putOff_.size() || !putOff_[i]) return;
    // Cleared before the advance, so the closing pass can't advance it a second time.
    putOff_[i] = 0;
    // Its place has passed: it advances now, before it is read or changed. Otherwise it
    // advances at its place, as any other.
    if (i < cursor_) a.Tick(dt_, false);
}

// --- animator ----------------------------------------------------------------------------------

Animator::Animator(AnimatorControllerPtr controller) { SetController(std::move(controller)); }

Animator::~Animator() { Unregister(); }

// Const so that reading an animator can also settle it. The flag is dropped first, so the Tick
// that may follow doesn't find it still set.
void Animator::SettleNow() const {
    auto& self = const_cast<Animator&>(*this);
    self.putOff_ = false;
    if (system_) system_->Settle(self);
}

void Animator::SetController(AnimatorControllerPtr controller) {
    // An advance still owed belongs to the old controller, so it is made before the switch. The
    // bindings follow the controller's paths and are rebuilt at the next ApplyPose.
    Settle();
    machine_.SetController(std::move(controller));
    bound_ = false;
}

int Animator::FindParameter(std::string_view name, AnimatorParameterType type) const {
    const AnimatorController* c = GetController().get();
    const int i = c ? c->FindParameter(name) : -1;
    // A parameter with the right name but another type counts as not found.
    return i >= 0 && c->GetParameters()[static_cast<size_t>(i)].type == type ? i : -1;
}

const std::vector<AnimatorParameter>& Animator::GetParameters() const {
    return HasController() ? GetController()->GetParameters() : kNoParameters;
}

void Animator::OnEnable() {
    // The check keeps an animator from being listed twice, which would advance it twice per frame.
    if (!system_) GetScene().GetOrCreateSystem<AnimationSystem>().Add(this);
}

void Animator::OnDisable() { Unregister(); }

void Animator::OnDestroy() { Unregister(); }

void Animator::Unregister() {
    // Must come before Remove, which clears the system pointer and index that settling needs. A
    // repeated call finds no system and does nothing more.
    Settle();
    if (system_) system_->Remove(this);
}

void Animator::Tick(float dt, bool applyPose) {
    if (!HasController() || IsBeingDestroyed()) return;  // a destroyed object plays no more
    machine_.Advance(dt * speed_, [this](const AnimationClip&, const AnimationEvent& e) {
        GetGameObject().SendOperation(e.operation, &e.argument);
        // An event that switched this animator (or its object) off ends the frame's events.
        return system_ != nullptr && !IsBeingDestroyed();
    });
    // `system_` is checked again because an event may just have disabled this animator.
    if (applyPose && applyPose_ && system_) ApplyPose();
}

void Animator::Bind() {
    bound_ = true;
    bindings_.clear();
    if (!HasController()) return;
    const auto& paths = GetController()->GetBindingPaths();
    // One entry per path, even for a missing part, so the binding indices stored in the controller
    // stay valid.
    bindings_.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        Transform* t = paths[i].empty() ? &GetTransform() : GetTransform().Find(paths[i]);
        if (!t) continue;  // a missing body part is skipped
        bindings_[i].part = ObjectRef(&t->GetGameObject());
        // The rest pose is whatever the part holds at this moment, before this controller's first
        // pose is written.
        bindings_[i].restRotation = t->GetLocalRotation();
        bindings_[i].restPosition = t->GetLocalPosition();
    }
    rotA_.assign(paths.size(), IdentityQuat());
    rotB_.assign(paths.size(), IdentityQuat());
    posA_.assign(paths.size(), Vec3(0.0f));
    posB_.assign(paths.size(), Vec3(0.0f));
    mask_.assign(paths.size(), 0);
}

void Animator::ApplyPose() {
    if (!bound_) Bind();
    // Also covers a missing controller, for which Bind leaves the list empty; the dereference
    // below depends on it.
    if (bindings_.empty()) return;
    const AnimatorController& ctrl = *GetController();
    // The sample buffers keep values from earlier frames, so only the mask tells which are
    // current.
    std::fill(mask_.begin(), mask_.end(), uint8_t{0});

    auto sample = [&](int state, float stateTime, std::vector<Quat>& rot, std::vector<Vec3>& pos, uint8_t rotBit,
                      uint8_t posBit) {
        if (state < 0) return;
        const AnimationClipPtr& clip = ctrl.GetStates()[static_cast<size_t>(state)].clip;
        if (!clip) return;
        const float t = SampleTime(*clip, stateTime);
        const auto& tracks = clip->GetTracks();
        const auto& ids = ctrl.GetStateBindings(state);
        for (size_t k = 0; k < tracks.size(); ++k) {
            // `ids` runs parallel to the clip's tracks and gives each one its slot in the
            // bindings.
            const size_t b = static_cast<size_t>(ids[k]);
            if (!tracks[k].rotations.empty()) {
                rot[b] = tracks[k].SampleRotation(t);
                mask_[b] |= rotBit;
            }
            if (!tracks[k].positions.empty()) {
                pos[b] = tracks[k].SamplePosition(t);
                mask_[b] |= posBit;
            }
        }
    };
    const int cur = machine_.GetCurrentState();
    const int nxt = machine_.GetNextState();
    sample(cur, machine_.GetStateTime(), rotA_, posA_, kRotA, kPosA);
    sample(nxt, machine_.GetNextStateTime(), rotB_, posB_, kRotB, kPosB);
    const float w = machine_.GetBlendWeight();

    for (size_t b = 0; b < bindings_.size(); ++b) {
        const uint8_t m = mask_[b];
        // Parts that neither state animates are left as they are.
        if (!m) continue;
        GameObject* part = bindings_[b].part.Get();
        if (!part) continue;
        Transform& tr = part->GetTransform();
        if (m & (kRotA | kRotB)) {
            Quat a = (m & kRotA) ? rotA_[b] : bindings_[b].restRotation;
            // A state without keys for this part contributes its rest value. If only the next
            // state rotates it and w is 0.25, the part is a quarter of the way from rest to that
            // rotation.
            if (nxt >= 0) a = Nlerp(a, (m & kRotB) ? rotB_[b] : bindings_[b].restRotation, w);
            tr.SetLocalRotation(a);
        }
        if (m & (kPosA | kPosB)) {
            Vec3 a = (m & kPosA) ? posA_[b] : bindings_[b].restPosition;
            if (nxt >= 0) a = Lerp(a, (m & kPosB) ? posB_[b] : bindings_[b].restPosition, w);
            tr.SetLocalPosition(a);
        }
    }
}

}  // namespace vx
