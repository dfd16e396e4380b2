#pragma once

namespace vrk {

/// Lets files name the movers and camera helpers.
void registerMoverTypes();

} // namespace vrk
