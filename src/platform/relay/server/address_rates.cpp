#include "platform/relay/server/address_rates.h"

#include <algorithm>
#include <cmath>

namespace corvex {
namespace {

constexpr double forgetEverySeconds = 10;

} // namespace

bool AddressRates::take(std::uint32_t ip, double now) {
    if (std::isinf(limit_.burst)) return true;
    if (now - lastForgotten_ > forgetEverySeconds) forgetFull(now);
    auto known = allowances_.find(ip);
    if (known == allowances_.end()) {
        if (allowances_.size() >= max_) return true;
        known = allowances_.emplace(ip, Allowance{limit_.burst, now}).first;
    }
    auto& allowance = known->second;
    allowance.left = std::min(limit_.burst, allowance.left + (now - allowance.at) * limit_.perSecond);
    allowance.at = now;
    if (allowance.left < 1) return false;
    allowance.left -= 1;
    return true;
}

void AddressRates::forgetFull(double now) {
    lastForgotten_ = now;
    std::erase_if(allowances_, [&](const auto& entry) {
        return entry.second.left + (now - entry.second.at) * limit_.perSecond >= limit_.burst;
    });
}

} // namespace corvex
