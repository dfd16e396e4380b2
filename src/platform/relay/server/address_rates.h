#pragma once

#include <cstdint>
#include <limits>
#include <list>
#include <unordered_map>

#include "platform/relay/base.h"

namespace corvex {

/// How often something may happen: a burst at once, then so many a second.
struct RateLimit {
    double burst = std::numeric_limits<double>::infinity();
    double perSecond = 0;
};

/// A rate limit for each IPv4 address, for at most `maxAddresses` at once. An address whose allowance has surely
/// grown back in full is forgotten; with the table full, as a flood from forged addresses makes it, a new address
/// takes the place of the one least recently seen, so that every address busy enough to be limited stays limited.
class AddressRates {
public:
    explicit AddressRates(RateLimit limit, std::size_t maxAddresses = 1 << 16);

    /// Takes one from the allowance of `ip` at `now`, in seconds; false, and nothing taken, when there is none left.
    bool take(std::uint32_t ip, double now);

    /// The addresses tracked now.
    std::size_t size() const { return byAddress_.size(); }

private:
    struct Allowance {
        std::uint32_t ip = 0;
        double left = 0;
        double at = 0;
    };
    using Order = std::list<Allowance>;

    /// Forgets, from the least recently seen on, the addresses unseen long enough to have grown back in full.
    void forgetFull(double now);

    RateLimit limit_;
    std::size_t max_;
    /// Seconds in which an emptied allowance grows back in full; infinite when it never does.
    double refill_;
    /// The most recently seen first.
    Order order_;
    std::unordered_map<std::uint32_t, Order::iterator> byAddress_;
};

} // namespace corvex
