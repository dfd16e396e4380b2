#pragma once

#include <map>

#include "platform/lockstep/session/game.h"

namespace lockstep {

/// Compares the checksums that the clients report. Diverged states never meet again, so a client is blamed once.
class ChecksumReferee {
public:
    /// The first report of a client for a tick counts; one for a tick that was already judged is dropped.
    void report(std::uint8_t client, std::int32_t tick, std::uint64_t checksum);
    /// Judges the reports of all ticks up to `tick`.
    void judgeUpTo(std::int32_t tick);
    /// The client starts over from a snapshot.
    void forgive(std::uint8_t client);

    /// The newest disagreement; tick 0 while there has been none.
    const ChecksumError& lastError() const { return lastError_; }

private:
    void judge(std::int32_t tick, std::vector<ChecksumError::Entry>& entries);

    std::map<std::int32_t, std::vector<ChecksumError::Entry>> pending_;
    std::int32_t judgedTick_ = 0;
    unsigned divergedClients_ = 0;
    ChecksumError lastError_;
};

} // namespace lockstep
