#pragma once

#include "core/data/caller_data.h"
#include "core/data/duration.h"
#include "core/math/curve.h"
#include "menus/base.h"
#include "platform/engine/ui/graphics/image.h"
#include "toolkit/async/frame_routine.h"

namespace menus {

/// The main scene's full-screen shade: fades it in, runs an action, fades it out. A transition asked for while
/// another runs does not shade again: its action joins the running one's, so actions are never lost nor overlap.
class ScreenTransitions final : public SceneComponent {
public:
    enum class TransitionType : std::uint8_t { None = 0, ShadeIn = 1, ShadeOut = 2, ShadeInOut = 3 };

    /// Each of the two fades, in whole milliseconds.
    qel::lib::Duration screensTransitionDuration = qel::lib::Duration(250);
    /// The fade's progress (0 to 1) to the shade's alpha.
    AnimationCurve screensTransitionCurve = AnimationCurve::linear(0, 0, 1, 1);
    /// Only its alpha changes.
    Handle<Image> transitionImage;
    QEL_FIELDS(storedAs(screensTransitionDuration, "_screensTransitionDuration"),
               storedAs(screensTransitionCurve, "_screensTransitionCurve"),
               storedAs(transitionImage, "_transitionImage"))

    /// Starts the transition on the process-wide routine runner. The handle finishes when the transition ends, or
    /// at once when it joined a running one.
    FrameRoutinePtr doTransition(std::function<void()> doBetweenInAndOut, TransitionType type,
                                 CallerData caller = CallerData::here());
    /// The shade's alpha becomes the curve's value at `p` (0 to 1).
    void setAlpha(float p);
    /// Whether a transition runs.
    bool inTransition() const { return inTransition_ != nullptr; }

    void onDestroy() override { inTransition_ = nullptr; }

    /// One running transition; shared by the component and its routine, which may outlive the scene.
    struct RunningTransition {
        /// Actions still to run between the fades, in order of arrival; drained until empty.
        std::vector<std::function<void()>> actions;
        bool actionDone = false;
        std::vector<std::string> callers;

        /// Runs the actions, those added meanwhile too; once.
        void runActions();
    };

private:
    static Routine transition(Handle<ScreenTransitions> self, std::shared_ptr<RunningTransition> running,
                              TransitionType type, std::string location);

    std::shared_ptr<RunningTransition> inTransition_;
};

/// "ShadeIn", "ShadeOut", "ShadeInOut" or "None".
std::string_view transitionTypeName(ScreenTransitions::TransitionType type);

} // namespace menus
