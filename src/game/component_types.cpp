#include "game/component_types.h"

#include "game/components/effects/in_game_effects.h"
#include "game/components/effects/indicator.h"
#include "game/components/effects/scale_shaker.h"
#include "game/components/effects/scene_effects.h"
#include "game/components/items/item_spawner.h"
#include "game/components/items/weapon_item.h"
#include "game/components/projectiles/projectile_visuals.h"
#include "game/data/assets/map_asset.h"
#include "game/devtools/bots/bot_tests.h"
#include "game/devtools/lag_simulation_window.h"
#include "game/devtools/render_optimization_test.h"
#include "game/devtools/stats/detrix_stats_feeder.h"
#include "game/devtools/take_screenshot.h"
#include "game/devtools/tester/map_loading_tester.h"
#include "game/devtools/tester/replay_runner.h"
#include "game/devtools/tester/start_error_screen.h"
#include "game/match/controller/game_controller.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/look/map_look.h"
#include "game/match/session/replay_controls.h"
#include "game/match/world/world_types.h"
#include "game/rendering/rendering_types.h"
#include "game/screens/screen_types.h"
#include "platform/engine/content/registration.h"
#include "sim/data/assets.h"
#include "sim/data/loading/asset_codecs.h"

namespace game {

void registerComponentTypes() {
    registerObjectTypes<EffectsZone2D, ScaleShaker, Indicator, MovingParticles>();
    registerObjectTypes<FireSounds, PlayGameSound, GameplaySoundEvent, GameplaySoundEventWithTransform,
                        QelSinusoidColor, QelSinusoidScale, AnimateMaterialOffset, AnimateMaterialOffsetGraphic,
                        EnableOnPlatform>();
    registerObjectTypes<components::Item, ItemOnScene, RangedWeaponItem, MeleeWeaponItem, ThrowableWeaponItem,
                        components::ItemSpawner>();
    registerObjectTypes<ObjectHitParticles, OptimizedProjectileVisuals, WeaponProjectile>();
    registerObjectTypes<BotTestsBehaviour>();
    registerObjectTypes<GameMapData, MapLoadingController, MapLoadingTeam, MapLoadingPlayer, GameController>();
    registerObjectTypes<MapLoadingTester, ReplayRunner, StartErrorScreen>();
    registerObjectTypes<ReplayControls>();
    registerWorldTypes();
    registerLookTypes();
    registerScreenTypes();
    registerRenderingTypes();
    registerObjectTypes<DetrixStatsQELDisplay, DetrixStatsFeeder, TakeScreenshot, RenderOptimizationTest,
                        TestDirtyGraphics, LagSimulationWindow, LagSettingRow>();
}

} // namespace game
