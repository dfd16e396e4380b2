/*
 * Lends hit lists memory from a pool kept by each thread and takes it back emptied, with its
 * capacity intact.
 */
#include "platform/lockstep/physics/hits.h"

namespace lockstep {
namespace {

constexpr size_t usualHitCount = 32;

thread_local std::vector<std::vector<DynamicHit>> spareLists;

} // namespace

void DynamicHits::giveBack() {
    hits_.clear();
    spareLists.push_back(std::move(hits_));
}

void DynamicHits::makeRoom() {
    if (hits_.capacity() == 0 && !spareLists.empty()) {
        hits_.swap(spareLists.back());
        spareLists.pop_back();
    }
    // Changes nothing for a list that is already this large; `push_back` then grows it.
    hits_.reserve(usualHitCount);
}

const DynamicHit& DynamicHits::operator[](int index) const {
    checkIndex(index, hits_.size());
    return hits_[index];
}

} // namespace lockstep
