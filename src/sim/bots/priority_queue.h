#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/text/format.h"

namespace detrix {

/// A binary min-heap. The order in which equal elements leave decides the paths of bots, so it must be the same on
/// every peer, which the standard library does not promise.
template <class T>
class PriorityQueue {
public:
    void Enqueue(const T& item) {
        data.push_back(item);
        for (size_t child = data.size() - 1; child > 0 && data[child] < data[parentOf(child)]; child = parentOf(child))
            std::swap(data[child], data[parentOf(child)]);
    }

    /// Throws when empty.
    T Dequeue() {
        T smallest = Peek();
        data.front() = data.back();
        data.pop_back();
        for (size_t parent = 0, child = 1; child < data.size(); parent = child, child = 2 * parent + 1) {
            if (child + 1 < data.size() && data[child + 1] < data[child]) ++child;
            if (!(data[child] < data[parent])) break;
            std::swap(data[parent], data[child]);
        }
        return smallest;
    }

    /// Throws when empty.
    const T& Peek() const { return data.at(0); }
    size_t Count() const { return data.size(); }
    /// Keeps the storage.
    void Clear() { data.clear(); }

    bool IsConsistent() const {
        for (size_t child = 1; child < data.size(); ++child)
            if (data[child] < data[parentOf(child)]) return false;
        return true;
    }

    std::string ToString() const {
        std::string text;
        for (const T& item : data) text += qel::lib::format("{0} ", item);
        return text + qel::lib::format("count = {0}", data.size());
    }

private:
    static size_t parentOf(size_t child) { return (child - 1) / 2; }

    std::vector<T> data;
};

} // namespace detrix
