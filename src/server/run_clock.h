#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "server/base.h"

namespace server {

/// A moment on the clock of the machine's boot, which counts a suspend and which no step of the wall clock moves; a
/// restart of the server on the same boot reads on from it.
struct SteadyMoment {
    /// Names the boot that it was read in: a moment of another boot is not one of this clock's.
    std::string boot;
    /// Milliseconds since the boot.
    std::int64_t ms = 0;
};

/// The clocks of one run of the server, which no step of the wall clock moves. Time that decides a report's fate is
/// measured on the boot's (`moment`), which a restart keeps while the machine runs on; a restart on another boot leaves
/// only the wall clock's seconds that were stored. The run's own clock of seconds since the epoch (`seconds`) reads
/// the wall clock once, as it is made, and runs on by the boot's clock since, for the seat tickets' windows, which
/// the relays read on it. Safe on any thread.
class RunClock {
public:
    RunClock();

    /// Now on the boot's clock.
    SteadyMoment moment() const;
    /// Seconds since the epoch: the wall clock's at its making, run on by the boot's clock since.
    std::int64_t seconds() const;
    /// `seconds` at `at` of the steady clock.
    std::int64_t secondsAt(std::chrono::steady_clock::time_point at) const;

private:
    std::int64_t wallMs_;
    std::int64_t bootMs_;
    std::string boot_;
};

} // namespace server
