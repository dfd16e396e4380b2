/*
 * Registers the devtools component classes in a single call; a further class joins by being added
 * to its type list.
 */
#include "game/devtools/devtools_types.h"

#include "game/devtools/render_optimization_test.h"
#include "game/devtools/stats/detrix_stats_feeder.h"
#include "platform/engine/content/registration.h"

namespace game {

void registerDevtoolsTypes() { registerObjectTypes<DetrixStatsFeeder, RenderOptimizationTest, TestDirtyGraphics>(); }

} // namespace game
