#pragma once

namespace game {

/// The components of the victory screen and of the reward steps.
void registerScreenTypes();

} // namespace game
