#include "server/game/witnessed_matches.h"

#include <algorithm>
#include <set>

namespace server {
namespace {

std::set<std::string_view> seatedIn(const corvex::WitnessedMatch& match) {
    std::set<std::string_view> clients;
    for (const corvex::WitnessedSlot& slot : match.slots)
        if (!slot.clientId.empty()) clients.insert(slot.clientId);
    return clients;
}

bool tookSlot(const corvex::WitnessedMatch& match, std::string_view client) {
    return std::ranges::any_of(match.slots, [&](const corvex::WitnessedSlot& slot) { return slot.clientId == client; });
}

/// The relay's own random number, which tells its runs, and the relays of one name, apart.
std::uint32_t runOf(const corvex::WitnessedMatch& match) { return std::uint32_t(match.instance >> 32); }

/// Whether the room of `older` ended before a match was played in it, at most one client having taken a seat, and
/// its relay then opened the room of `newer` under the same name: a relay numbers its rooms upwards below its own
/// number, the high half of the instance.
bool gaveWay(const corvex::WitnessedMatch& older, const corvex::WitnessedMatch& newer) {
    return older.ended && seatedIn(older).size() <= 1 && runOf(older) == runOf(newer) &&
           std::uint32_t(older.instance) < std::uint32_t(newer.instance);
}

void addSeated(WitnessedRoom& room, const corvex::WitnessedMatch& gone) {
    for (const std::string_view client : seatedIn(gone)) {
        if (std::ranges::find(room.gaveWay, client) == room.gaveWay.end()) room.gaveWay.emplace_back(client);
    }
}

std::size_t bytesOf(const std::vector<WitnessedRoom>& rooms) {
    std::size_t bytes = 0;
    for (const WitnessedRoom& room : rooms) {
        bytes += sizeof room + room.match.room.size();
        for (const corvex::WitnessedSlot& slot : room.match.slots) bytes += sizeof slot + slot.digests.size() * 8;
        for (const std::string& client : room.gaveWay) bytes += sizeof client + client.size();
    }
    return bytes;
}

/// Whether a room that gave way to `room` had a client that took no seat in it: the record cannot tell which of the
/// two that client's match was played in.
bool lostAClient(const WitnessedRoom& room) {
    const auto seated = seatedIn(room.match);
    return std::ranges::any_of(room.gaveWay, [&](const std::string& client) { return !seated.contains(client); });
}

} // namespace

std::vector<std::string> WitnessedMatches::record(const corvex::WitnessedMatch& match) {
    const std::lock_guard lock(mutex_);
    auto known = byRoom_.find(match.room);
    if (known == byRoom_.end()) {
        order_.push_back(match.room);
        known = byRoom_.emplace(match.room, Kept{{{match, {}}}, false, 0, std::prev(order_.end())}).first;
    } else {
        Kept& kept = known->second;
        order_.splice(order_.end(), order_, kept.age);
        bytes_ -= kept.bytes;
        const auto same = std::ranges::find_if(
            kept.rooms, [&](const WitnessedRoom& room) { return room.match.instance == match.instance; });
        const auto replaced =
            std::ranges::find_if(kept.rooms, [&](const WitnessedRoom& room) { return gaveWay(room.match, match); });
        const auto before =
            std::ranges::find_if(kept.rooms, [&](const WitnessedRoom& room) { return gaveWay(match, room.match); });
        if (same != kept.rooms.end()) {
            same->match = match;
        } else if (replaced != kept.rooms.end()) {
            addSeated(*replaced, replaced->match);
            replaced->match = match;
        } else if (before != kept.rooms.end()) {
            // One that ended before, told of late.
            addSeated(*before, match);
        } else if (kept.rooms.size() < roomsOfAName) {
            // Of another relay of the name, or another run of its relay: told apart by the relay's number.
            kept.rooms.push_back({match, {}});
        } else {
            kept.contested = true;
        }
    }
    Kept& kept = known->second;
    kept.bytes = bytesOf(kept.rooms);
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
    const WitnessedRoom& first = kept.rooms.front();
    return some(WitnessRecord{first.match, kept.contested, first.gaveWay, {kept.rooms.begin() + 1, kept.rooms.end()}});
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
        Kept kept{{{record.match, record.gaveWay}}, record.contested, 0, std::prev(order_.end())};
        kept.rooms.insert(kept.rooms.end(), record.elsewhere.begin(), record.elsewhere.end());
        kept.bytes = bytesOf(kept.rooms);
        bytes_ += kept.bytes;
        byRoom_.emplace(record.match.room, std::move(kept));
    }
    keepBounds();
}

Option<WitnessedMatches::Found> WitnessedMatches::find(const std::string& room, std::string_view client) const {
    const std::lock_guard lock(mutex_);
    const auto known = byRoom_.find(room);
    if (known == byRoom_.end()) return None;
    const Kept& kept = known->second;
    const WitnessedRoom* of = nullptr;
    std::size_t took = 0;
    for (const WitnessedRoom& each : kept.rooms) {
        if (!tookSlot(each.match, client)) continue;
        if (!of) of = &each;
        ++took;
    }
    if (!of) {
        // Of several, none has seen the player take a slot yet: the one where it plays may tell of it soon.
        if (kept.rooms.size() > 1) return None;
        of = &kept.rooms.front();
    }
    return some(Found{of->match, kept.contested || took > 1 || lostAClient(*of)});
}

} // namespace server
