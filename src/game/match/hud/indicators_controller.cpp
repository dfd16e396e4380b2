/*
 * Explicitly instantiates the controller template, with its members, for `Indicator`.
 */
#include "game/match/hud/indicators_controller.h"

#include "game/components/effects/indicator.h"

namespace game {

template class IndicatorsControllerOf<Indicator>;

} // namespace game
