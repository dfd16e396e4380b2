#pragma once

#include "game/metagame/economy/unlock_costs.h"
#include "menus/base.h"
#include "platform/engine/text/text.h"

namespace menus {

/// An amount beside the picture of its currency, on a price button.
class PriceDisplay : public SceneComponent {
public:
    Handle<Text> amount;
    QEL_FIELDS(amount)

protected:
    void setAmount(std::uint32_t value) const;
};

class PriceHardDisplay final : public PriceDisplay {
public:
    QEL_DERIVED_FIELDS(PriceDisplay)
    void setPrice(UnlockCostHard cost) const { setAmount(cost.hardCurrency); }
};

class PriceSoftDisplay final : public PriceDisplay {
public:
    QEL_DERIVED_FIELDS(PriceDisplay)
    void setPrice(UnlockCostSoft cost) const { setAmount(cost.softCurrency); }
};

class PriceSkinTokenDisplay final : public PriceDisplay {
public:
    QEL_DERIVED_FIELDS(PriceDisplay)
    void setPrice(UnlockCostSkinTokens cost) const { setAmount(cost.skinTokens); }
};

} // namespace menus
