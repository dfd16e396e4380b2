#pragma once

#include <deque>

#include "platform/lockstep/session/session_config.h"

namespace lockstep {

/// Keeps a client just so far ahead of the arbiter that its inputs arrive in time, also when its clock runs at
/// another rate than the arbiter's.
class MatchClock {
public:
    explicit MatchClock(const DeterministicSessionConfig& config);

    /// A packet sent at local time `sent` reached the arbiter at match time `arrived`; all in seconds.
    void addSample(double sent, double arrived, double roundTrip);

    /// Where a client at `position` should be `elapsed` seconds later, at local time `now`; positions are in ticks.
    /// Small errors are worked off by running a little slower or, while behind, faster; only a large one makes it
    /// jump.
    double advance(double position, double elapsed, double now) const;

    /// The median of the recent round trips.
    double pingSeconds() const { return ping_; }
    int inputDelay() const { return inputDelay_; }
    /// Match seconds that pass in a local second, less one: above 0 when the local clock runs slow.
    double drift() const { return drift_; }

private:
    struct Arrival {
        double sent = 0;
        /// Match time of arrival less local time of sending.
        double offset = 0;
    };

    void fit();
    /// The offset of a packet sent at local time `sent`.
    double offsetAt(double sent) const { return offset_ + drift_ * sent; }
    void chooseInputDelay();

    double rate_;
    int inputDelayMin_;
    int inputDelayMax_;
    int inputPacking_;
    /// The newest round trips, oldest first.
    std::deque<double> roundTrips_;
    double ping_ = 0;
    /// Those of the last seconds since the match's time last moved, oldest first.
    std::deque<Arrival> arrivals_;
    /// Arrivals in a row that lie far off the line through the others.
    int strays_ = 0;
    /// The offset is `offset_ + drift_ * sent`.
    double offset_ = 0;
    double drift_ = 0;
    int inputDelay_;
};

} // namespace lockstep
