#pragma once

#include "sim/bots/bot_system.h"
#include "sim/systems/modes/mode_scenario.h"

namespace detrix {

/// The arena of all modes, with bots that jump promptly, aim exactly and hold their fire until given a range.
class BotScenario : public ModeScenario {
protected:
    BotScenario() : cfg(asset<BotData>("bot").configuration) {
        cfg = {};
        cfg.tactical.makeDecisionEvery = Duration{10};
        cfg.waypointReachedThresholdRadius = 1;
        cfg.jumpHeightThreshold = 1.5_fp;
        cfg.firstJumpDelay = cfg.secondJumpDelay = {};
        cfg.firstJumpDuration = Duration{32};
        cfg.aimMoveTowards = Rotation::degrees(360);
        cfg.maxBadAim = {};
        cfg.shootingRange = 0;
    }

    void addNodes(std::initializer_list<FPVector2> positions) {
        for (const FPVector2 position : positions) extras.waypoints.nodes.emplace_back().static_.position = position;
    }
    BotWaypointNode::Connection& connect(int32_t from, int32_t to, BotWaypointNode::Connection::Type type = {}) {
        return extras.waypoints.nodes.at(static_cast<size_t>(from))
            .connections.emplace_back(BotWaypointNode::Connection{.type = type, .nodeIndex = to});
    }
    void connectBoth(int32_t a, int32_t b) {
        connect(a, b);
        connect(b, a);
    }
    /// Along the floor from one base to the other.
    void addCorridor() {
        addNodes({{-20, 1}, {-10, 1}, {0, 1}, {10, 1}, {20, 1}});
        for (int32_t node = 0; node < 4; ++node) connectBoth(node, node + 1);
    }

    BotStuff& cfg;
    BotSystemCache cache;
};

} // namespace detrix
