#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/base.h"

namespace server {

/// How many new accounts one address may make: a burst, then one more each interval, as a bucket of tokens. A real
/// player makes one or two in a lifetime; a script that makes thousands to crowd the leaderboards or the database
/// meets it at once. An IPv6 address counts by its /64 network, since one host holds a whole one. Safe from several
/// threads.
class AccountLimit {
public:
    using Clock = std::chrono::steady_clock;

    struct Settings {
        /// Accounts an address may make at once; 0 limits nothing.
        std::uint32_t burst = 20;
        /// The time after which an address may make one more.
        std::chrono::seconds interval = std::chrono::seconds(60);
    };

    explicit AccountLimit(Settings settings) : settings_(settings) {}

    /// Takes one account's place for `address` (numeric, as a listener reports it); false when that address has made
    /// its share. An address that is not numeric counts as one address of its own text.
    bool take(std::string_view address, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        /// Places left, and when that was counted.
        double tokens = 0;
        Clock::time_point at;
    };
    void forgetFull(Clock::time_point now);

    Settings settings_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace server
