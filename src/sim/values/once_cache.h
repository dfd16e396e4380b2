#pragma once

#include <atomic>

namespace detrix {

/// A value kept from its first reading. Map data is shared by matches on several threads, so the first reader fills
/// it while the others wait. A copy keeps what was filled; a cache takes no part in its owner's equality.
template <class T>
class OnceCache {
public:
    OnceCache() = default;
    OnceCache(const OnceCache& other) { copyFrom(other); }
    OnceCache& operator=(const OnceCache& other) {
        if (this != &other) copyFrom(other);
        return *this;
    }

    /// The kept value, or that of `compute` when none is kept yet; a throwing `compute` keeps nothing.
    template <class F>
    const T& get(F&& compute) const {
        for (;;) {
            int state = state_.load(std::memory_order_acquire);
            if (state == filled) return value_;
            if (state == empty && state_.compare_exchange_weak(state, filling, std::memory_order_acquire)) {
                try {
                    value_ = compute();
                } catch (...) {
                    publish(empty);
                    throw;
                }
                publish(filled);
                return value_;
            }
            if (state == filling) state_.wait(filling, std::memory_order_acquire);
        }
    }

    bool isFilled() const { return state_.load(std::memory_order_acquire) == filled; }

private:
    static constexpr int empty = 0, filling = 1, filled = 2;

    void copyFrom(const OnceCache& other) {
        const bool kept = other.isFilled();
        if (kept) value_ = other.value_;
        state_.store(kept ? filled : empty, std::memory_order_release);
    }

    void publish(int state) const {
        state_.store(state, std::memory_order_release);
        state_.notify_all();
    }

    mutable std::atomic<int> state_ = empty;
    mutable T value_{};
};

} // namespace detrix
