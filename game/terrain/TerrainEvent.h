#pragma once
// TerrainEvent: the terrain editor's events, a list of listeners called in subscription order.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace Groundwright {

// Subscribe returns the handle Unsubscribe takes.
template <typename... Args>
class TerrainEvent {
public:
    int Subscribe(std::function<void(Args...)> f) {
        listeners_.push_back({++last_, std::move(f)});
        return last_;
    }
    void Unsubscribe(int handle) {
        std::erase_if(listeners_, [handle](const auto& l) { return l.first == handle; });
    }
    void Raise(Args... args) const {
        const auto copy = listeners_;  // a listener may unsubscribe while being called
        for (const auto& l : copy) l.second(args...);
    }
    size_t Count() const { return listeners_.size(); }

private:
    int last_ = 0;
    std::vector<std::pair<int, std::function<void(Args...)>>> listeners_;
};

}  // namespace Groundwright
