#pragma once

namespace game {

/// The controls' components and the input asset.
void registerInputTypes();

} // namespace game
