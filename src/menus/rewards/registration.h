#pragma once

namespace menus {

/// The reward screen's components and its preview sample.
void registerRewardTypes();

} // namespace menus
