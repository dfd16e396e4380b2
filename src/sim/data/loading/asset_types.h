#pragma once

namespace detrix {

/// Lets files name the simulation's asset classes in `type`. Calling it again does nothing.
void registerAssetTypes();

} // namespace detrix
