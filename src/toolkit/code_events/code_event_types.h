#pragma once

namespace vrk {

/// Lets files name the code events, the triggers and the actions of engine event lists.
void registerCodeEventTypes();

} // namespace vrk
