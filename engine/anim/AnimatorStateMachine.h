// AnimatorStateMachine: the per-instance playback of a shared AnimatorController, with no tie to
// a scene. The Animator component wraps one; tests and tools can drive one directly.
//
// One Advance(dt, sink) does, in order:
//   1. evaluate transitions (any-state ones first, then the current state's) unless a blend is
//      under way; a transition that fires consumes its triggers and starts a blend (or switches
//      at once when its duration is 0);
//   2. advance the clip time of the current state (and of the destination while blending);
//   3. report every event whose time the advance passed, once per loop of the clip: an event
//      at time e fires in the advance whose span [time before, time after) holds e (so an
//      event at 0 fires on the state's first advance, and a zero advance fires nothing);
//      one long advance over several loops of a looping clip fires it once per loop;
//   4. finish the blend when its duration has elapsed.
// The event sink may change parameters, call Play or Stop; a Stop (or a sink that returns false)
// ends the delivery of further events from this advance.
#pragma once

#include "engine/anim/AnimatorController.h"

#include <functional>
#include <string_view>
#include <vector>

namespace vx {

// Receives one event: the clip it belongs to and the event. Return false to stop delivery.
using AnimationEventSink = std::function<bool(const AnimationClip&, const AnimationEvent&)>;

class AnimatorStateMachine {
public:
    AnimatorStateMachine() = default;
    explicit AnimatorStateMachine(AnimatorControllerPtr controller) { SetController(std::move(controller)); }

    // Replaces the controller: parameters take their defaults, the default state starts at 0.
    void SetController(AnimatorControllerPtr controller);
    const AnimatorControllerPtr& GetController() const { return controller_; }

    // Resets parameters to their defaults and restarts the default state.
    void Reset();

    // --- parameters (unknown names or wrong kinds are ignored; getters then return defaults) ---
    bool HasParameter(std::string_view name) const;
    bool SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    bool SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    bool SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool SetTrigger(std::string_view name);
    bool ResetTrigger(std::string_view name);
    // Index-based access for hot paths (index from AnimatorController::FindParameter).
    void SetBool(int parameter, bool value);
    void SetInteger(int parameter, int value);
    void SetFloat(int parameter, float value);
    bool GetBool(int parameter) const;
    int GetInteger(int parameter) const;
    float GetFloat(int parameter) const;

    // --- states ---
    // Switches to a state at once (no blend), at the given normalised time; false when unknown.
    bool Play(std::string_view state, float normalizedTime = 0.0f);
    bool Play(int state, float normalizedTime = 0.0f);
    // Starts a blend to a state over `seconds`; false when unknown.
    bool CrossFade(std::string_view state, float seconds);
    int GetCurrentState() const { return current_; }
    // Name of the current state ("" without a controller). During a blend this is the source.
    std::string_view GetCurrentStateName() const;
    bool IsInTransition() const { return next_ >= 0; }
    int GetNextState() const { return next_; }
    std::string_view GetNextStateName() const;
    // Normalised time of the current state: clip seconds / clip length (grows past 1).
    float GetNormalizedTime() const;
    // Seconds of clip time since the current state started.
    float GetStateTime() const { return static_cast<float>(currentTime_); }
    float GetNextStateTime() const { return static_cast<float>(nextTime_); }
    // Blend weight of the destination state, 0..1 (0 when not blending).
    float GetBlendWeight() const;

    // Advances by `dt` seconds (already multiplied by the animator's speed), reporting events.
    void Advance(float dt, const AnimationEventSink& sink);
    // Whether Advance(dt) now would report no event (it changes nothing itself). Such an
    // advance touches nothing but this machine.
    bool AdvanceIsQuiet(float dt) const;

    // Stops event delivery of the advance under way (called from an event sink).
    void StopEvents() { stopEvents_ = true; }

    // Asks the CPU to start loading the parameter values (for loops over many machines).
    void PrefetchParameters() const { __builtin_prefetch(values_.data()); }

private:
    struct Value {
        int i = 0;
        float f = 0.0f;
    };
    bool ConditionHolds(const AnimatorCondition& c) const;
    bool TransitionReady(const AnimatorTransition& t) const;
    void StartTransition(const AnimatorTransition& t);
    void EnterState(int state, float normalizedTime);
    float StateLength(int state) const;
    float StateSpeed(int state) const;
    bool IsLooping(int state) const;
    // Fires the events of `state` passed when its time goes from prev to cur.
    bool FireEvents(int state, double prev, double cur, const AnimationEventSink& sink);
    // Whether FireEvents would fire any.
    bool HasEvents(int state, double prev, double cur) const;
    // The transition Advance would take now, or nullptr.
    const AnimatorTransition* TransitionToTake() const;
    int ParamIndex(std::string_view name, AnimatorParameterType type) const;
    // Parameter writes; a write that changes the value bumps valuesSerial_.
    void WriteInt(int p, int v) {
        int& slot = values_[static_cast<size_t>(p)].i;
        if (slot != v) slot = v, ++valuesSerial_;
    }
    void WriteFloat(int p, float v) {
        float& slot = values_[static_cast<size_t>(p)].f;
        if (!(slot == v)) slot = v, ++valuesSerial_;
    }

    AnimatorControllerPtr controller_;
    std::vector<Value> values_;
    int current_ = -1;
    // Clip times in seconds since the state started (double: long loops keep their precision).
    double currentTime_ = 0.0;
    double prevTime_ = 0.0;  // clip time before the last advance (exit-time checks)
    int next_ = -1;
    double nextTime_ = 0.0;
    float blendElapsed_ = 0.0f;
    float blendDuration_ = 0.0f;
    bool stopEvents_ = false;
    uint32_t playSerial_ = 0;  // bumped by every state change, to detect Play from a sink
    uint32_t valuesSerial_ = 0;  // bumped by every parameter change
    // Parameters, play serial and state of the last transition check that took nothing.
    uint32_t checkedValues_ = 0;
    uint32_t checkedPlay_ = ~0u;
    int checkedState_ = -1;
    size_t checkedTransitions_ = 0;
};

}  // namespace vx
