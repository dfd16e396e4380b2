#pragma once

namespace game {

void registerComponentTypes();

} // namespace game
