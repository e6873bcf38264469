/*
 * Builds the definition of an animation state machine and answers index lookups on it. Parameters,
 * states and binding paths sit in vectors, with hash maps from name to index beside them, and
 * transitions and conditions refer to them by index. AddTransition hands out a transition that
 * points back to its controller, so the chained builders can turn a parameter name into an index
 * and check that its kind suits the test. A mistake is logged and leaves a condition that never
 * holds or a transition that never fires. Parameters and states therefore have to be added before
 * the transitions that name them.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/Log.h"

namespace vx {

namespace {
// Returned by GetTransitionsFrom for an index out of range, such as -1, so that a reference can be
// given back in that case too.
const std::vector<int> kNoTransitions;

const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Whether a condition mode can test a parameter of the given kind.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case AnimatorConditionMode::If:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case AnimatorConditionMode::IfNot:
            return type == AnimatorParameterType::Bool;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
            return type == AnimatorParameterType::Int;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return type == AnimatorParameterType::Int || type == AnimatorParameterType::Float;
    }
    return false;
}
}  // namespace

// --- transition builders ---------------------------------------------------------------------

AnimatorTransition& AnimatorTransition::Add(AnimatorConditionMode mode, std::string_view parameter,
                                            float threshold) {
    AnimatorCondition c;
    c.mode = mode;
    c.threshold = threshold;
    int index = owner_ ? owner_->FindParameter(parameter) : -1;
    if (index < 0) {
        VX_ERROR("Animator controller '" << (owner_ ? owner_->GetName() : std::string()) << "': condition on unknown parameter '"
                                         << parameter << "'");
    } else if (!ModeFits(mode, owner_->GetParameters()[static_cast<size_t>(index)].type)) {
        VX_ERROR("Animator controller '" << owner_->GetName() << "': parameter '" << parameter << "' is a "
                                         << TypeName(owner_->GetParameters()[static_cast<size_t>(index)].type)
                                         << " and cannot be tested so");
        index = -1;
    }
    // The condition is kept even with index -1. Such a condition never holds and a transition
    // needs all its conditions, so a misspelt name keeps the transition closed; dropping the
    // condition would leave If("Run").If("Typo") firing on Run alone.
    c.parameter = index;
    conditions.push_back(c);
    return *this;
}

AnimatorTransition& AnimatorTransition::If(std::string_view p) { return Add(AnimatorConditionMode::If, p, 0.0f); }
AnimatorTransition& AnimatorTransition::IfNot(std::string_view p) { return Add(AnimatorConditionMode::IfNot, p, 0.0f); }
// The int is carried in the float threshold and cast back when tested, which is exact for
// magnitudes up to 16777216.
AnimatorTransition& AnimatorTransition::Equals(std::string_view p, int v) {
    return Add(AnimatorConditionMode::Equals, p, static_cast<float>(v));
}
AnimatorTransition& AnimatorTransition::NotEqual(std::string_view p, int v) {
    return Add(AnimatorConditionMode::NotEqual, p, static_cast<float>(v));
}
AnimatorTransition& AnimatorTransition::Greater(std::string_view p, float v) {
    return Add(AnimatorConditionMode::Greater, p, v);
}
AnimatorTransition& AnimatorTransition::Less(std::string_view p, float v) {
    return Add(AnimatorConditionMode::Less, p, v);
}
// Having an exit time is also what lets a transition without conditions fire. Negative times count
// as 0; values above 1 are kept, so 1.5 means one and a half clip lengths.
AnimatorTransition& AnimatorTransition::SetExitTime(float normalizedTime) {
    hasExitTime = true;
    exitTime = normalizedTime < 0.0f ? 0.0f : normalizedTime;
    return *this;
}
AnimatorTransition& AnimatorTransition::SetDuration(float seconds) {
    duration = seconds < 0.0f ? 0.0f : seconds;
    return *this;
}
AnimatorTransition& AnimatorTransition::SetOffset(float normalizedTime) {
    offset = normalizedTime < 0.0f ? 0.0f : normalizedTime;
    return *this;
}
AnimatorTransition& AnimatorTransition::SetCanTransitionToSelf(bool value) {
    canTransitionToSelf = value;
    return *this;
}

// --- controller --------------------------------------------------------------------------------

AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {}

int AnimatorController::AddParameter(std::string name, AnimatorParameterType type) {
    // A repeated name must not get a second slot, because conditions already built refer to the
    // first one by index. The existing kind wins.
    if (auto it = parameterIndex_.find(name); it != parameterIndex_.end()) {
        if (parameters_[static_cast<size_t>(it->second)].type != type)
            VX_WARN("Animator controller '" << name_ << "': parameter '" << name << "' already exists as a "
                                            << TypeName(parameters_[static_cast<size_t>(it->second)].type));
        return it->second;
    }
    int index = static_cast<int>(parameters_.size());
    AnimatorParameter p;
    p.name = name;
    p.type = type;
    parameters_.push_back(std::move(p));
    parameterIndex_.emplace(std::move(name), index);
    return index;
}

// AddParameter returns the existing index for a known name, so adding it again replaces its
// default. A state machine reads the defaults when it resets, not while it runs.
int AnimatorController::AddBool(std::string name, bool defaultValue) {
    int i = AddParameter(std::move(name), AnimatorParameterType::Bool);
    parameters_[static_cast<size_t>(i)].defaultBool = defaultValue;
    return i;
}
int AnimatorController::AddInt(std::string name, int defaultValue) {
    int i = AddParameter(std::move(name), AnimatorParameterType::Int);
    parameters_[static_cast<size_t>(i)].defaultInt = defaultValue;
    return i;
}
int AnimatorController::AddFloat(std::string name, float defaultValue) {
    int i = AddParameter(std::move(name), AnimatorParameterType::Float);
    parameters_[static_cast<size_t>(i)].defaultFloat = defaultValue;
    return i;
}
int AnimatorController::AddTrigger(std::string name) {
    return AddParameter(std::move(name), AnimatorParameterType::Trigger);
}

int AnimatorController::FindParameter(std::string_view name) const {
    auto it = parameterIndex_.find(name);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::AddState(std::string name, AnimationClipPtr clip, float speed) {
    // The first definition stands: the clip and speed given with a repeated name are dropped.
    if (auto it = stateIndex_.find(name); it != stateIndex_.end()) {
        VX_WARN("Animator controller '" << name_ << "': state '" << name << "' already exists");
        return it->second;
    }
    int index = static_cast<int>(states_.size());
    std::vector<int> bindings;
    if (clip) {
        for (const AnimationTrack& track : clip->GetTracks()) {
            // emplace leaves an existing path alone and yields its id, so clips that share a path
            // share one binding. If the first clip has tracks "Torso" and "Torso/ArmR", their ids
            // are 0 and 1; a second clip with only "Torso/ArmR" gets the list {1}.
            auto [it, added] = bindingIndex_.emplace(track.path, static_cast<int>(bindingPaths_.size()));
            if (added) bindingPaths_.push_back(track.path);
            bindings.push_back(it->second);
        }
    }
    // states_, fromState_ and stateBindings_ grow together, one entry per state, so a state index
    // is valid in all three.
    states_.push_back(AnimatorState{name, std::move(clip), speed < 0.0f ? 0.0f : speed});
    stateIndex_.emplace(std::move(name), index);
    fromState_.emplace_back();
    stateBindings_.push_back(std::move(bindings));
    return index;
}

int AnimatorController::FindState(std::string_view name) const {
    auto it = stateIndex_.find(name);
    return it == stateIndex_.end() ? -1 : it->second;
}

// An index that names no state is ignored and the earlier default stays.
void AnimatorController::SetDefaultState(int state) {
    if (state >= 0 && state < static_cast<int>(states_.size())) defaultState_ = state;
}

AnimatorTransition& AnimatorController::AddTransition(int from, int to) {
    int n = static_cast<int>(states_.size());
    bool valid = to >= 0 && to < n && (from == kAnyState || (from >= 0 && from < n));
    if (!valid) VX_ERROR("Animator controller '" << name_ << "': transition " << from << " -> " << to << " names no state");
    AnimatorTransition t;
    t.from = valid ? from : -2;  // -2: an invalid transition that is never taken
    t.to = valid ? to : 0;
    t.owner_ = this;
    int index = static_cast<int>(transitions_.size());
    transitions_.push_back(std::move(t));
    // An invalid transition is stored so that the builders have something to work on, but it is
    // listed neither under a state nor as any-state, so a walk over those lists never meets it.
    if (valid) {
        if (from == kAnyState)
            anyState_.push_back(index);
        else
            fromState_[static_cast<size_t>(from)].push_back(index);
    }
    return transitions_.back();
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(int to) { return AddTransition(kAnyState, to); }

const std::vector<int>& AnimatorController::GetTransitionsFrom(int state) const {
    if (state < 0 || state >= static_cast<int>(fromState_.size())) return kNoTransitions;
    return fromState_[static_cast<size_t>(state)];
}

}  // namespace vx
