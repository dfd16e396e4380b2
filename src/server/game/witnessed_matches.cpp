#include "server/game/witnessed_matches.h"

namespace server {
namespace {

std::set<std::string_view> seatedIn(const corvex::WitnessedMatch& match) {
    std::set<std::string_view> clients;
    for (const corvex::WitnessedSlot& slot : match.slots)
        if (!slot.clientId.empty()) clients.insert(slot.clientId);
    return clients;
}

/// Whether the room of `older` ended before a match was played in it, at most one client having taken a seat, and
/// its relay then opened the room of `newer` under the same name: a relay numbers its rooms upwards below its own
/// number, the high half of the instance.
bool gaveWay(const corvex::WitnessedMatch& older, const corvex::WitnessedMatch& newer) {
    return older.ended && seatedIn(older).size() <= 1 && older.instance >> 32 == newer.instance >> 32 &&
           std::uint32_t(older.instance) < std::uint32_t(newer.instance);
}

std::size_t bytesOf(const corvex::WitnessedMatch& match, const std::set<std::string, std::less<>>& gaveWay) {
    std::size_t bytes = sizeof match + match.room.size();
    for (const corvex::WitnessedSlot& slot : match.slots) bytes += sizeof slot + slot.digests.size() * 8;
    for (const std::string& client : gaveWay) bytes += sizeof client + client.size();
    return bytes;
}

} // namespace

std::vector<std::string> WitnessedMatches::record(const corvex::WitnessedMatch& match) {
    const std::lock_guard lock(mutex_);
    auto known = byRoom_.find(match.room);
    if (known == byRoom_.end()) {
        order_.push_back(match.room);
        known = byRoom_.emplace(match.room, Kept{{match, false}, {}, 0, std::prev(order_.end())}).first;
    } else {
        Kept& kept = known->second;
        order_.splice(order_.end(), order_, kept.age);
        bytes_ -= kept.bytes;
        const corvex::WitnessedMatch& before = kept.found.match;
        if (before.instance == match.instance) {
            kept.found.match = match;
        } else if (gaveWay(before, match)) {
            for (const std::string_view client : seatedIn(before)) kept.gaveWay.emplace(client);
            kept.found.match = match;
        } else if (gaveWay(match, before)) {
            // One that ended before, told of late.
            for (const std::string_view client : seatedIn(match)) kept.gaveWay.emplace(client);
        } else {
            // The first room keeps the name; any other only marks it.
            kept.found.contested = true;
        }
    }
    Kept& kept = known->second;
    kept.bytes = bytesOf(kept.found.match, kept.gaveWay);
    bytes_ += kept.bytes;
    std::vector<std::string> changed = keepBounds();
    changed.push_back(match.room);
    return changed;
}

std::vector<std::string> WitnessedMatches::keepBounds() {
    std::vector<std::string> forgotten;
    while (!order_.empty() && (bytes_ > keptBytes || byRoom_.size() > keptMatches)) {
        const auto oldest = byRoom_.find(order_.front());
        bytes_ -= oldest->second.bytes;
        forgotten.push_back(oldest->first);
        byRoom_.erase(oldest);
        order_.pop_front();
    }
    return forgotten;
}

Option<WitnessRecord> WitnessedMatches::stored(const std::string& room) const {
    const std::lock_guard lock(mutex_);
    const auto known = byRoom_.find(room);
    if (known == byRoom_.end()) return None;
    const Kept& kept = known->second;
    return some(WitnessRecord{kept.found.match, kept.found.contested, {kept.gaveWay.begin(), kept.gaveWay.end()}});
}

void WitnessedMatches::restore(const std::vector<WitnessRecord>& records) {
    const std::lock_guard lock(mutex_);
    for (const WitnessRecord& record : records) {
        if (const auto known = byRoom_.find(record.match.room); known != byRoom_.end()) {
            bytes_ -= known->second.bytes;
            order_.erase(known->second.age);
            byRoom_.erase(known);
        }
        order_.push_back(record.match.room);
        Kept kept{{record.match, record.contested},
                  {record.gaveWay.begin(), record.gaveWay.end()},
                  0,
                  std::prev(order_.end())};
        kept.bytes = bytesOf(kept.found.match, kept.gaveWay);
        bytes_ += kept.bytes;
        byRoom_.emplace(record.match.room, std::move(kept));
    }
    keepBounds();
}

Option<WitnessedMatches::Found> WitnessedMatches::find(const std::string& room) const {
    const std::lock_guard lock(mutex_);
    const auto known = byRoom_.find(room);
    if (known == byRoom_.end()) return None;
    Found found = known->second.found;
    const auto seated = seatedIn(found.match);
    // The same players came back to the room that their relay opened again.
    for (const std::string& client : known->second.gaveWay)
        if (!seated.contains(client)) found.contested = true;
    return some(std::move(found));
}

} // namespace server
