#pragma once
// SandboxHistory: the undo list of the sandbox's placements and edits, newest last, at most
// kLimit steps (the oldest is forgotten first).
//
// A step says what to undo:
//   made      objects the step created (a placement, a copy, the new place of a move) - destroyed
//   removed   objects the step took away (a deletion, the old place of a move), each with its
//             object and its file record - made again from the record
//   edited    objects turned, scaled, raised or lowered in place, with their record from before
//             - put back as they were
// Objects are held by handle, so a step whose object has gone since (deleted without undo, the
// battle) skips it. When an object is made again or moved, Remap points the older steps at
// the object that now stands for it.

#include "engine/core/Handle.h"
#include "game/sandbox/SandboxFiles.h"

#include <cstddef>
#include <deque>
#include <vector>

struct SandboxStep {
    struct Record {
        vx::ObjectRef object;  // the object the record belongs (or belonged) to
        ItemData data;
    };
    std::vector<vx::ObjectRef> made;
    std::vector<Record> removed;
    std::vector<Record> edited;

    bool Empty() const { return made.empty() && removed.empty() && edited.empty(); }
};

class SandboxHistory {
public:
    static constexpr size_t kLimit = 100;

    // Adds a step (an empty one is dropped).
    void Push(SandboxStep step);
    // Takes the newest step off; false when there is none.
    bool Pop(SandboxStep& out);
    // Every reference to `from` in the kept steps becomes `to`.
    void Remap(const vx::ObjectRef& from, const vx::ObjectRef& to);
    void Clear() { steps_.clear(); }
    size_t Size() const { return steps_.size(); }

private:
    std::deque<SandboxStep> steps_;
};
