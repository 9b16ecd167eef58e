#pragma once
// Generation-checked references to scene objects and behaviours.
//
// Every object and behaviour holds one slot in a process-wide table. Destroying it bumps the slot's
// generation at once, so every Ref to it reads as empty from that call on, even though the memory is
// only released at the end of the frame. Slots are reused; the generation tells old refs apart.
// The table belongs to the frame thread.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Entity;

namespace detail {
struct Slot {
    Entity* entity = nullptr;
    uint32_t generation = 1;
};
class HandleTable;
extern HandleTable g_handles;
class HandleTable {
public:
    static HandleTable& get() { return g_handles; }
    void acquire(Entity* e);
    void release(Entity* e);  // the entity reads as absent from now on
    Entity* resolve(uint32_t index, uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.entity : nullptr;
    }
    size_t liveCount() const { return slots_.size() - free_.size(); }

private:
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};
}  // namespace detail

// Common base of Object and Behaviour: only the handle lives here.
class Entity {
public:
    Entity() { detail::HandleTable::get().acquire(this); }
    virtual ~Entity() { detail::HandleTable::get().release(this); }
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // False from the moment destroy is called on it (or on an ancestor).
    bool alive() const { return alive_; }

private:
    friend class detail::HandleTable;
    friend class World;
    template <class T>
    friend class Ref;
    void markDead() {
        if (alive_) {
            alive_ = false;
            detail::HandleTable::get().release(this);
        }
    }
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
    bool alive_ = true;
};

// A reference that never dangles: get() is nullptr once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit on purpose, refs are taken from raw pointers everywhere
        if (p && p->alive()) {
            index_ = static_cast<const Entity*>(p)->index_;
            generation_ = static_cast<const Entity*>(p)->generation_;
        }
    }
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(detail::HandleTable::get().resolve(index_, generation_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { generation_ = 0; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0: empty
};

}  // namespace engine
