/*
 * Answers two questions about technology trees: how many slots a player could unlock next for one
 * owner, and whether anything in a set of weapons' trees has been unlocked.
 */
#include "online/progress/technology_availability.h"

namespace online {

std::uint32_t availableTechnologiesToUnlock(const GameState& state, const TechnologyFor& owner,
                                            const TechnologyCostLadder& costLadder,
                                            const TechnologyLevelLadder& levelLadder) {
    const data::Technologies& technologies = owner.technologies();
    const TechNo techsUnlocked = state.technologiesUnlockedFor(technologies);
    const UpgradableGuid guid = owner.upgradableGuid();
    const UpgradableState* stored = state.upgradables().find(guid);
    const UpgradableState upgradable = stored ? *stored : UpgradableState::fresh(guid);
    const Level level = owner.levelFormula().apply(upgradable.xp).level;
    // The price follows from how many of this owner's technologies are unlocked already, so it is
    // the same for whichever slot comes next.
    const UnlockCostResearchTokens price = costLadder.costFor(techsUnlocked);
    // Only the next unlock has to be affordable, and the count below is not limited by the tokens:
    // at a price of 3, 3 tokens and five open slots give 5.
    if (std::int64_t{state.user()->researchTokens} < std::int64_t{price.tokens}) return 0;
    const auto& unlocked = state.unlockedTechnologies();
    std::uint32_t count = 0;
    for (std::uint32_t floor = 0; floor < technologies.levels.size(); ++floor) {
        // Skips this floor alone instead of ending the loop, so the ladder's levels need not rise
        // from floor to floor.
        if (level.level < levelLadder.levelFor(TechFloor{floor}).level) continue;
        for (const TechnologySlot* slot : technologies.levels[floor].slots())
            if (!unlocked.find(slot->guid)) ++count;
    }
    return count;
}

bool anyWeaponTechnologyUnlocked(const GameState::UnlockedTechnologies& unlocked,
                                 const std::vector<Handle<RangedWeaponDataAsset>>& weapons) {
    // Stops at the first unlocked slot; an empty list of weapons gives false.
    for (const auto& weapon : weapons)
        for (const TechnologySlots& floor : weapon->technologies.levels)
            for (const TechnologySlot* slot : floor.slots())
                if (unlocked.find(slot->guid)) return true;
    return false;
}

} // namespace online
