#pragma once

#include <vector>

namespace kestrum {

/// The enabled components of one kind, in no particular order, which add and remove themselves in constant time.
/// `T` has an `int listIndex_` that this may use.
template <class T>
class EnabledList {
public:
    static const std::vector<T*>& all() { return items(); }

    static void add(T& item) {
        item.listIndex_ = static_cast<int>(items().size());
        items().push_back(&item);
    }

    static void remove(T& item) {
        if (item.listIndex_ < 0) return;
        auto* last = items().back();
        items()[item.listIndex_] = last;
        last->listIndex_ = item.listIndex_;
        items().pop_back();
        item.listIndex_ = -1;
    }

private:
    static std::vector<T*>& items() {
        static auto& instance = *new std::vector<T*>;
        return instance;
    }
};

} // namespace kestrum
