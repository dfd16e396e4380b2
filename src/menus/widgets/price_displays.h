#pragma once

#include "menus/base.h"
#include "platform/engine/text/text.h"
#include "progression/metagame/economy/unlock_costs.h"

namespace menus {

/// An amount beside the picture of its currency, on a price button. Each kind stores the label under its own name.
class PriceDisplay : public SceneComponent {
public:
    Handle<Text> amount;

protected:
    void setAmount(std::uint32_t value) const;
};

class PriceHardDisplay final : public PriceDisplay {
public:
    QEL_FIELDS(storedAs(amount, "_hardPrice"))
    void setPrice(UnlockCostHard cost) const { setAmount(cost.hardCurrency); }
};

class PriceSoftDisplay final : public PriceDisplay {
public:
    QEL_FIELDS(storedAs(amount, "_softPrice"))
    void setPrice(UnlockCostSoft cost) const { setAmount(cost.softCurrency); }
};

class PriceSkinTokenDisplay final : public PriceDisplay {
public:
    QEL_FIELDS(storedAs(amount, "_tokenPrice"))
    void setPrice(UnlockCostSkinTokens cost) const { setAmount(cost.skinTokens); }
};

} // namespace menus
