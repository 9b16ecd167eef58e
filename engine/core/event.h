#pragma once
// A list of callbacks called in the order they were added. Handlers may add or remove handlers
// (themselves included) while the event is being raised: removed ones are skipped at once, added ones
// are called from the next raise on.
#include <cstdint>
#include <deque>
#include <functional>

namespace engine {

template <class... Args>
class Event {
public:
    using Id = uint64_t;
    using Handler = std::function<void(Args...)>;

    Id add(Handler fn) {
        const Id id = nextId_++;
        entries_.push_back({id, std::move(fn)});
        return id;
    }
    // Removing an id that is not there is harmless.
    void remove(Id id) {
        for (auto& e : entries_)
            if (e.id == id && e.fn) {
                e.fn = nullptr;
                ++removed_;
            }
        compact();
    }
    void clear() {
        for (auto& e : entries_) e.fn = nullptr;
        removed_ = entries_.size();
        compact();
    }
    size_t size() const { return entries_.size() - removed_; }
    bool empty() const { return size() == 0; }

    void invoke(Args... args) {
        ++depth_;
        // A deque keeps element addresses stable while handlers add more.
        for (size_t i = 0, n = entries_.size(); i < n; ++i)
            if (entries_[i].fn) entries_[i].fn(args...);
        --depth_;
        compact();
    }

private:
    struct Entry {
        Id id;
        Handler fn;
    };
    void compact() {
        if (depth_ > 0 || removed_ == 0) return;
        std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
        removed_ = 0;
    }
    std::deque<Entry> entries_;
    Id nextId_ = 1;
    int depth_ = 0;
    size_t removed_ = 0;
};

}  // namespace engine
