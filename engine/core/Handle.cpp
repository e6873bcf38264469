/*
 * Issues ids from two process-wide slot tables, one for objects and one for behaviours; a freed
 * index is reused under a new generation, so ids handed out earlier stop resolving.
 */
#include "engine/core/Handle.h"

#include "engine/core/GameObject.h"

namespace vx {
namespace detail {

Id SlotTable::Allocate(void* ptr) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].ptr = ptr;
    return Id{index, slots_[index].generation};
}

void SlotTable::Release(Id id) {
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    if (s.generation != id.generation) return;
    s.ptr = nullptr;
    ++s.generation;
    // A counter that wraps from 0xffffffff to 0 goes on to 1, so no issued id carries generation
    // 0.
    if (s.generation == 0) s.generation = 1;
    free_.push_back(id.index);
}

SlotTable& ObjectSlots() {
    static SlotTable table;
    return table;
}
SlotTable& BehaviourSlots() {
    static SlotTable table;
    return table;
}

}  // namespace detail

ObjectRef::ObjectRef(const GameObject* object) : id_(object ? object->GetId() : Id{}) {}

}  // namespace vx
