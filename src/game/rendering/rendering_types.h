#pragma once

namespace game {

/// The fog, the shader helpers, the background renderer and the pipeline asset.
void registerRenderingTypes();

} // namespace game
