#include "engine/core/handle.h"

namespace engine::detail {

// A plain global (constant-initialised, no guard on each access): Refs resolve through it.
HandleTable g_handles;

void HandleTable::acquire(Entity* e) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].entity = e;
    e->index_ = index;
    e->generation_ = slots_[index].generation;
}

void HandleTable::release(Entity* e) {
    if (e->generation_ == 0) return;
    Slot& s = slots_[e->index_];
    if (s.generation != e->generation_) return;
    s.entity = nullptr;
    if (++s.generation == 0) s.generation = 1;  // 0 means "empty ref"
    e->generation_ = 0;
    free_.push_back(e->index_);
}

}  // namespace engine::detail
