/*
 * Each address maps to a key, and each key to a bucket that refills by elapsed time when `take`
 * next reads it, so no timer runs. One mutex guards the map.
 */
#include "server/game/account_limit.h"

#include <algorithm>

#include <arpa/inet.h>

#include "server/tls/tls_acceptor.h"

namespace server {
namespace {

/// Addresses remembered before those whose bucket has filled again are forgotten.
constexpr std::size_t rememberedAddresses = 4096;

std::string keyOf(std::string_view address) {
    // `inet_pton` needs a terminated string, which a view does not promise.
    const std::string text(address);
    sockaddr_storage parsed{};
    if (inet_pton(AF_INET, text.c_str(), &reinterpret_cast<sockaddr_in&>(parsed).sin_addr) == 1) {
        parsed.ss_family = AF_INET;
    } else if (inet_pton(AF_INET6, text.c_str(), &reinterpret_cast<sockaddr_in6&>(parsed).sin6_addr) == 1) {
        parsed.ss_family = AF_INET6;
    } else {
        return "?" + text;
    }
    return AddressSlots::keyOf(parsed);
}

} // namespace

bool AccountLimit::take(std::string_view address, Clock::time_point now) {
    if (settings_.burst == 0) return true;
    const std::string key = keyOf(address);
    const std::lock_guard lock(mutex_);
    // The sweep runs before the lookup below, so it cannot erase the entry that `found` refers to.
    if (buckets_.size() >= rememberedAddresses && !buckets_.contains(key)) forgetFull(now);
    const double burst = settings_.burst;
    const auto [found, added] = buckets_.try_emplace(key, Bucket{burst, now});
    Bucket& bucket = found->second;
    if (!added) {
        const double interval = std::chrono::duration<double>(settings_.interval).count();
        // With a 60 s interval, 90 s gain 1.5 tokens; a zero interval refills the whole burst.
        const double gained = interval > 0 ? std::chrono::duration<double>(now - bucket.at).count() / interval : burst;
        bucket.tokens = std::min(burst, bucket.tokens + std::max(gained, 0.0));
        bucket.at = now;
    }
    // A refusal keeps the fraction: 0.5 after 30 s becomes 1 after 30 s more.
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

void AccountLimit::forgetFull(Clock::time_point now) {
    // A bucket that has filled again is as good as none; what is left are addresses making accounts right now.
    const auto full = settings_.interval * settings_.burst;
    // With 20 tokens at 60 s each, 1200 s idle fills even an empty bucket.
    std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.at >= full; });
}

} // namespace server
