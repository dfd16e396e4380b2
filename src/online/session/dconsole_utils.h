#pragma once

#include "core/data/ref.h"
#include "online/session/initializer.h"
#include "reactive/trackers/disposable_tracker.h"

namespace online::DConsoleUtils {

/// The server assets that "Servers" offers.
inline constexpr std::string_view SERVERS_FOLDER = "data/servers";

/// Sets up how the console opens and, in release builds, locks, and registers the process-wide pages: "Game",
/// "Servers", "Logging", "FPS", "Change resolution" (not in the editor), "Textures" and the match's pages. Once per
/// process; a repeat does nothing.
void init(IDisposableTracker& tracker, Ref<Option<ServerOverride>> serverOverride);
/// With the tracker that is never disposed and `Initializer::serverOverride`.
void init();
bool initialized();

/// The page "Servers": "Clear", then one command per server asset; each ends the session and restarts.
void registerServersPage(IDisposableTracker& tracker, Ref<Option<ServerOverride>> serverOverride);

} // namespace online::DConsoleUtils
