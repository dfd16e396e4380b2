#include "server/game/witnessed_matches.h"

namespace server {
namespace {

std::size_t bytesOf(const corvex::WitnessedMatch& match) {
    std::size_t bytes = sizeof match + match.room.size();
    for (const corvex::WitnessedSlot& slot : match.slots) bytes += sizeof slot + slot.digests.size() * 8;
    return bytes;
}

} // namespace

void WitnessedMatches::record(const corvex::WitnessedMatch& match) {
    const std::lock_guard lock(mutex_);
    auto known = byRoom_.find(match.room);
    if (known == byRoom_.end()) {
        order_.push_back(match.room);
        known = byRoom_.emplace(match.room, Kept{{match, false}, 0, std::prev(order_.end())}).first;
    } else {
        Kept& kept = known->second;
        order_.splice(order_.end(), order_, kept.age);
        bytes_ -= kept.bytes;
        // The first room keeps the name; any other only marks it.
        if (kept.found.match.instance != match.instance)
            kept.found.contested = true;
        else
            kept.found.match = match;
    }
    Kept& kept = known->second;
    kept.bytes = bytesOf(kept.found.match);
    bytes_ += kept.bytes;
    while (!order_.empty() && (bytes_ > keptBytes || byRoom_.size() > keptMatches)) {
        const auto oldest = byRoom_.find(order_.front());
        bytes_ -= oldest->second.bytes;
        byRoom_.erase(oldest);
        order_.pop_front();
    }
}

Option<WitnessedMatches::Found> WitnessedMatches::find(const std::string& room) const {
    const std::lock_guard lock(mutex_);
    const auto known = byRoom_.find(room);
    if (known == byRoom_.end()) return None;
    return some(known->second.found);
}

} // namespace server
