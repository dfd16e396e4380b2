#pragma once

#include "flow/base.h"

namespace flow {

/// The game's own switches of the command line, read before the first scene.
namespace LaunchArguments {

/// The game server's "HOST" or "HOST:PORT", in place of the production server that the build names; its friend
/// service, replay sink and relay are found through it.
inline constexpr std::string_view ARGUMENT_SERVER_HOST = "-serverHost";
/// What the phone's launching intent carries: its action (the test loop's, for one) and its data (a replay link).
inline constexpr std::string_view ARGUMENT_LAUNCH_ACTION = "-launchAction";
inline constexpr std::string_view ARGUMENT_LAUNCH_DATA = "-launchData";

/// Applies them to the server settings and to the phone runtime's launching intent, and sets the stand-ins of the
/// outside services that this build lacks.
void apply();

} // namespace LaunchArguments
} // namespace flow
