#include "toolkit/console/console_settings.h"

#include "platform/engine/content/resources.h"
#include "platform/engine/system/application.h"

namespace vrk {

const DebugConsoleSettings& DebugConsoleSettings::instance() { return *Resources::require<DebugConsoleSettings>(PATH); }

Observable<Unit> DebugConsoleSettings::registerDebugSequence(IDisposableTracker& tracker) {
    const auto& settings = instance();
    const auto unlockCode = Application::isDebugBuild() ? Option<std::string>() : Option(settings.unlockCode);
    return DConsole::registerDebugSequence(tracker, unlockCode, None, Option(DConsole::DebugSequenceDirectionData()),
                                           nullptr, settings.keyboardShortcut);
}

} // namespace vrk
