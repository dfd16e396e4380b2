#pragma once

#include "core/data/forward.h"
#include "progression/base.h"

namespace game::MatchFinished {

enum class WinStatus { Won, Lost, Draw };
QEL_ENUM_NAMES(WinStatus, Won, Lost, Draw)

namespace WinStatus_ {
/// "won", "lost" or "draw".
const ConfigParser<WinStatus>& parser();
} // namespace WinStatus_

} // namespace game::MatchFinished
