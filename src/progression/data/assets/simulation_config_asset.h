#pragma once

#include "progression/data/database/wrappers.h"

namespace game {

class SimulationConfigAsset final : public AssetOf<SimulationConfig> {
public:
    /// The one that every match is played with. Loads the database if need be.
    static Handle<SimulationConfigAsset> Instance();
};

} // namespace game
