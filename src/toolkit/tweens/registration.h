#pragma once

namespace vrk {

/// Lets scene files name the tween components and assets.
void registerTweenTypes();

} // namespace vrk
