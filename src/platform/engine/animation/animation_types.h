#pragma once

namespace kestrum {

void registerAnimationTypes();

} // namespace kestrum
