/*
 * Heals living characters by a configured amount at intervals, once their last damage and their
 * last shot both lie far enough back.
 */
#include "sim/systems/damage/life_regeneration_system.h"

#include "sim/data/assets/game_config.h"
#include "sim/state/frame.h"
#include "sim/systems/damage/healing.h"

namespace detrix {
namespace {

bool isDueToHeal(const Character& character, const GameConfig::AutoHeal& autoHeal, int32_t now) {
    // A character without a damage record is passed over. Functions::heal sets lastHealedFrame,
    // which spaces the portions, so healing of another kind also postpones the next one.
    return character.isAlive() && character.lastDamagedBy.isSome() &&
           now >= character.lastDamagedBy->damageFrame + autoHeal.timeoutAfterCombat &&
           now >= character.lastShootFrame + autoHeal.timeoutAfterCombat &&
           now >= character.lastHealedFrame + autoHeal.periodBetweenHeals;
}

} // namespace

void LifeRegenerationSystem::GameUpdate(Frame& f) {
    const GameConfig::AutoHeal& autoHeal = f.gameConfig().autoHeal;
    if (autoHeal.amount == 0) return;
    for (Character& character : f.GetAllCharacters()) {
        if (!isDueToHeal(character, autoHeal, f.NumberGame())) continue;
        Functions::heal(f, character, autoHeal.amount, autoHeal.healsOverhealth, HealType::AutoHeal);
    }
}

} // namespace detrix
