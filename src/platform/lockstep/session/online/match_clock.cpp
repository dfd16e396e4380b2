#include "platform/lockstep/session/online/match_clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lockstep {
namespace {

/// About a second's worth, which evens out jitter.
constexpr int samplesAveraged = 30;
constexpr double maxSpeedChange = 0.1;
constexpr double jumpBeyondSeconds = 0.25;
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
    samples_ = std::min(samples_ + 1, samplesAveraged);
    roundTrips_.push_back(roundTrip);
    if (std::ssize(roundTrips_) > samplesAveraged) roundTrips_.pop_front();
    // The slow trips count as much as the quick ones: a player feels the lag of both.
    std::vector<double> sorted(roundTrips_.begin(), roundTrips_.end());
    const auto middle = sorted.begin() + std::ssize(sorted) / 2;
    std::ranges::nth_element(sorted, middle);
    ping_ = *middle;
    arrivalOffset_ += (arrived - sent - arrivalOffset_) / samples_;
    chooseInputDelay();
}

void MatchClock::chooseInputDelay() {
    const double ideal = std::clamp<double>((ping_ - undelayedPingSeconds) / 2 * rate_, inputDelayMin_, inputDelayMax_);
    if (std::abs(ideal - inputDelay_) > delayHysteresisTicks) inputDelay_ = static_cast<int>(std::lround(ideal));
}

double MatchClock::advance(double position, double elapsed, double now) const {
    // An input waits for its packet to fill; the tick that is left over absorbs jitter.
    const double target = (now + arrivalOffset_) * rate_ - inputDelay_ + inputPacking_;
    const double step = elapsed * rate_;
    const double error = target - (position + step);
    if (std::abs(error) > jumpBeyondSeconds * rate_) return target;
    return position + step + std::clamp(error, -maxSpeedChange * step, maxSpeedChange * step);
}

} // namespace lockstep
