/*
 * Connects a behaviour to its owning object, its scene and its named operations. Object and scene
 * access goes through object_, so those calls need the behaviour to be attached first. Operations
 * are looked up by name through the virtual Operations(), then either run on the spot or handed to
 * the scene's scheduler. Enabling and disabling store a flag here and leave the rest to the scene.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace vx {

Behaviour::Behaviour() = default;

Behaviour::~Behaviour() { detail::BehaviourSlots().Release(id_); }

Transform& Behaviour::GetTransform() const { return object_->GetTransform(); }
Scene& Behaviour::GetScene() const { return object_->GetScene(); }

const OperationTable& Behaviour::StaticOperations() {
    static const OperationTable table{nullptr, nullptr, 0};
    return table;
}

bool Behaviour::IsActiveAndEnabled() const { return enabled_ && object_->IsActiveInHierarchy(); }

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // On an inactive object, or one being destroyed, only the flag changes and the scene is not
    // called.
    if (destroying_ || !object_->IsActiveInHierarchy()) return;
    if (enabled)
        GetScene().Activate(*this);
    else
        GetScene().Deactivate(*this);
}

bool Behaviour::CallOperation(std::string_view name, const OpArg& arg) {
    const Operation* op = Operations().Find(name);
    if (!op) {
        Log::Warning("no operation '" + std::string(name) + "' on a behaviour of '" + object_->GetName() + "'");
        return false;
    }
    op->fn(*this, arg);
    return true;
}

void Behaviour::Invoke(std::string_view name, float delay) {
    const Operation* op = Operations().Find(name);
    if (!op) {
        Log::Warning("Invoke: no operation '" + std::string(name) + "' on '" + object_->GetName() + "'");
        return;
    }
    // The operation is resolved now, so a wrong name is logged at the call and nothing gets
    // scheduled.
    GetScene().Schedule(*this, op, delay, 0.0f, false);
}

void Behaviour::InvokeRepeating(std::string_view name, float delay, float period) {
    const Operation* op = Operations().Find(name);
    if (!op) {
        Log::Warning("InvokeRepeating: no operation '" + std::string(name) + "' on '" + object_->GetName() + "'");
        return;
    }
    GetScene().Schedule(*this, op, delay, period, true);
}

void Behaviour::CancelInvoke() { GetScene().Cancel(*this, {}); }
void Behaviour::CancelInvoke(std::string_view name) {
    // The overload without arguments passes an empty name to mean everything, so an empty name is
    // dropped here instead of cancelling all operations.
    if (!name.empty()) GetScene().Cancel(*this, name);
}
bool Behaviour::IsInvoking() const { return GetScene().IsScheduled(*this, {}); }
bool Behaviour::IsInvoking(std::string_view name) const {
    return !name.empty() && GetScene().IsScheduled(*this, name);
}

}  // namespace vx
