#pragma once

namespace flow {

/// The main scene's components.
void registerSceneTypes();

} // namespace flow
