#pragma once

#include <deque>

#include "platform/lockstep/session/session_config.h"

namespace lockstep {

/// Keeps a client just so far ahead of the arbiter that its inputs arrive in time.
class MatchClock {
public:
    explicit MatchClock(const DeterministicSessionConfig& config);

    /// A packet sent at local time `sent` reached the arbiter at match time `arrived`; all in seconds.
    void addSample(double sent, double arrived, double roundTrip);

    /// Where a client at `position` should be `elapsed` seconds later, at local time `now`; positions are in ticks.
    /// Small errors are worked off by running a little faster or slower; only a large one makes it jump.
    double advance(double position, double elapsed, double now) const;

    /// The median of the recent round trips.
    double pingSeconds() const { return ping_; }
    int inputDelay() const { return inputDelay_; }

private:
    void chooseInputDelay();

    double rate_;
    int inputDelayMin_;
    int inputDelayMax_;
    int inputPacking_;
    int samples_ = 0;
    /// The newest round trips, oldest first.
    std::deque<double> roundTrips_;
    double ping_ = 0;
    /// Added to the local time of sending, gives the match time of arrival.
    double arrivalOffset_ = 0;
    int inputDelay_;
};

} // namespace lockstep
