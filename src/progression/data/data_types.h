#pragma once

namespace game {

/// Registers the data assets, and lets files name the database's assets by their paths.
void registerDataTypes();

} // namespace game
