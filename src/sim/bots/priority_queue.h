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
    // Each sift moves the others into a hole and puts the item in at the end, which leaves every element where
    // swapping it along would.
    void Enqueue(const T& item) {
        // A copy, in case `item` is one of ours and the storage moves.
        const T added = item;
        data.push_back(added);
        size_t child = data.size() - 1;
        for (; child > 0 && added < data[parentOf(child)]; child = parentOf(child)) data[child] = data[parentOf(child)];
        data[child] = added;
    }

    /// Throws when empty.
    T Dequeue() {
        T smallest = Peek();
        const T last = data.back();
        data.pop_back();
        if (data.empty()) return smallest;
        size_t parent = 0;
        for (size_t child = 1; child < data.size(); parent = child, child = 2 * parent + 1) {
            if (child + 1 < data.size() && data[child + 1] < data[child]) ++child;
            if (!(data[child] < last)) break;
            data[parent] = data[child];
        }
        data[parent] = last;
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
