#pragma once

#include "core/math/color.h"
#include "platform/engine/scene/node.h"
#include "toolkit/base.h"

namespace kestrum {
class SpriteRenderer;
}

namespace vrk {

/// An effect on the sprites of a subtree. It plays once each time it is enabled, then gives them their colours back
/// and disables itself.
class ColorEffectOnEnable : public SceneComponent {
protected:
    virtual Routine play() = 0;
    /// 0 shows the sprites' own colours.
    void blendTowards(Color color, float amount) const;

private:
    struct Tinted {
        Handle<SpriteRenderer> renderer;
        Color original;
    };

    void awake() override { setEnabled(false); }
    void onEnable() override;
    void onDisable() override;
    Routine playAndDisable();

    std::vector<Tinted> sprites_;
    Option<RoutineId> playing_;
};

class FlickerColorOnEnable final : public ColorEffectOnEnable {
public:
    Color flickeringColor;
    int amountOfFlickers = 5;
    /// The seconds that each colour shows.
    float flickeringRate = 0.15f;
    QEL_FIELDS(flickeringColor, amountOfFlickers, flickeringRate)

private:
    Routine play() override;
};

class TweenColorOnEnable final : public ColorEffectOnEnable {
public:
    Color targetColor;
    /// Seconds.
    float tweenInDuration = 0, delayDuration = 0, tweenOutDuration = 0;
    QEL_FIELDS(targetColor, tweenInDuration, delayDuration, tweenOutDuration)

private:
    Routine play() override;
};

} // namespace vrk
