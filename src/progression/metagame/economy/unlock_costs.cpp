/*
 * Gives each unlock currency its config parser and asks a shop price of any currency whether it is
 * free.
 */
#include "progression/metagame/economy/unlock_costs.h"

#include "progression/metagame/parsing.h"

namespace game {

const ConfigParser<UnlockCostSoft>& UnlockCostSoft::parser() { return countParser<UnlockCostSoft>(); }
const ConfigParser<UnlockCostHard>& UnlockCostHard::parser() { return countParser<UnlockCostHard>(); }
const ConfigParser<UnlockCostSkinTokens>& UnlockCostSkinTokens::parser() { return countParser<UnlockCostSkinTokens>(); }
const ConfigParser<UnlockCostResearchTokens>& UnlockCostResearchTokens::parser() {
    return countParser<UnlockCostResearchTokens>();
}

bool isFree(const IUnlockCostShopOffer& cost) {
    // The generic visitor works only while all alternatives of the price variant have isFree.
    return std::visit([](const auto& price) { return price.isFree(); }, cost);
}

} // namespace game
