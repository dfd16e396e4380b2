#pragma once

#include <algorithm>
#include <vector>

#include "game/base.h"
#include "platform/engine/scene/handle.h"

namespace game {

/// The enabled components of a class, in the order in which they were enabled. It outlives scenes, so a component is
/// only in it between `onEnable` and `onDisable`.
template <class T>
class EnabledSet {
public:
    void add(Handle<T> item) {
        if (!contains(item)) items_.push_back(item);
    }
    void remove(Handle<T> item) { std::erase(items_, item); }
    bool contains(Handle<T> item) const { return std::find(items_.begin(), items_.end(), item) != items_.end(); }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }

    /// A copy to walk: what it calls may enable and disable members meanwhile. Members destroyed since are left out.
    std::vector<Handle<T>> snapshot() const {
        std::vector<Handle<T>> copy;
        copy.reserve(items_.size());
        for (const auto& item : items_)
            if (item) copy.push_back(item);
        return copy;
    }

    void clear() { items_.clear(); }

private:
    std::vector<Handle<T>> items_;
};

} // namespace game
