#include "flow/scene/menu_controller.h"

#include <cmath>

namespace flow {

float volumeInDecibels(float level) {
    if (std::abs(level) < 0.001f) return -100.0f;
    return 20.0f * std::log10(level);
}

} // namespace flow
