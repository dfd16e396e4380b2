#include "platform/relay/server/address_rates.h"

#include <gmock/gmock.h>

namespace corvex::test {
namespace {

/// Takes from `ip` until refused, at most `most` times; how many were let through.
int takenUntilRefused(AddressRates& rates, std::uint32_t ip, double now, int most = 100) {
    int taken = 0;
    while (taken < most && rates.take(ip, now)) ++taken;
    return taken;
}

TEST(AddressRatesTest, AnAddressGetsItsBurstThenItsRateAndIsForgottenOnceGrownBack) {
    AddressRates rates({3, 2}, 8);
    EXPECT_EQ(takenUntilRefused(rates, 1, 0), 3);
    EXPECT_EQ(takenUntilRefused(rates, 1, 1), 2);
    EXPECT_EQ(takenUntilRefused(rates, 2, 1), 3);
    EXPECT_EQ(rates.size(), 2u);
    // 1.5 s grow an empty allowance back in full: both are forgotten, and come back with a whole burst.
    EXPECT_TRUE(rates.take(3, 2.6));
    EXPECT_EQ(rates.size(), 1u);
    EXPECT_EQ(takenUntilRefused(rates, 1, 2.6), 3);
}

TEST(AddressRatesTest, AFloodOfAddressesFillingTheTableLetsNoAddressThroughUnlimited) {
    constexpr std::size_t table = 64;
    AddressRates rates({3, 1}, table);
    std::uint32_t forged = 1000;
    const auto flood = [&](std::size_t count, double now) {
        for (std::size_t i = 0; i < count; ++i) EXPECT_TRUE(rates.take(forged++, now));
    };
    flood(table, 0);
    EXPECT_EQ(rates.size(), table);
    // A new address after the table is full is limited like any other.
    EXPECT_EQ(takenUntilRefused(rates, 7, 0.1), 3);
    // One that keeps asking while the flood goes on stays limited, and the table stays within its bound.
    for (int round = 0; round < 10; ++round) {
        flood(table / 2, 0.2);
        EXPECT_FALSE(rates.take(7, 0.2)) << round;
    }
    EXPECT_EQ(rates.size(), table);
}

TEST(AddressRatesTest, NoLimitTracksNothing) {
    AddressRates rates({}, 4);
    EXPECT_EQ(takenUntilRefused(rates, 1, 0), 100);
    EXPECT_EQ(rates.size(), 0u);
}

} // namespace
} // namespace corvex::test
