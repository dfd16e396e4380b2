#include "sim/systems/damage/damage_done_this_frame.h"

namespace detrix {

DamageDoneThisFrame::DamageDoneThisFrame() { damageDoneThisFrame_.reserve(256); }

} // namespace detrix
