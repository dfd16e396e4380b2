#include "online/progress/not_enough_resources.h"

#include "online/records/state/game_state.h"

namespace online {
namespace {

Option<NotEnoughResources> lack(NotEnoughResources::Kind kind, std::int32_t balance, std::uint32_t price) {
    const std::int64_t missing = std::int64_t{price} - balance;
    if (missing <= 0) return None;
    return some(NotEnoughResources{kind, static_cast<std::uint32_t>(std::min<std::int64_t>(missing, UINT32_MAX))});
}

} // namespace

Option<NotEnoughResources> NotEnoughResources::check(const GameState& state, const IUnlockCostBase& cost) {
    const UserState& user = *state.user();
    using enum Kind;
    if (const auto* research = std::get_if<UnlockCostResearchTokens>(&cost))
        return lack(ResearchTokens, user.researchTokens, research->tokens);
    return std::visit(
        [&]<class Cost>(const Cost& price) {
            if constexpr (std::is_same_v<Cost, UnlockCostHard>) {
                return lack(HardCurrency, user.hardCurrency, price.hardCurrency);
            } else if constexpr (std::is_same_v<Cost, UnlockCostSkinTokens>) {
                return lack(SkinTokens, user.skinTokens, price.skinTokens);
            } else {
                return lack(SoftCurrency, user.softCurrency, price.softCurrency);
            }
        },
        std::get<IUnlockCostShopOffer>(cost));
}

} // namespace online
