#pragma once

#include <string_view>

namespace flow {

/// The scene of the menus: the first scene loads it, and the menus load it again to come back from a match.
inline constexpr std::string_view mainSceneName = "MainEntryPoint";

} // namespace flow
