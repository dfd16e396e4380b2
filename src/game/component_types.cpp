/*
 * Registers the types that content can refer to, from effects and items to match controllers and
 * screens, in one call. Some are listed here as template arguments; the world, look, screen,
 * rendering and devtools types are added by functions of their own, which this one calls. The
 * lists are fixed at compile time, so a new type has to be added to one of them by hand.
 */
#include "game/component_types.h"

#include "game/components/effects/in_game_effects.h"
#include "game/components/effects/indicator.h"
#include "game/components/effects/scale_shaker.h"
#include "game/components/effects/scene_effects.h"
#include "game/components/items/item_spawner.h"
#include "game/components/items/weapon_item.h"
#include "game/components/projectiles/projectile_visuals.h"
#include "game/console/lag_simulation_window.h"
#include "game/console/take_screenshot.h"
#include "game/devtools/devtools_types.h"
#include "game/match/controller/game_controller.h"
#include "game/match/hud/detrix_stats_display.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/look/map_look.h"
#include "game/match/session/replay_controls.h"
#include "game/match/world/world_types.h"
#include "game/rendering/rendering_types.h"
#include "game/screens/screen_types.h"
#include "game/tester/bot_tests.h"
#include "game/tester/map_loading_tester.h"
#include "game/tester/replay_runner.h"
#include "game/tester/start_error_screen.h"
#include "platform/engine/content/registration.h"
#include "progression/data/assets/map_asset.h"
#include "sim/data/assets.h"
#include "sim/data/loading/asset_codecs.h"

namespace game {

void registerComponentTypes() {
    registerObjectTypes<EffectsZone2D, ScaleShaker, Indicator, MovingParticles>();
    registerObjectTypes<FireSounds, PlayGameSound, GameplaySoundEvent, GameplaySoundEventWithTransform,
                        QelSinusoidColor, QelSinusoidScale, AnimateMaterialOffset, AnimateMaterialOffsetGraphic,
                        EnableOnPlatform>();
    // `Item` and `ItemSpawner` are written with their namespace because they live in the nested
    // `components`, unlike the others in this list.
    registerObjectTypes<components::Item, ItemOnScene, RangedWeaponItem, MeleeWeaponItem, ThrowableWeaponItem,
                        components::ItemSpawner>();
    registerObjectTypes<ObjectHitParticles, OptimizedProjectileVisuals, WeaponProjectile>();
    registerObjectTypes<BotTestsBehaviour>();
    registerObjectTypes<GameMapData, MapLoadingController, MapLoadingTeam, MapLoadingPlayer, GameController>();
    registerObjectTypes<MapLoadingTester, ReplayRunner, StartErrorScreen>();
    registerObjectTypes<ReplayControls>();
    // These groups keep their own lists; a new type of theirs belongs there and not here, so that
    // it is registered once.
    registerWorldTypes();
    registerLookTypes();
    registerScreenTypes();
    registerRenderingTypes();
    registerObjectTypes<DetrixStatsQELDisplay, TakeScreenshot, LagSimulationWindow, LagSettingRow>();
    registerDevtoolsTypes();
}

} // namespace game
