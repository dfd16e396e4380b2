#pragma once

#include "sim/state/fwd.h"

namespace detrix {

class DamageDoneThisFrame;
struct AnchorableBodyEffect;
struct Effect;
struct Effects;
struct RngCache;

/// Carries out what a map attaches to its triggers, timers and bodies.
namespace EffectsExts {

void activate(const Effects& effects, Frame& f, RngCache& rngCache, DamageDoneThisFrame& damageDone);
void activate(const Effect& effect, Frame& f, RngCache& rngCache, DamageDoneThisFrame& damageDone);
void activate(const AnchorableBodyEffect& effect, Frame& f, RngCache& rngCache, DamageDoneThisFrame& damageDone);

} // namespace EffectsExts
} // namespace detrix
