#pragma once

#include "online/base.h"
#include "progression/metagame/economy/unlock_costs.h"

namespace online {

class GameState;

/// What a price lacks: the resource and the full price asked (not the difference).
struct NotEnoughResources {
    enum class Kind : std::uint8_t { SkinTokens, ResearchTokens, SoftCurrency, HardCurrency };

    std::uint32_t needed = 0;
    Kind kind{};
    QEL_RECORD(NotEnoughResources, needed, kind)

    /// None when `state` holds enough of the cost's resource; a negative balance is never enough.
    static Option<NotEnoughResources> check(const GameState& state, const IUnlockCostBase& cost);
    static Option<NotEnoughResources> check(const GameState& state, const IUnlockCostShopOffer& cost);
    static Option<NotEnoughResources> checkSkinTokens(const GameState& state, UnlockCostSkinTokens cost);
    static Option<NotEnoughResources> checkResearchTokens(const GameState& state, UnlockCostResearchTokens cost);
    static Option<NotEnoughResources> checkSoftCurrency(const GameState& state, UnlockCostSoft cost);
    static Option<NotEnoughResources> checkHardCurrency(const GameState& state, UnlockCostHard cost);

    /// Runs the action of `kind` with `needed`; an unknown kind is logged and runs nothing.
    template <class OnResearch, class OnSkin, class OnSoft, class OnHard>
    void voidFold(OnResearch onResearchTokens, OnSkin onSkinTokens, OnSoft onSoftCurrency,
                  OnHard onHardCurrency) const {
        switch (kind) {
            case Kind::ResearchTokens: onResearchTokens(needed); return;
            case Kind::SkinTokens: onSkinTokens(needed); return;
            case Kind::SoftCurrency: onSoftCurrency(needed); return;
            case Kind::HardCurrency: onHardCurrency(needed); return;
        }
        logUnknownKind(kind);
    }

private:
    static void logUnknownKind(Kind kind);
};
QEL_ENUM_NAMES(NotEnoughResources::Kind, SkinTokens, ResearchTokens, SoftCurrency, HardCurrency)

} // namespace online
