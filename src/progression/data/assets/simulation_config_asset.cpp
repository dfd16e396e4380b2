/*
 * Looks up the simulation's configuration by its fixed resource path.
 */
#include "progression/data/assets/simulation_config_asset.h"

#include "platform/engine/content/resources.h"

namespace game {

Handle<SimulationConfigAsset> SimulationConfigAsset::Instance() {
    return Resources::require<SimulationConfigAsset>("db/config/simulation");
}

} // namespace game
