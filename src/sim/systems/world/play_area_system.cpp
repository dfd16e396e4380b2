/*
 * Deals heavy damage, step after step, to characters and turret bodies whose position lies outside
 * the area set for the match's mode and team size. Both kinds of entity go through the same check
 * and the same raw damage call, with the environment as the source.
 */
#include "sim/systems/world/play_area_system.h"

#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame.h"
#include "sim/systems/damage/damage.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

constexpr FP damagePerStepOutside = 1000;

} // namespace

void PlayAreaSystem::GameUpdate(Frame& f) {
    const IServerGameData& match = f.serverGameData();
    const MapSize& area = f.mapExtras().gameModes().gameModeSettings(match.gameMode()).mapSize(match.playersInTeam());
    const auto hurtIfOutside = [&](auto& entity) {
        // Extents are half sizes and the border counts as inside: an extent of 10 around an offset
        // of 5 allows -5 to 15.
        if (FPVector2Exts::extentsContains(area.extents, 0, entity.transform2D.position - area.offset)) return;
        const Hit hit{.damageInflictedBy = DamageSourceWithType::environment(), .damage = damagePerStepOutside};
        Functions::damageEntityRaw(f, rngCache_, entity, hit, dependencies_.damageDoneThisFrame);
    };

    for (Character& character : f.GetAllCharacters()) hurtIfOutside(character);
    for (const Turret& turret : f.GetAllTurrets()) {
        // A turret that has no body at the moment yields null and is passed over.
        if (AnchorableBody* body = turret.anchorableBodyOut(f)) hurtIfOutside(*body);
    }
}

} // namespace detrix
