#pragma once

namespace online {

/// The scene components and assets of this layer, for scenes and resources to name them.
void registerOnlineTypes();

} // namespace online
