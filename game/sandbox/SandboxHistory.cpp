/*
 * Keeps the undo steps in a deque: Push adds at the back and drops from the front, Pop takes from
 * the back.
 */
#include "game/sandbox/SandboxHistory.h"

void SandboxHistory::Push(SandboxStep step) {
    if (step.Empty()) return;
    steps_.push_back(std::move(step));
    while (steps_.size() > kLimit) steps_.pop_front();
}

bool SandboxHistory::Pop(SandboxStep& out) {
    if (steps_.empty()) return false;
    out = std::move(steps_.back());
    steps_.pop_back();
    return true;
}

void SandboxHistory::Remap(const vx::ObjectRef& from, const vx::ObjectRef& to) {
    // A null id would match every null reference in the steps and point them all at `to`.
    if (from.GetId().IsNull()) return;
    for (SandboxStep& step : steps_) {
        for (vx::ObjectRef& o : step.made)
            if (o.GetId() == from.GetId()) o = to;
        for (SandboxStep::Record& r : step.removed)
            if (r.object.GetId() == from.GetId()) r.object = to;
        for (SandboxStep::Record& r : step.edited)
            if (r.object.GetId() == from.GetId()) r.object = to;
    }
}
