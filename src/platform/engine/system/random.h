#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "platform/engine/base.h"

/// The shared random source for presentation; never for the simulation. `FrameLoop::reset` gives it a fixed seed.
namespace kestrum::Random {

void initState(uint64_t seed);
/// 0..1, both included.
float value();
/// Both ends included.
float range(float min, float max);
/// `max` excluded; `min` when they are equal.
int range(int min, int max);
Vector2 insideUnitCircle();
Vector3 insideUnitSphere();

} // namespace kestrum::Random
