/*
 * Registers the effect, item, projectile and bot test types in one call, a `registerObjectTypes`
 * for each group; a type missing from these lists is not registered by this function.
 */
#include "game/components/component_types.h"

#include "game/components/effects/scale_shaker.h"
#include "game/components/items/weapon_item.h"
#include "game/components/projectiles/projectile_visuals.h"
#include "game/devtools/bots/bot_tests.h"
#include "platform/engine/content/registration.h"
#include "sim/data/assets.h"
#include "sim/data/loading/asset_codecs.h"

namespace game {

void registerComponentTypes() {
    registerObjectTypes<EffectsZone2D, ScaleShaker>();
    registerObjectTypes<components::Item, ItemOnScene, RangedWeaponItem, MeleeWeaponItem, ThrowableWeaponItem>();
    registerObjectTypes<ObjectHitParticles, OptimizedProjectileVisuals>();
    registerObjectTypes<BotTestsBehaviour>();
}

} // namespace game
