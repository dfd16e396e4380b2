#pragma once

#include <memory>
#include <vector>

#include "platform/lockstep/math/fp_vector.h"
#include "platform/lockstep/session/session_config.h"
#include "sim/data/match/runtime_config.h"
#include "sim/state/system_base.h"
#include "sim/values/asset_fwd.h"

namespace detrix {

/// Developer overrides for the bots. They change the simulation, so an online match has none.
struct EditorTestingArgs {
    const BotData* maybeTeamAOverride = nullptr;
    const BotData* maybeTeamBOverride = nullptr;
    Option<int32_t> targetNodeOverride;
};

/// A circle outside which the entities of predicted frames are marked as culled.
struct PredictionArea {
    FPVector2 center;
    FP radius;
};

/// What all frames of one game share. Fill it before the first frame is built.
struct FrameContext {
    DeterministicSessionConfig sessionConfig;
    RuntimeConfig runtimeConfig;
    /// Null for the default physics.
    const SimulationConfig* simulationConfig = nullptr;
    std::shared_ptr<const IServerGameData> serverGameData;
    std::shared_ptr<TechnologiesCache> technologiesCache;
    std::shared_ptr<EditorTestingArgs> maybeEditorTestingArgs;
    Option<PredictionArea> predictionArea;
    /// In the order in which they run.
    std::vector<std::shared_ptr<SystemBase>> systems;

    /// Appends `system` and gives it its runtime index.
    void addSystem(std::shared_ptr<SystemBase> system) {
        system->setRuntimeIndex(static_cast<int32_t>(systems.size()));
        systems.push_back(std::move(system));
    }
};

} // namespace detrix
