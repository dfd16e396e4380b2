#pragma once

#include "progression/base.h"
#include "progression/data/data_types.h"
#include "progression/data/database/kestrum_db.h"
#include "toolkit/support/toolkit_test.h"

namespace game {

/// A fresh engine with the classes of the data assets and the real assets folder.
class ProgressionTest : public ToolkitTest {
protected:
    ProgressionTest() {
        registerDataTypes();
        mountGameAssets();
    }
};

/// The same with the asset database loaded.
class DatabaseTest : public ProgressionTest {
protected:
    DatabaseTest() { KestrumDB::Init(); }
};

} // namespace game
