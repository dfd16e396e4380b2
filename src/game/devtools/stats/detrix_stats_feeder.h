#pragma once

#include "game/match/hud/detrix_stats_display.h"

namespace game {

/// Feeds an overlay every frame from a collector of its own, for scenes without a game controller to do it. It and
/// the overlay survive scene loads.
class DetrixStatsFeeder final : public SceneComponent {
public:
    Handle<DetrixStatsQELDisplay> display;
    /// Shows the overlay whatever the developer switch says.
    bool alwaysShow = false;
    QEL_FIELDS(display, alwaysShow)

protected:
    void awake() override;
    void update() override;

private:
    std::unique_ptr<DetrixStatsQEL> stats_;
};

} // namespace game
