#pragma once

namespace menus {

/// The wheel-of-fortune screen and its items, with the menus preview's sample.
void registerWheelTypes();

} // namespace menus
