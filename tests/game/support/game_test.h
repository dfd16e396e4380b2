#pragma once

#include "game/base.h"
#include "game/start_up.h"
#include "platform/lockstep/physics/settings.h"
#include "progression/data/assets/simulation_config_asset.h"
#include "progression/data/database/kestrum_db.h"
#include "toolkit/support/toolkit_test.h"

namespace game {

/// A fresh engine with the game's classes and the real assets folder.
class GameTest : public ToolkitTest {
protected:
    GameTest() {
        registerTypes();
        mountGameAssets();
    }
};

/// The same with the asset database loaded.
class DatabaseTest : public GameTest {
protected:
    DatabaseTest() { KestrumDB::Init(); }
};

/// Networked sessions measure their own time, as a test's engine frames are not real time: the database's simulation
/// configuration says so until the next reset.
inline void letSessionsMeasureTime() {
    KestrumDB::Init();
    auto& config = static_cast<lockstep::SimulationConfig&>(*SimulationConfigAsset::Instance()->sharedAssetObject());
    config.deltaTimeType = lockstep::SimulationUpdateTime::Default;
}

} // namespace game
