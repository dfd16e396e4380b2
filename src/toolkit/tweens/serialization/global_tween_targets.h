#pragma once

#include "core/math/color.h"
#include "platform/engine/content/asset.h"
#include "toolkit/base.h"

namespace vrk {

/// A data asset that stands as the target of tweeners of scene-wide settings; which one makes no difference.
class GlobalTweenTargets final : public Asset {
public:
    static void globalFogColor(const Color& value, const Handle<GlobalTweenTargets>& target, bool relative);
    static void globalFogDensity(const float& value, const Handle<GlobalTweenTargets>& target, bool relative);
};

} // namespace vrk
