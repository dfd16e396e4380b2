/*
 * Describes one camera shake as four numbers, all zero by default, with an optional form for
 * assets that have none.
 */
#pragma once

#include "core/fields/fields.h"
#include "progression/base.h"

namespace game {

struct CameraShakeParams {
    float magnitude = 0, roughness = 0;
    /// Seconds.
    float fadeInTime = 0, fadeOutTime = 0;
    QEL_FIELDS(magnitude, roughness, fadeInTime, fadeOutTime)
    QEL_RECORD(CameraShakeParams, magnitude, roughness, fadeInTime, fadeOutTime)
};

using CameraShakeParamsOption = Option<CameraShakeParams>;

} // namespace game
