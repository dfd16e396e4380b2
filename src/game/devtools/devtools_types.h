#pragma once

namespace game {

/// Registers the developer tools' component types: the statistics feeder and the rendering test switches. No player's
/// code path names them; a scene that holds one finds it by name.
void registerDevtoolsTypes();

} // namespace game
