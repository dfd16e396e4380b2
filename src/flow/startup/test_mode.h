#pragma once

#include "flow/base.h"

namespace flow {

/// The automated test loop: one local match of bots, the local player's character driven by a bot too, then quit.
namespace TestMode {

inline constexpr std::int32_t bots = 7;
inline constexpr std::uint64_t seed = 123456;
/// The launch intent action of an automated game-loop run.
inline constexpr std::string_view testLoopAction = "com.google.intent.action.TEST_LOOP";

/// Whether the launching intent asks for the test loop; only on Android.
bool isTestMode();
/// The check through an out value, which stays false on other platforms.
void isTestModeAndroid(bool& result);
/// Plays the match on the map with that guid text, with its first supported mode, and quits when its finish screen
/// closes. A map without modes logs an error and quits at once.
void run(const std::string& mapLink);

} // namespace TestMode
} // namespace flow
