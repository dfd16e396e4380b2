#pragma once

#include <functional>

#include "core/data/duration.h"
#include "core/math/curve.h"
#include "game/base.h"
#include "platform/engine/ui/graphics/image.h"
#include "toolkit/async/frame_routine.h"

namespace game {

/// The shade that a match's finish screen fades in over itself as the player leaves it, so that the menu that follows
/// comes up under a shade of the same colour and depth and fades in from there: a fade from one picture to the next,
/// where the finish screen once gave way to the menu's shade in one frame.
class ExitShade final : public SceneComponent {
public:
    /// The fade's length, in whole milliseconds.
    qel::lib::Duration duration = qel::lib::Duration(250);
    /// The fade's progress (0 to 1) to the shade's alpha; at its fullest the picture beneath must still show.
    AnimationCurve curve = AnimationCurve::linear(0, 0, 1, 0.9f);
    /// Only its alpha changes.
    Handle<Image> image;
    QEL_FIELDS(duration, curve, image)

    /// Fades the shade in from nothing, once a frame (`vrk::fadeSteps`), and calls `then` in the frame of the fade's
    /// last step, with the shade at its fullest: a frame between them would hold that picture for as long as `then`
    /// takes. A second call while one runs only adds its `then`.
    FrameRoutinePtr fadeIn(std::function<void()> then);
    /// The shade's alpha: the curve's value at `progress` (0 to 1).
    void setProgress(float progress);
    bool fading() const { return fading_ != nullptr; }

    void onDestroy() override { fading_ = nullptr; }

private:
    struct Fading {
        std::vector<std::function<void()>> then;
    };
    static Routine fade(Handle<ExitShade> self, std::shared_ptr<Fading> fading, qel::lib::Duration duration);

    std::shared_ptr<Fading> fading_;
};

} // namespace game
