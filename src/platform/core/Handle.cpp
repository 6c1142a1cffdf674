/*
 * Hands out slots for live things and takes them back, reusing freed indexes under a new
 * generation so that old ids stop resolving.
 */
#include "platform/core/Handle.h"

#include "platform/core/Services.h"

namespace platform {

HandleTable& HandleTable::instance() {
    return singleton<HandleTable>();
}

HandleId HandleTable::add(Handleable* thing) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].thing = thing;
    return {index, slots_[index].generation};
}

void HandleTable::remove(HandleId id) {
    // A second remove of one id finds the generation moved on, so an index can't be freed twice.
    if (resolve(id) == nullptr)
        return;
    Slot& s = slots_[id.index];
    s.thing = nullptr;
    if (++s.generation == 0)
        s.generation = 1;
    free_.push_back(id.index);
}

}  // namespace platform
