#pragma once

#include "game/base.h"
#include "game/start_up.h"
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

} // namespace game
