#pragma once

namespace vrk {

/// Lets files name the toolkit's components and assets. Call it once the engine's own are registered.
void registerToolkitTypes();

} // namespace vrk
