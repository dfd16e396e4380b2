#pragma once

#include <deque>

#include "platform/engine/loop/signal.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "reactive/streams/subject.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/async/frame_routine.h"
#include "toolkit/references/kestrum_option.h"

namespace vrk {

enum class SwipeDirection : std::uint8_t { Left = 0, Right = 1, Up = 2, Down = 3 };
QEL_ENUM_NAMES(SwipeDirection, Left, Right, Up, Down)

/// Turns a drag of the primary button on its rectangle into one swipe: at the end of the drag, or as soon as it
/// reaches `eventOnThreshold` local units. Equal sideways and upright movement counts as upright.
class SwipeSceneComponent final : public SceneComponent, public DragHandler {
public:
    KestrumOption<float> eventOnThreshold;
    QEL_FIELDS(eventOnThreshold)

    /// The displacement in the rectangle's local units.
    Signal<Vector2> swipeEnded;
    Signal<> swipedLeft, swipedRigth, swipedUp, swipedDown;

    Observable<SwipeDirection> swipe() const { return swipeAction_; }

    void handleBeginDrag(PointerEventData& event) override;
    void handleDrag(PointerEventData& event) override;
    void handleEndDrag(PointerEventData& event) override;

    static SwipeDirection directionOf(Vector2 delta);

private:
    void awake() override;
    Option<Vector2> localPoint(const PointerEventData& event) const;
    void finishSwipe(Vector2 delta);

    Vector2 dragBeginPos_;
    bool dragFinished_ = false;
    Option<float> eventOnThresholdSqr_;
    Subject<SwipeDirection> swipeAction_;
};

/// Divides the screen into a grid and reports the cell that the pressing finger or pointer enters, numbered from the
/// bottom left, row by row. It watches the input for the rest of the application's life.
class RegionClickObservable {
public:
    struct SeqEntry {
        /// Real seconds since start-up.
        float time = 0;
        std::int32_t region = 0;
    };

    /// A dimension below 1 is logged as an error and reports nothing.
    RegionClickObservable(std::int32_t gridWidth, std::int32_t gridHeight);

    Observable<std::int32_t> regionIndex() const { return state_->regionIndex; }
    std::int32_t gridWidth() const { return state_->gridWidth; }
    std::int32_t gridHeight() const { return state_->gridHeight; }

    /// Fires whenever the last cells reported, oldest first, are `sequence` and came within `timeS` seconds.
    Observable<Unit> sequenceWithinTimeframe(IDisposableTracker& tracker, std::vector<std::int32_t> sequence,
                                             float timeS, CallerData caller = CallerData::here()) const;

    /// The cell of a screen point, or none when the grid does not fit the screen.
    static Option<std::int32_t> cellOf(Vector2 point, Vector2 screen, std::int32_t gridWidth, std::int32_t gridHeight);

private:
    /// Shared with the routine, which owns it.
    struct State {
        Subject<std::int32_t> regionIndex;
        std::int32_t gridWidth = 0, gridHeight = 0;
        std::int32_t lastIndex = -1;
    };

    std::shared_ptr<State> state_;
    FrameRoutinePtr routine_;
};

} // namespace vrk
