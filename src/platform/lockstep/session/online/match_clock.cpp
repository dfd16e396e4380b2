#include "platform/lockstep/session/online/match_clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lockstep {
namespace {

/// About a second's worth, which evens out jitter.
constexpr int samplesAveraged = 30;
/// Long enough to tell a rate from jitter, short enough to follow a device that slows as it warms.
constexpr double rateWindowSeconds = 8;
constexpr std::size_t maxArrivals = 512;
/// A rate is measured over this span at least; until then the last one holds.
constexpr double minRateSpanSeconds = 1;
/// Neither a device nor its clock is trusted beyond half again as fast or slow.
constexpr double maxDrift = 0.5;
constexpr double maxSlowDown = 0.1;
/// While behind, a client may run this much faster: more than one step a rendered frame.
constexpr double maxSpeedUp = 1;
constexpr double jumpBeyondSeconds = 0.25;
/// Arrivals this far off the line, so many in a row, mean that the match's time moved: the line starts anew.
constexpr int straysToRestart = 3;
/// Up to this ping, prediction alone hides the lag.
constexpr double undelayedPingSeconds = 0.1;
constexpr double delayHysteresisTicks = 0.75;

} // namespace

MatchClock::MatchClock(const DeterministicSessionConfig& config)
    : rate_(config.simulationRate),
      inputDelayMin_(config.inputDelayMin),
      inputDelayMax_(config.inputDelayMax),
      inputPacking_(config.inputPacking),
      inputDelay_(config.inputDelayMin) {}

void MatchClock::addSample(double sent, double arrived, double roundTrip) {
    roundTrips_.push_back(roundTrip);
    if (std::ssize(roundTrips_) > samplesAveraged) roundTrips_.pop_front();
    // The slow trips count as much as the quick ones: a player feels the lag of both.
    std::vector<double> sorted(roundTrips_.begin(), roundTrips_.end());
    const auto middle = sorted.begin() + std::ssize(sorted) / 2;
    std::ranges::nth_element(sorted, middle);
    ping_ = *middle;
    chooseInputDelay();

    const Arrival arrival{sent, arrived - sent};
    if (!arrivals_.empty() && std::abs(arrival.offset - offsetAt(sent)) > jumpBeyondSeconds) {
        // One stray is a late packet; several are a match that waited, or a new route. The rate stays.
        if (++strays_ < straysToRestart) return;
        arrivals_.clear();
    }
    strays_ = 0;
    arrivals_.push_back(arrival);
    while (arrivals_.size() > maxArrivals || arrival.sent - arrivals_.front().sent > rateWindowSeconds)
        arrivals_.pop_front();
    fit();
}

void MatchClock::fit() {
    const double span = arrivals_.back().sent - arrivals_.front().sent;
    if (span >= minRateSpanSeconds) {
        // Least squares, about the mean time of sending so that large times lose no precision.
        double meanSent = 0;
        double meanOffset = 0;
        for (const auto& arrival : arrivals_) {
            meanSent += arrival.sent;
            meanOffset += arrival.offset;
        }
        meanSent /= static_cast<double>(arrivals_.size());
        meanOffset /= static_cast<double>(arrivals_.size());
        double covariance = 0;
        double variance = 0;
        for (const auto& arrival : arrivals_) {
            covariance += (arrival.sent - meanSent) * (arrival.offset - meanOffset);
            variance += (arrival.sent - meanSent) * (arrival.sent - meanSent);
        }
        drift_ = std::clamp(covariance / variance, -maxDrift, maxDrift);
    }
    // The level follows only the newest arrivals, so that a change of the line shows within a second.
    const auto newest = std::min<std::ptrdiff_t>(std::ssize(arrivals_), samplesAveraged);
    double level = 0;
    for (auto arrival = arrivals_.end() - newest; arrival != arrivals_.end(); ++arrival)
        level += arrival->offset - drift_ * arrival->sent;
    offset_ = level / static_cast<double>(newest);
}

void MatchClock::chooseInputDelay() {
    const double ideal = std::clamp<double>((ping_ - undelayedPingSeconds) / 2 * rate_, inputDelayMin_, inputDelayMax_);
    if (std::abs(ideal - inputDelay_) > delayHysteresisTicks) inputDelay_ = static_cast<int>(std::lround(ideal));
}

double MatchClock::advance(double position, double elapsed, double now) const {
    // An input waits for its packet to fill; the tick that is left over absorbs jitter.
    const double target = (now + offsetAt(now)) * rate_ - inputDelay_ + inputPacking_;
    const double step = elapsed * rate_ * (1 + drift_);
    const double error = target - (position + step);
    if (std::abs(error) > jumpBeyondSeconds * rate_) return target;
    return position + step + std::clamp(error, -maxSlowDown * step, maxSpeedUp * step);
}

} // namespace lockstep
