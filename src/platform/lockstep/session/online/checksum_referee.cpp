/*
 * Collects checksums by tick and finds the clients that differ from the majority. Reports wait in
 * pending_ until judgeUpTo() judges them in rising order, so the tick of lastError_ only grows.
 * divergedClients_ has one bit for each client id, so ids must stay below the width of unsigned.
 */
#include "platform/lockstep/session/online/checksum_referee.h"

#include <algorithm>

#include "core/text/format.h"
#include "platform/lockstep/session/log.h"

namespace lockstep {

using Entry = ChecksumError::Entry;

void ChecksumReferee::report(std::uint8_t client, std::int32_t tick, std::uint64_t checksum) {
    if (tick <= judgedTick_) return;
    auto& entries = pending_[tick];
    if (std::ranges::find(entries, client, &Entry::client) == entries.end()) entries.push_back({client, checksum});
}

void ChecksumReferee::judgeUpTo(std::int32_t tick) {
    judgedTick_ = std::max(judgedTick_, tick);
    while (!pending_.empty() && pending_.begin()->first <= tick) {
        judge(pending_.begin()->first, pending_.begin()->second);
        pending_.erase(pending_.begin());
    }
}

void ChecksumReferee::forgive(std::uint8_t client) { divergedClients_ &= ~(1u << client); }

void ChecksumReferee::judge(std::int32_t tick, std::vector<Entry>& entries) {
    std::ranges::sort(entries, {}, &Entry::client);
    const auto support = [&](const Entry& entry) {
        const bool diverged = divergedClients_ >> entry.client & 1;
        return diverged ? 0 : std::ranges::count(entries, entry.checksum, &Entry::checksum);
    };
    // Clients 0, 1 and 2 with checksums A, B and B have support 1, 2 and 2, so B wins. In a tie
    // the first entry wins, which after the sort is the lowest client id.
    const auto majority = std::ranges::max_element(entries, {}, support)->checksum;

    unsigned dissenters = 0;
    for (const auto& entry : entries) dissenters |= entry.checksum != majority ? 1u << entry.client : 0;
    if ((dissenters & ~divergedClients_) == 0) return;

    divergedClients_ |= dissenters;
    lastError_ = {tick, entries};
    networkLog().warn(format("The clients disagree on the checksum of tick {0}.", tick));
}

} // namespace lockstep
