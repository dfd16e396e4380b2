#pragma once

#include <cstdint>
#include <limits>
#include <unordered_map>

#include "platform/relay/base.h"

namespace corvex {

/// How often something may happen: a burst at once, then so many a second.
struct RateLimit {
    double burst = std::numeric_limits<double>::infinity();
    double perSecond = 0;
};

/// A rate limit for each IPv4 address. Addresses whose allowance has grown back in full are forgotten now and then;
/// beyond `maxAddresses` at once, as a flood from forged addresses makes, a new address is let through untracked.
class AddressRates {
public:
    explicit AddressRates(RateLimit limit, std::size_t maxAddresses = 1 << 16) : limit_(limit), max_(maxAddresses) {}

    /// Takes one from the allowance of `ip` at `now`, in seconds; false, and nothing taken, when there is none left.
    bool take(std::uint32_t ip, double now);

private:
    struct Allowance {
        double left = 0;
        double at = 0;
    };

    void forgetFull(double now);

    RateLimit limit_;
    std::size_t max_;
    std::unordered_map<std::uint32_t, Allowance> allowances_;
    double lastForgotten_ = 0;
};

} // namespace corvex
