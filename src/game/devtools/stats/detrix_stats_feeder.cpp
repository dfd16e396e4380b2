/*
 * Creates a collector in awake, then on each update settles whether the overlay shows before
 * sampling and drawing.
 */
#include "game/devtools/stats/detrix_stats_feeder.h"

#include "game/match/session/detrix_runner.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/scene/scene.h"

namespace game {

void DetrixStatsFeeder::awake() {
    dontDestroyOnLoad(node());
    stats_ = std::make_unique<DetrixStatsQEL>();
}

void DetrixStatsFeeder::update() {
    display->setActive(alwaysShow || DisplaySwitches::showDetrixStats().value());
    if (!display->isActive()) return;
    // Without a session nothing is sampled, but the overlay is still redrawn from what the
    // collector holds.
    if (const auto runner = DetrixRunner::Default(); runner && runner->hasSession()) stats_->update();
    display->update(*stats_);
}

} // namespace game
