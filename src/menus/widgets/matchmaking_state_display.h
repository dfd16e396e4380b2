#pragma once

#include "menus/base.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/tweens/serialization/serialized_ease.h"
#include "toolkit/tweens/tween_manager.h"

namespace menus {

/// While matchmaking runs and another screen shows, a panel slides in and counts the waiting time.
class MatchmakingStateDisplay final : public SceneComponent {
public:
    /// The matchmaking's progress: seconds since it started, and the expected wait when the service gives one.
    struct ProgressTime {
        std::int32_t secondsPassed = 0;
        Option<std::int32_t> eta = None;
        QEL_RECORD(ProgressTime, secondsPassed, eta)
    };
    class Init;

    Handle<Text> text;
    Handle<RectTransform> visuals;
    /// Where `visuals` waits while hidden.
    Vector2 positionOffScreen{0, 220};
    SimpleSerializedEase ease = SimpleSerializedEase::BackOut;
    /// Seconds.
    float duration = 0.3f;
    /// {0}:{1} the wait so far, {2}:{3} the expected one.
    std::string template_ = "Searching... {0:0}:{1:00} ETA {2:0}:{3:00}";
    std::string templateWithoutEta = "Searching... {0:0}:{1:00}";
    QEL_FIELDS(storedAs(text, "_text"), storedAs(visuals, "_visuals"),
               storedAs(positionOffScreen, "_positionOffScreen"), storedAs(ease, "_ease"),
               storedAs(duration, "_duration"), storedAs(template_, "_template"),
               storedAs(templateWithoutEta, "_templateWithoutEta"))
};

class MatchmakingStateDisplay::Init {
public:
    Init(Handle<MatchmakingStateDisplay> backing, IDisposableTracker& tracker);

    /// With every new progress; none slides the panel out and keeps the last text.
    void updateState(const Option<ProgressTime>& maybeProgress);
    RxVal<bool> isVisible() const { return isVisible_; }

    const Handle<MatchmakingStateDisplay> backing;

private:
    RxRef<bool> isVisible_{false};
    TweenManagerPtr tm_;
};

/// The counter's text, appended to `out`: minutes are not wrapped into hours.
void matchmakingCounterText(std::string& out, const MatchmakingStateDisplay& display,
                            const MatchmakingStateDisplay::ProgressTime& progress);

} // namespace menus
