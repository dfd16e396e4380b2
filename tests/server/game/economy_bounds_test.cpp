/*
 * Checks the limits of the economy through a running server: the amount in one purchase, a day's
 * rewarded videos and the price of research. Each test sends actions as a player, keeps its own
 * running balance or count beside them, and compares it with the server's answers or with the
 * state that a new login returns. Prices and the daily limit come from the loaded content, and the
 * fixture sets the server's clock by hand.
 */
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "server/content/game_content.h"
#include "server/support/served_player.h"

namespace server::testing {
namespace {

const std::string rook = assetGuid("characters/rook");
constexpr std::int64_t secondsPerDay = 24 * 60 * 60;

const GameContent& content() {
    static const auto loaded = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    return *loaded;
}

/// Enough hard currency for one small box and then for the most that one purchase may hold, and research tokens for
/// a few technologies; rewarded videos on.
LocalServerOptions wellOff(const std::filesystem::path& folder) {
    return servedContent(quiet(), folder,
                         {{"hardCurrency: 25", "hardCurrency: 3030"}, {"researchTokens: 10", "researchTokens: 100"}},
                         {adsOn});
}

using EconomyBounds = ServedPlayer<wellOff>;

TEST_F(EconomyBounds, ALootBoxPurchaseHoldsOneBoxUpToAHundredAndPaysForEach) {
    const LootBox& box = content().lootBoxes.at("small-box");
    // The starting balance of 3030 rests on this price: 30 for one box and 100 * 30 for a hundred.
    ASSERT_EQ(box.hardCurrency, 30u);
    const struct {
        std::uint32_t amount;
        // The order matters. One box leaves 3000, which 101 boxes at 3030 would exceed, yet the
        // answer must be 400 for the amount and not 409 for the balance. A hundred boxes then take
        // exactly 3000, so the last box meets an empty balance and gets 409.
        int status;
    } cases[] = {{0, 400}, {1, 200}, {101, 400}, {100, 200}, {1, 409}};
    std::int64_t hard = integerAt(first, "state.user.hardCurrency");
    std::int64_t soft = integerAt(first, "state.user.softCurrency");
    for (const auto& c : cases) {
        const Reply reply =
            client.action("purchase-lootbox-for-hard-currency", {{"id", "small-box"}, {"amount", c.amount}});
        EXPECT_EQ(reply.status, c.status) << c.amount << ": " << reply.body;
        if (reply.status == 200) {
            EXPECT_EQ(integerAt(reply.json(), "rewards.softCurrency"),
                      std::int64_t(box.rewards.softCurrency) * c.amount);
            hard -= std::int64_t(box.hardCurrency) * c.amount;
            soft += std::int64_t(box.rewards.softCurrency) * c.amount;
        }
        // Read after refusals too, so that a refused purchase which took or gave anything shows up
        // here.
        const JsonNode state = client.login();
        EXPECT_EQ(integerAt(state, "state.user.hardCurrency"), hard) << c.amount;
        EXPECT_EQ(integerAt(state, "state.user.softCurrency"), soft) << c.amount;
    }
    EXPECT_EQ(hard, 0) << "the last box of one was not affordable";
}

TEST_F(EconomyBounds, TheRewardedVideosOfADayAreCountedAfreshTheNextDay) {
    const std::uint32_t allowed = content().chestRules.adWatchesPerDay;
    ASSERT_GT(allowed, 0u);
    const std::int64_t day = 20'833;
    const auto watch = [&] { return client.action("get-chest-keys-for-ad-watched", {}); };
    const auto watchAll = [&](std::int64_t at) {
        fixture.server->setNow(at);
        for (std::uint32_t i = 0; i < allowed; ++i) EXPECT_EQ(watch().status, 200) << at << ", video " << i;
        EXPECT_EQ(watch().body, R"({"error":"ad-limit-reached"})") << at;
    };
    // Late in a day, so that the next one is near.
    watchAll(day * secondsPerDay + secondsPerDay - 60);
    // Fifty-nine seconds later the time still falls in day 20833, so the used-up count must hold.
    fixture.server->setNow(day * secondsPerDay + secondsPerDay - 1);
    EXPECT_EQ(watch().body, R"({"error":"ad-limit-reached"})") << "the last second of the same day";
    // One second on, the time is a whole multiple of 86400 and the full allowance is back.
    watchAll((day + 1) * secondsPerDay);
    // And again on the day after, whatever was watched the day before.
    watchAll((day + 2) * secondsPerDay + 12 * 60 * 60);
}

TEST_F(EconomyBounds, ARowsDefaultTechnologyActivatedDoesNotRaiseThePriceOfTheNextResearch) {
    const Upgradable& tree = *content().findUpgradable(rook);
    ASSERT_GE(tree.technologySlots.size(), 6u);
    const auto& ladder = content().technologyCostLadder;
    ASSERT_GE(ladder.size(), 3u);
    std::int64_t tokens = integerAt(first, "state.user.researchTokens");
    const auto expectTokens = [&](std::string_view after) {
        EXPECT_EQ(integerAt(client.login(), "state.user.researchTokens"), tokens) << after;
    };

    expectOk("unlock-technology", {{"upgradable", rook}, {"id", tree.technologySlots[1]}});
    tokens -= ladder[0];
    expectTokens("the first research");
    // Two rows' defaults, which come with the tree, made active: they are stored as the player's like the others.
    expectOk("activate-technology", {{"id", tree.technologySlots[0]}});
    expectOk("activate-technology", {{"id", tree.technologySlots[3]}});
    // Three technologies are stored by now but one was researched, so the price must be the
    // ladder's second step.
    expectOk("unlock-technology", {{"upgradable", rook}, {"id", tree.technologySlots[2]}});
    tokens -= ladder[1];
    expectTokens("the second research");
    (void)json("unlock-random-technology", {{"upgradable", rook}});
    tokens -= ladder[2];
    expectTokens("a random third");
}

} // namespace
} // namespace server::testing
