// NamedRegistry: builders kept by name in registration order (scenes, templates). Registering a
// name again replaces its builder. Main thread only; Find results stay valid until the registry
// changes (a registration or a removal).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

template <class Builder>
class NamedRegistry {
public:
    void Register(std::string name, Builder builder) {
        for (auto& e : entries_)
            if (e.first == name) {
                e.second = std::move(builder);
                return;
            }
        entries_.emplace_back(std::move(name), std::move(builder));
    }
    // Removes the name; false when it was not registered.
    bool Unregister(std::string_view name) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == name) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    const Builder* Find(std::string_view name) const {
        for (auto& e : entries_)
            if (e.first == name) return &e.second;
        return nullptr;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        out.reserve(entries_.size());
        for (auto& e : entries_) out.push_back(e.first);
        return out;
    }

private:
    std::vector<std::pair<std::string, Builder>> entries_;
};

}  // namespace vx
