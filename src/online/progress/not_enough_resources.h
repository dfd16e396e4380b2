#pragma once

#include "game/metagame/economy/unlock_costs.h"
#include "online/base.h"

namespace online {

class GameState;

/// What a price lacks: the currency and how much more of it.
struct NotEnoughResources {
    enum class Kind : std::uint8_t { SoftCurrency, HardCurrency, SkinTokens, ResearchTokens };

    Kind kind{};
    std::uint32_t missing = 0;
    QEL_RECORD(NotEnoughResources, kind, missing)

    /// None when `state` holds enough of the cost's currency; a negative balance is never enough.
    static Option<NotEnoughResources> check(const GameState& state, const IUnlockCostBase& cost);
};
QEL_ENUM_NAMES(NotEnoughResources::Kind, SoftCurrency, HardCurrency, SkinTokens, ResearchTokens)

} // namespace online
