#include "toolkit/console/console_settings.h"

#include "platform/engine/content/resources.h"

namespace vrk {

const DebugConsoleSettings& DebugConsoleSettings::instance() { return *Resources::require<DebugConsoleSettings>(PATH); }

} // namespace vrk
