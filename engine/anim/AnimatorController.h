// Animator controllers: the shared definition of an animation state machine.
//
// A controller holds parameters (bool, int, float, trigger) with defaults, states (each playing
// one clip at a speed) and transitions (from one state, or from any state) guarded by
// conditions, an optional exit time and a blend duration. It is built once in code by content
// and shared read-only by every Animator that uses it (hold it in a shared_ptr).
//
// Building:
//   auto c = std::make_shared<vx::AnimatorController>("Soldier");
//   c->AddParameter("Run", vx::AnimatorParameterType::Bool);
//   int idle = c->AddState("Idle", idleClip);          // the first state is the default state
//   int run = c->AddState("Run", runClip);
//   c->AddTransition(idle, run).If("Run").SetDuration(0.1f);
//   c->AddTransition(run, idle).IfNot("Run").SetDuration(0.1f);
//   c->AddAnyStateTransition(dead).If("Dead");
//
// Rules:
// - Parameters must be added before conditions name them; a condition on an unknown parameter
//   (or of the wrong kind) logs an error and never holds.
// - A transition with neither a condition nor an exit time never fires (it would fire every
//   frame).
// - Transitions are tried in order: any-state transitions first, then the current state's.
// - The triggers named by the conditions of a transition that fires are consumed.
#pragma once

#include "engine/anim/AnimationClip.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx {

enum class AnimatorParameterType { Bool, Int, Float, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultBool = false;   // Bool
    int defaultInt = 0;         // Int
    float defaultFloat = 0.0f;  // Float
};

// How a condition compares its parameter. If/IfNot test a bool (or a trigger, If only);
// Equals/NotEqual test an int; Greater/Less test an int or a float against the threshold.
enum class AnimatorConditionMode { If, IfNot, Equals, NotEqual, Greater, Less };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int parameter = -1;      // index into the controller's parameters; -1: never holds
    float threshold = 0.0f;  // compared with int parameters as an int
};

constexpr int kAnyState = -1;

struct AnimatorTransition {
    int from = kAnyState;  // state index, or kAnyState
    int to = 0;            // state index
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;       // normalised time of the source state (1 = one clip length)
    float duration = 0.0f;       // blend length in seconds (0: switch at once)
    float offset = 0.0f;         // normalised start time in the destination state
    bool canTransitionToSelf = false;  // any-state transitions only: may restart the current state

    // Builders (the controller fills in parameter indices; see AnimatorController::AddTransition).
    AnimatorTransition& If(std::string_view parameter);
    AnimatorTransition& IfNot(std::string_view parameter);
    AnimatorTransition& Equals(std::string_view parameter, int value);
    AnimatorTransition& NotEqual(std::string_view parameter, int value);
    AnimatorTransition& Greater(std::string_view parameter, float value);
    AnimatorTransition& Less(std::string_view parameter, float value);
    AnimatorTransition& SetExitTime(float normalizedTime);
    AnimatorTransition& SetDuration(float seconds);
    AnimatorTransition& SetOffset(float normalizedTime);
    AnimatorTransition& SetCanTransitionToSelf(bool value);

private:
    friend class AnimatorController;
    AnimatorTransition& Add(AnimatorConditionMode mode, std::string_view parameter, float threshold);
    const class AnimatorController* owner_ = nullptr;
};

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip;  // may be null: an empty state of length 0 with no events
    float speed = 1.0f;     // multiplies the animator's speed; negative values are treated as 0
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name = {});
    AnimatorController(const AnimatorController&) = delete;
    AnimatorController& operator=(const AnimatorController&) = delete;

    const std::string& GetName() const { return name_; }

    // --- parameters ---
    // Adds a parameter and returns its index; a name already present returns the existing index
    // (logging a warning when its type differs).
    int AddParameter(std::string name, AnimatorParameterType type);
    int AddBool(std::string name, bool defaultValue = false);
    int AddInt(std::string name, int defaultValue = 0);
    int AddFloat(std::string name, float defaultValue = 0.0f);
    int AddTrigger(std::string name);
    // Index of the parameter named `name`, or -1. Cost: one hash lookup.
    int FindParameter(std::string_view name) const;
    const std::vector<AnimatorParameter>& GetParameters() const { return parameters_; }

    // --- states ---
    // Adds a state and returns its index. The first state added is the default state.
    int AddState(std::string name, AnimationClipPtr clip, float speed = 1.0f);
    // Index of the state named `name`, or -1.
    int FindState(std::string_view name) const;
    const std::vector<AnimatorState>& GetStates() const { return states_; }
    int GetDefaultState() const { return defaultState_; }
    void SetDefaultState(int state);

    // --- transitions ---
    // Adds a transition from state `from` to state `to`; chain builders on the result. The
    // reference is valid until the next AddTransition / AddAnyStateTransition.
    AnimatorTransition& AddTransition(int from, int to);
    AnimatorTransition& AddAnyStateTransition(int to);
    const std::vector<AnimatorTransition>& GetTransitions() const { return transitions_; }
    // Indices into GetTransitions(): any-state ones, and those leaving `state`, in order.
    const std::vector<int>& GetAnyStateTransitions() const { return anyState_; }
    const std::vector<int>& GetTransitionsFrom(int state) const;

    // --- bindings ---
    // Every distinct track path of every state's clip; index = binding id. Animators resolve
    // these once to the transforms they pose.
    const std::vector<std::string>& GetBindingPaths() const { return bindingPaths_; }
    // Per state: for each track of its clip (same order as clip->GetTracks()), its binding id.
    const std::vector<int>& GetStateBindings(int state) const { return stateBindings_[state]; }

private:
    friend struct AnimatorTransition;
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameMap = std::unordered_map<std::string, int, StringHash, std::equal_to<>>;

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    NameMap parameterIndex_;
    std::vector<AnimatorState> states_;
    NameMap stateIndex_;
    int defaultState_ = 0;
    std::vector<AnimatorTransition> transitions_;
    std::vector<int> anyState_;
    std::vector<std::vector<int>> fromState_;
    std::vector<std::string> bindingPaths_;
    NameMap bindingIndex_;
    std::vector<std::vector<int>> stateBindings_;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

}  // namespace vx
