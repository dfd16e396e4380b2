/*
 * Compares a player's balance with a price, one resource at a time, and reports the lacking
 * resource with the full price. Both `check` overloads pick the kind of cost from its variant and
 * pass it to the matching single check, and these end in `lack`, where the comparison is made.
 */
#include "online/progress/not_enough_resources.h"

#include "online/records/state/game_state.h"
#include "reactive/log/log.h"

namespace online {
namespace {

// Signed balance against the unsigned price, both widened, so that a debt is always short.
Option<NotEnoughResources> lack(NotEnoughResources::Kind kind, std::int32_t balance, std::uint32_t price) {
    // A balance of 50 covers a price of 50. With -5 against 3, a 32-bit unsigned comparison would
    // read -5 as 4294967291 and call it enough.
    if (std::int64_t{balance} >= std::int64_t{price}) return None;
    return some(NotEnoughResources{price, kind});
}

} // namespace

Option<NotEnoughResources> NotEnoughResources::checkSkinTokens(const GameState& state, UnlockCostSkinTokens cost) {
    return lack(Kind::SkinTokens, state.user()->skinTokens, cost.skinTokens);
}

Option<NotEnoughResources> NotEnoughResources::checkResearchTokens(const GameState& state,
                                                                   UnlockCostResearchTokens cost) {
    return lack(Kind::ResearchTokens, state.user()->researchTokens, cost.tokens);
}

Option<NotEnoughResources> NotEnoughResources::checkSoftCurrency(const GameState& state, UnlockCostSoft cost) {
    return lack(Kind::SoftCurrency, state.user()->softCurrency, cost.softCurrency);
}

Option<NotEnoughResources> NotEnoughResources::checkHardCurrency(const GameState& state, UnlockCostHard cost) {
    return lack(Kind::HardCurrency, state.user()->hardCurrency, cost.hardCurrency);
}

Option<NotEnoughResources> NotEnoughResources::check(const GameState& state, const IUnlockCostShopOffer& cost) {
    return std::visit(
        [&]<class Cost>(const Cost& price) {
            if constexpr (std::is_same_v<Cost, UnlockCostHard>) {
                return checkHardCurrency(state, price);
            } else if constexpr (std::is_same_v<Cost, UnlockCostSkinTokens>) {
                return checkSkinTokens(state, price);
            } else {
                // Whatever is neither hard currency nor skin tokens lands here, so another kind of
                // shop cost compiles only if it converts to `UnlockCostSoft`.
                return checkSoftCurrency(state, price);
            }
        },
        cost);
}

Option<NotEnoughResources> NotEnoughResources::check(const GameState& state, const IUnlockCostBase& cost) {
    if (const auto* research = std::get_if<UnlockCostResearchTokens>(&cost))
        return checkResearchTokens(state, *research);
    // The shop offer cost is a variant nested in this one; `std::get` throws if the cost holds
    // something else.
    return check(state, std::get<IUnlockCostShopOffer>(cost));
}

void NotEnoughResources::logUnknownKind(Kind kind) {
    Log::d().error(format("Unknown kind: {0}", static_cast<int>(kind)));
}

} // namespace online
