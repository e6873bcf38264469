/*
 * Runs one instance of a controller's state machine, keeping the parameter values, the current
 * state and, during a blend, the next state, while the definition stays in the shared controller.
 * Advance takes a ready transition, moves the clip times, delivers the events passed and finishes
 * the blend, in that order. AdvanceIsQuiet goes through the same steps without changing anything,
 * to tell whether events would be delivered. State changes asked for by Play, CrossFade or a
 * transition end in EnterState or StartTransition, and both raise playSerial_. That serial tells
 * event delivery that a handler switched states, and tells TransitionToTake that its last result
 * is out of date.
 */
#include "engine/anim/AnimatorStateMachine.h"

#include <cmath>

namespace vx {

namespace {
// Most loops one advance reports events for (a huge frame time must not stall the frame).
constexpr double kMaxLoopsPerAdvance = 64.0;

// Calls deliver(e) for every event of `clip` whose time clip time passes going from prev to
// cur, in time order (once per loop of a looping clip); stops, returning true, at the first
// call that returns false.
template <class Deliver>
bool ForEachEventPassed(const AnimationClip& clip, double prev, double cur, Deliver&& deliver) {
    double len = clip.GetLength();
    if (!clip.IsLooping() || len <= 0.0) {
        // The range includes prev but not cur, so back-to-back advances deliver an event once: one
        // at 0.25 is skipped going from 0.2 to 0.25 and delivered going from 0.25 to 0.3. Clip
        // time is not clamped to the length, so an event at the very end is passed too.
        for (const AnimationEvent& e : clip.GetEvents())
            if (prev <= e.time && e.time < cur && !deliver(e)) return true;
        return false;
    }
    // Looping: an event at e fires at every e + k*len in [prev, cur), in time order.
    double kFirst = std::floor(prev / len) - 1.0;
    // With length 2, an event at 0.5, prev 1.9 and cur 4.6, k runs from -1 to 2 and the event
    // fires at 2.5 and 4.5. Starting one loop early catches an event placed at the clip's end:
    // with prev 2.0, an event at 2.0 belongs to k = 0, not k = 1.
    double kLast = std::floor(cur / len);
    // Gives up the oldest loops and keeps the latest ones.
    if (kLast - kFirst > kMaxLoopsPerAdvance) kFirst = kLast - kMaxLoopsPerAdvance;
    for (double k = kFirst; k <= kLast; k += 1.0) {
        for (const AnimationEvent& e : clip.GetEvents()) {
            double at = e.time + k * len;
            if (at >= prev && at < cur && !deliver(e)) return true;
        }
    }
    return false;
}
}  // namespace

void AnimatorStateMachine::SetController(AnimatorControllerPtr controller) {
    controller_ = std::move(controller);
    Reset();
}

void AnimatorStateMachine::Reset() {
    values_.clear();
    current_ = -1;
    next_ = -1;
    currentTime_ = prevTime_ = nextTime_ = 0.0;
    blendElapsed_ = blendDuration_ = 0.0f;
    // Raised even when the controller is null, so an event delivery that is under way when a
    // handler swaps the controller stops.
    ++playSerial_;
    if (!controller_) return;
    for (const AnimatorParameter& p : controller_->GetParameters()) {
        // Values are pushed in the controller's parameter order, so a parameter index also indexes
        // values_. Triggers start unset, as they have no default.
        Value v;
        switch (p.type) {
            case AnimatorParameterType::Bool: v.i = p.defaultBool ? 1 : 0; break;
            case AnimatorParameterType::Int: v.i = p.defaultInt; v.f = static_cast<float>(p.defaultInt); break;
            case AnimatorParameterType::Float: v.f = p.defaultFloat; break;
            case AnimatorParameterType::Trigger: break;
        }
        values_.push_back(v);
    }
    // Without states current_ stays -1, which makes Advance do nothing.
    if (!controller_->GetStates().empty()) EnterState(controller_->GetDefaultState(), 0.0f);
}

// --- parameters --------------------------------------------------------------------------------

int AnimatorStateMachine::ParamIndex(std::string_view name, AnimatorParameterType type) const {
    // The kind must match exactly: SetFloat on an int parameter finds nothing, returns false and
    // writes nothing.
    if (!controller_) return -1;
    int i = controller_->FindParameter(name);
    if (i < 0 || controller_->GetParameters()[static_cast<size_t>(i)].type != type) return -1;
    return i;
}

bool AnimatorStateMachine::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

bool AnimatorStateMachine::SetBool(std::string_view name, bool value) {
    int i = ParamIndex(name, AnimatorParameterType::Bool);
    if (i < 0) return false;
    WriteInt(i, value ? 1 : 0);
    return true;
}
bool AnimatorStateMachine::GetBool(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::Bool);
    return i >= 0 && values_[static_cast<size_t>(i)].i != 0;
}
bool AnimatorStateMachine::SetInteger(std::string_view name, int value) {
    int i = ParamIndex(name, AnimatorParameterType::Int);
    if (i < 0) return false;
    // Goes through the index overload so that the int and float halves of the value stay equal.
    SetInteger(i, value);
    return true;
}
int AnimatorStateMachine::GetInteger(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::Int);
    return i < 0 ? 0 : values_[static_cast<size_t>(i)].i;
}
bool AnimatorStateMachine::SetFloat(std::string_view name, float value) {
    int i = ParamIndex(name, AnimatorParameterType::Float);
    if (i < 0) return false;
    WriteFloat(i, value);
    return true;
}
float AnimatorStateMachine::GetFloat(std::string_view name) const {
    int i = ParamIndex(name, AnimatorParameterType::Float);
    return i < 0 ? 0.0f : values_[static_cast<size_t>(i)].f;
}
bool AnimatorStateMachine::SetTrigger(std::string_view name) {
    int i = ParamIndex(name, AnimatorParameterType::Trigger);
    if (i < 0) return false;
    WriteInt(i, 1);
    return true;
}
bool AnimatorStateMachine::ResetTrigger(std::string_view name) {
    int i = ParamIndex(name, AnimatorParameterType::Trigger);
    if (i < 0) return false;
    WriteInt(i, 0);
    return true;
}

// The overloads by index check the range but not the kind, so the caller has to look the index up
// for the right kind. An index of -1 is ignored.
void AnimatorStateMachine::SetBool(int p, bool value) {
    if (p >= 0 && p < static_cast<int>(values_.size())) WriteInt(p, value ? 1 : 0);
}
void AnimatorStateMachine::SetInteger(int p, int value) {
    if (p >= 0 && p < static_cast<int>(values_.size())) {
        WriteInt(p, value);
        WriteFloat(p, static_cast<float>(value));
    }
}
void AnimatorStateMachine::SetFloat(int p, float value) {
    if (p >= 0 && p < static_cast<int>(values_.size())) WriteFloat(p, value);
}
bool AnimatorStateMachine::GetBool(int p) const {
    return p >= 0 && p < static_cast<int>(values_.size()) && values_[static_cast<size_t>(p)].i != 0;
}
int AnimatorStateMachine::GetInteger(int p) const {
    return p >= 0 && p < static_cast<int>(values_.size()) ? values_[static_cast<size_t>(p)].i : 0;
}
float AnimatorStateMachine::GetFloat(int p) const {
    return p >= 0 && p < static_cast<int>(values_.size()) ? values_[static_cast<size_t>(p)].f : 0.0f;
}

// --- states ------------------------------------------------------------------------------------

float AnimatorStateMachine::StateLength(int state) const {
    const AnimatorState& s = controller_->GetStates()[static_cast<size_t>(state)];
    return s.clip ? s.clip->GetLength() : 0.0f;
}

float AnimatorStateMachine::StateSpeed(int state) const {
    return controller_->GetStates()[static_cast<size_t>(state)].speed;
}

bool AnimatorStateMachine::IsLooping(int state) const {
    const AnimatorState& s = controller_->GetStates()[static_cast<size_t>(state)];
    return s.clip && s.clip->IsLooping();
}

void AnimatorStateMachine::EnterState(int state, float normalizedTime) {
    current_ = state;
    next_ = -1;
    // Turns normalised time into seconds: 0.5 in a 2 second clip starts at 1.0. Setting prevTime_
    // to the same value means nothing before the start counts as passed, while an event exactly at
    // the start is delivered by the next advance that moves time.
    currentTime_ = prevTime_ = static_cast<double>(normalizedTime) * StateLength(state);
    blendElapsed_ = blendDuration_ = 0.0f;
    ++playSerial_;
}

bool AnimatorStateMachine::Play(std::string_view state, float normalizedTime) {
    return controller_ && Play(controller_->FindState(state), normalizedTime);
}

bool AnimatorStateMachine::Play(int state, float normalizedTime) {
    if (!controller_ || state < 0 || state >= static_cast<int>(controller_->GetStates().size())) return false;
    EnterState(state, normalizedTime < 0.0f ? 0.0f : normalizedTime);
    return true;
}

bool AnimatorStateMachine::CrossFade(std::string_view state, float seconds) {
    if (!controller_) return false;
    int s = controller_->FindState(state);
    if (s < 0) return false;
    // A temporary transition without conditions reuses the blend set-up of StartTransition. It is
    // started directly, so no readiness test applies and no trigger is consumed.
    AnimatorTransition t;
    t.from = current_;
    t.to = s;
    t.duration = seconds < 0.0f ? 0.0f : seconds;
    StartTransition(t);
    return true;
}

std::string_view AnimatorStateMachine::GetCurrentStateName() const {
    if (!controller_ || current_ < 0) return {};
    return controller_->GetStates()[static_cast<size_t>(current_)].name;
}

std::string_view AnimatorStateMachine::GetNextStateName() const {
    if (!controller_ || next_ < 0) return {};
    return controller_->GetStates()[static_cast<size_t>(next_)].name;
}

float AnimatorStateMachine::GetNormalizedTime() const {
    if (!controller_ || current_ < 0) return 0.0f;
    float len = StateLength(current_);
    // Not wrapped or clamped: 3 seconds into a 2 second looping clip gives 1.5. A state of length
    // 0 counts as finished.
    return len > 0.0f ? static_cast<float>(currentTime_ / len) : 1.0f;
}

float AnimatorStateMachine::GetBlendWeight() const {
    if (next_ < 0) return 0.0f;
    return blendDuration_ > 0.0f ? Clamp01(blendElapsed_ / blendDuration_) : 1.0f;
}

// --- transitions ---------------------------------------------------------------------------------

bool AnimatorStateMachine::ConditionHolds(const AnimatorCondition& c) const {
    if (c.parameter < 0 || c.parameter >= static_cast<int>(values_.size())) return false;
    const Value& v = values_[static_cast<size_t>(c.parameter)];
    bool isFloat = controller_->GetParameters()[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Float;
    switch (c.mode) {
        case AnimatorConditionMode::If: return v.i != 0;
        case AnimatorConditionMode::IfNot: return v.i == 0;
        case AnimatorConditionMode::Equals: return v.i == static_cast<int>(c.threshold);
        case AnimatorConditionMode::NotEqual: return v.i != static_cast<int>(c.threshold);
        // For an int parameter the threshold is truncated first, so Greater with 2.7 holds from 3
        // upwards.
        case AnimatorConditionMode::Greater: return isFloat ? v.f > c.threshold : v.i > static_cast<int>(c.threshold);
        case AnimatorConditionMode::Less: return isFloat ? v.f < c.threshold : v.i < static_cast<int>(c.threshold);
    }
    return false;
}

bool AnimatorStateMachine::TransitionReady(const AnimatorTransition& t) const {
    if (t.conditions.empty() && !t.hasExitTime) return false;
    for (const AnimatorCondition& c : t.conditions)
        if (!ConditionHolds(c)) return false;
    if (!t.hasExitTime) return true;
    double len = StateLength(current_);
    if (len <= 0.0) return true;  // an empty state is over at once
    double cur = currentTime_ / len;
    if (IsLooping(current_) && t.exitTime < 1.0f) {
        // Open once per loop: when the last advance passed exitTime + k.
        double prev = prevTime_ / len;
        // With exitTime 0.75, moving from 1.7 to 1.8 loops gives floor(1.05) = 1 against
        // floor(0.95) = 0, so it opens. If a condition fails at that moment, the next chance comes
        // one loop later.
        return std::floor(cur - t.exitTime) > std::floor(prev - t.exitTime) && cur > prev;
    }
    // Otherwise the exit time is a threshold: once reached it stays open, and the transition waits
    // only for its conditions.
    return cur >= t.exitTime;
}

void AnimatorStateMachine::StartTransition(const AnimatorTransition& t) {
    // Consume the triggers this transition tested.
    for (const AnimatorCondition& c : t.conditions)
        if (c.parameter >= 0 &&
            controller_->GetParameters()[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            WriteInt(c.parameter, 0);
    if (t.duration <= 0.0f || current_ < 0) {
        EnterState(t.to, t.offset);
        return;
    }
    // current_ keeps playing until the blend ends. If a blend was already running, its target is
    // replaced and the blend time starts again from 0.
    next_ = t.to;
    nextTime_ = static_cast<double>(t.offset) * StateLength(t.to);
    blendElapsed_ = 0.0f;
    blendDuration_ = t.duration;
    ++playSerial_;
}

// --- advancing -----------------------------------------------------------------------------------

bool AnimatorStateMachine::FireEvents(int state, double prev, double cur, const AnimationEventSink& sink) {
    if (!(cur > prev)) return true;
    const AnimationClipPtr& clip = controller_->GetStates()[static_cast<size_t>(state)].clip;
    if (!clip || clip->GetEvents().empty()) return true;
    // A handler may call Play or CrossFade, which raises playSerial_. Comparing with this copy
    // stops the remaining events of a state that has just been replaced.
    const uint32_t serial = playSerial_;
    auto deliver = [&](const AnimationEvent& e) {
        if (sink && !sink(*clip, e)) stopEvents_ = true;
        return !stopEvents_ && serial == playSerial_;
    };
    // True means the advance may go on; false means the sink stopped it or a handler switched
    // states.
    return !ForEachEventPassed(*clip, prev, cur, deliver);
}

bool AnimatorStateMachine::HasEvents(int state, double prev, double cur) const {
    if (!(cur > prev)) return false;
    const AnimationClipPtr& clip = controller_->GetStates()[static_cast<size_t>(state)].clip;
    if (!clip || clip->GetEvents().empty()) return false;
    // Returning false at the first event ends the search, so the result is true as soon as one
    // event is passed.
    return ForEachEventPassed(*clip, prev, cur, [](const AnimationEvent&) { return false; });
}

const AnimatorTransition* AnimatorStateMachine::TransitionToTake() const {
    const auto& all = controller_->GetTransitions();
    // If nothing changed since a check that found no transition, those without exit time are still
    // closed and are skipped. Exit-time ones also depend on clip time, which moves without
    // touching either serial.
    const bool unchanged = checkedValues_ == valuesSerial_ && checkedPlay_ == playSerial_ &&
                           checkedState_ == current_ && checkedTransitions_ == all.size();
    for (int i : controller_->GetAnyStateTransitions()) {
        const AnimatorTransition& t = all[static_cast<size_t>(i)];
        // Without this, an any-state transition on a bool that stays true would restart its own
        // state on every advance.
        if (t.to == current_ && !t.canTransitionToSelf) continue;
        if ((!unchanged || t.hasExitTime) && TransitionReady(t)) return &t;
    }
    for (int i : controller_->GetTransitionsFrom(current_)) {
        const AnimatorTransition& t = all[static_cast<size_t>(i)];
        if ((!unchanged || t.hasExitTime) && TransitionReady(t)) return &t;
    }
    return nullptr;
}

// Must mirror Advance step by step: a change to the order or the time arithmetic there has to be
// repeated here, or events would be missed. Being const, it consumes no triggers and records no
// check.
bool AnimatorStateMachine::AdvanceIsQuiet(float dt) const {
    if (!controller_ || current_ < 0) return true;
    if (!(dt > 0.0f)) dt = 0.0f;
    // The steps of Advance on copies of what they change.
    int cur = current_;
    int nxt = next_;
    double curTime = currentTime_;
    double nextTime = nextTime_;
    if (next_ < 0) {
        if (const AnimatorTransition* t = TransitionToTake()) {
            if (t->duration <= 0.0f || current_ < 0) {
                cur = t->to;
                curTime = static_cast<double>(t->offset) * StateLength(t->to);
            } else {
                nxt = t->to;
                nextTime = static_cast<double>(t->offset) * StateLength(t->to);
            }
        }
    }
    const double prev = curTime;
    curTime += static_cast<double>(dt) * StateSpeed(cur);
    const double nextPrev = nextTime;
    if (nxt >= 0) nextTime += static_cast<double>(dt) * StateSpeed(nxt);
    if (HasEvents(cur, prev, curTime)) return false;
    return !(nxt >= 0 && HasEvents(nxt, nextPrev, nextTime));
}

void AnimatorStateMachine::Advance(float dt, const AnimationEventSink& sink) {
    if (!controller_ || current_ < 0) return;
    stopEvents_ = false;
    if (!(dt > 0.0f)) dt = 0.0f;

    // 1. Transitions (not while a blend is under way). A transition without exit time depends on
    //    the parameters alone: when neither they nor the state changed since an evaluation that
    //    took nothing, such transitions are still closed and only exit-time ones are tested.
    if (next_ < 0) {
        if (const AnimatorTransition* taken = TransitionToTake()) {
            StartTransition(*taken);
        } else {
            // Recorded only when nothing was taken; a taken transition raises playSerial_, so the
            // next check is a full one.
            checkedValues_ = valuesSerial_;
            checkedPlay_ = playSerial_;
            checkedState_ = current_;
            checkedTransitions_ = controller_->GetTransitions().size();  // a controller may still be growing
        }
    }

    // 2. Advance clip time.
    const int cur = current_;
    const int nxt = next_;
    // Also kept for the next advance, whose exit-time test asks what was passed between prevTime_
    // and currentTime_.
    prevTime_ = currentTime_;
    currentTime_ += static_cast<double>(dt) * StateSpeed(cur);
    const double nextPrev = nextTime_;
    if (nxt >= 0) nextTime_ += static_cast<double>(dt) * StateSpeed(nxt);

    // 3. Events of the playing states; a Play or Stop from a handler ends this advance.
    if (!FireEvents(cur, prevTime_, currentTime_, sink)) return;
    if (nxt >= 0 && !FireEvents(nxt, nextPrev, nextTime_, sink)) return;

    // 4. Finish the blend.
    if (next_ >= 0) {
        // Blend time runs in dt, not scaled by state speed, and counts from the advance that
        // started it. A 0.1 second blend at dt 0.04 reaches 0.04, 0.08 and 0.12, so it ends on the
        // third advance.
        blendElapsed_ += dt;
        if (blendElapsed_ >= blendDuration_) {
            current_ = next_;
            next_ = -1;
            // Carries over the new state's own step, so an exit time it passed during this advance
            // is still seen by the next transition check.
            prevTime_ = nextPrev;
            currentTime_ = nextTime_;
            blendElapsed_ = blendDuration_ = 0.0f;
        }
    }
}

}  // namespace vx
