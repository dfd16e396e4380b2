#pragma once

#include "game/base.h"

namespace vrk {
class LogEventCollector;
}

namespace game {

/// The one-time start-up steps that follow the player's consent to the privacy policy. Each runs at most once in the
/// process, however often it is asked for.
namespace Initializer {

/// At most this many distinct warnings and errors are kept for reports.
inline constexpr std::uint32_t errorCollectorLimit = 50;

/// The first warnings and errors of the process, as texts; made, and set listening, at the first call.
vrk::LogEventCollector& errorCollector();
/// Null while nobody has asked for `errorCollector`.
const vrk::LogEventCollector* errorCollectorIfMade();

/// Before the policy is shown: the error collector, and the screen kept from sleeping.
void prePrivacyPolicyAccepted();
/// After the consent: the steps before it, then the cloud services, which this build has none of.
void postPrivacyPolicyAccepted();
/// Whether `postPrivacyPolicyAccepted` has run.
bool postPrivacyPolicyAcceptedRan();

} // namespace Initializer

namespace MainEntryPoint {

/// The client's start-up for scenes that may be opened without the menus: forces
/// `Initializer::postPrivacyPolicyAccepted` once.
void initInput();

/// What the end of a match leaves behind: the last session with its match view, the local player's properties on the
/// relay and its place in the relay's room (kept, should it come back), and the running simulation.
void cleanUpAfterMatch();

} // namespace MainEntryPoint
} // namespace game
