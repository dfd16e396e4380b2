#include "core/json/json_arena.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace qel::lib {
namespace {

constexpr std::size_t smallestBlock = 256;
constexpr std::size_t largestBlock = std::size_t{1} << 20;

} // namespace

JsonArena* JsonArena::create(std::size_t expectedBytes) {
    return new JsonArena(std::clamp(expectedBytes, smallestBlock, largestBlock));
}

JsonArena::~JsonArena() {
    while (blocks_) std::free(std::exchange(blocks_, blocks_->previous));
}

void JsonArena::release() noexcept {
    if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void* JsonArena::allocate(std::size_t bytes, std::size_t alignment) {
    auto* start =
        reinterpret_cast<std::byte*>((reinterpret_cast<std::uintptr_t>(free_) + alignment - 1) & ~(alignment - 1));
    if (!free_ || start + bytes > end_) return allocateBlock(bytes);
    free_ = start + bytes;
    return start;
}

void* JsonArena::allocateBlock(std::size_t bytes) {
    constexpr std::size_t header = (sizeof(Block) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    // What does not fit a quarter of a block gets a block of its own, so that the current one is not wasted.
    const bool alone = bytes > nextBlock_ / 4;
    const auto size = alone ? bytes : nextBlock_;
    auto* block = static_cast<Block*>(std::malloc(header + size));
    if (!block) throw std::bad_alloc();
    auto* start = reinterpret_cast<std::byte*>(block) + header;
    if (alone && blocks_) {
        // Kept behind the current block, which goes on serving.
        *block = {blocks_->previous, size};
        blocks_->previous = block;
        return start;
    }
    *block = {blocks_, size};
    blocks_ = block;
    free_ = start + bytes;
    end_ = start + size;
    nextBlock_ = std::min(nextBlock_ * 2, largestBlock);
    return start;
}

} // namespace qel::lib
