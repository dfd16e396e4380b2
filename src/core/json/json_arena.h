#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace qel::lib {

/// The memory of one document's texts, lists and objects, handed out from growing blocks so that a document of a
/// million values costs a few dozen allocations. Each node that lives in it holds it; the last one gone frees every
/// block at once, so a part of a document kept alone keeps the whole document's memory.
class JsonArena {
public:
    /// `expectedBytes` sizes the first block: about what the document's tree will take.
    static JsonArena* create(std::size_t expectedBytes);

    JsonArena(const JsonArena&) = delete;
    JsonArena& operator=(const JsonArena&) = delete;

    void* allocate(std::size_t bytes, std::size_t alignment);
    void hold() { holders_.fetch_add(1, std::memory_order_relaxed); }
    /// Frees the arena with its last holder.
    void release() noexcept;

private:
    struct Block {
        Block* previous;
        std::size_t size;
    };

    explicit JsonArena(std::size_t firstBlock) : nextBlock_(firstBlock) {}
    ~JsonArena();
    void* allocateBlock(std::size_t bytes);

    std::atomic<std::uint64_t> holders_{1};
    Block* blocks_ = nullptr;
    std::byte* free_ = nullptr;
    std::byte* end_ = nullptr;
    std::size_t nextBlock_;
};

/// Allocates in a document's arena, or on the heap without one. A copy made of what it holds goes to the heap, since
/// it is not one of the arena's holders.
template <class T>
class JsonArenaAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    JsonArenaAllocator() = default;
    explicit JsonArenaAllocator(JsonArena* arena) : arena_(arena) {}
    template <class U>
    JsonArenaAllocator(const JsonArenaAllocator<U>& other) : arena_(other.arena()) {}

    T* allocate(std::size_t count) {
        if (arena_) return static_cast<T*>(arena_->allocate(count * sizeof(T), alignof(T)));
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* items, std::size_t) noexcept {
        if (!arena_) ::operator delete(items);
    }
    JsonArenaAllocator select_on_container_copy_construction() const { return {}; }

    JsonArena* arena() const { return arena_; }
    template <class U>
    bool operator==(const JsonArenaAllocator<U>& other) const {
        return arena_ == other.arena();
    }

private:
    JsonArena* arena_ = nullptr;
};

} // namespace qel::lib
