/*
 * Charges each address against an allowance that grows back with time. The list holds the
 * allowances by last sight and the map points into it, so an address must be in both or in
 * neither. `take` first drops what has grown back, then finds or makes the entry, moves it to the
 * front and charges it.
 */
#include "platform/relay/server/address_rates.h"

#include <algorithm>
#include <cmath>

namespace corvex {

AddressRates::AddressRates(RateLimit limit, std::size_t maxAddresses)
    : limit_(limit),
      max_(std::max<std::size_t>(maxAddresses, 1)),
      refill_(limit.perSecond > 0 ? limit.burst / limit.perSecond : std::numeric_limits<double>::infinity()) {
    byAddress_.reserve(std::min<std::size_t>(max_, 1 << 16));
}

bool AddressRates::take(std::uint32_t ip, double now) {
    if (std::isinf(limit_.burst)) return true;
    forgetFull(now);
    auto known = byAddress_.find(ip);
    if (known == byAddress_.end()) {
        if (byAddress_.size() >= max_) {
            // The least recently seen gives its place, its node and its list entry reused without allocating.
            auto node = byAddress_.extract(order_.back().ip);
            node.key() = ip;
            order_.back() = Allowance{ip, limit_.burst, now};
            known = byAddress_.insert(std::move(node)).position;
        } else {
            order_.push_back(Allowance{ip, limit_.burst, now});
            known = byAddress_.emplace(ip, std::prev(order_.end())).first;
        }
        known->second = std::prev(order_.end());
    }
    // Splicing moves the list node without invalidating the map's iterator to it.
    order_.splice(order_.begin(), order_, known->second);
    auto& allowance = *known->second;
    // With a burst of 10 and 2 a second, 0.5 left 3 seconds ago is 6.5 now.
    allowance.left = std::min(limit_.burst, allowance.left + (now - allowance.at) * limit_.perSecond);
    allowance.at = now;
    if (allowance.left < 1) return false;
    allowance.left -= 1;
    return true;
}

void AddressRates::forgetFull(double now) {
    // The back is the one longest unseen, so the first entry short of `refill_` ends the search.
    while (!order_.empty() && now - order_.back().at >= refill_) {
        byAddress_.erase(order_.back().ip);
        order_.pop_back();
    }
}

} // namespace corvex
