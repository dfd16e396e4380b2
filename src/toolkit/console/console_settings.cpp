/*
 * Loads the console's settings asset from its fixed path and hands it, with the platform and the
 * kind of build, to the helper that sets up the opening gestures.
 */
#include "toolkit/console/console_settings.h"

#include "platform/engine/content/resources.h"
#include "platform/engine/system/application.h"
#include "toolkit/console/dconsole_utils.h"

namespace vrk {

const DebugConsoleSettings& DebugConsoleSettings::instance() { return *Resources::require<DebugConsoleSettings>(PATH); }

Observable<Unit> DebugConsoleSettings::registerDebugSequence(IDisposableTracker& tracker) {
    return DConsoleUtils::registerAccess(tracker, instance(), Application::isMobilePlatform(),
                                         DConsoleUtils::releaseMode());
}

} // namespace vrk
