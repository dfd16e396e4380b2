/*
 * Registers the stats popup's two component types, StatsEntry and StatsPopup.
 */
#include "menus/stats/registration.h"

#include "menus/stats/stats_popup.h"
#include "platform/engine/content/registration.h"

namespace menus {

void registerStatsTypes() { kestrum::registerObjectTypes<StatsEntry, StatsPopup>(); }

} // namespace menus
