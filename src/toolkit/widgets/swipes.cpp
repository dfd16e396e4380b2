/*
 * Turns pointer input into swipes and into presses on a grid of screen regions. A swipe component
 * stores where a drag began, and `finishSwipe` reports it at most once, either when the drag
 * reaches a threshold or, if none is set, when it ends. The region observable polls touches and
 * the pointer through a routine that shares its state, and pushes a cell's index when it changes.
 * `sequenceWithinTimeframe` listens to those indices for a given run of cells.
 */
#include "toolkit/widgets/swipes.h"

#include "platform/engine/loop/time.h"
#include "platform/engine/ui/layout/rect_utility.h"
#include "platform/engine/window/screen.h"
#include "reactive/log/log.h"
#include "toolkit/async/async.h"
#include "toolkit/input/input_exts.h"

namespace vrk {
namespace {

bool isPrimary(const PointerEventData& event) { return event.button == PointerButton::Primary; }

} // namespace

void SwipeSceneComponent::awake() {
    // Squared once here, so `handleDrag` needs no square root. A threshold of 50 becomes 2500,
    // which a drag by (30, 40) just reaches.
    eventOnThresholdSqr_ = eventOnThreshold.value().map([](float threshold) { return threshold * threshold; });
}

Option<Vector2> SwipeSceneComponent::localPoint(const PointerEventData& event) const {
    return RectUtility::screenToLocal(transform(), event.position, event.pressCamera);
}

void SwipeSceneComponent::handleBeginDrag(PointerEventData& event) {
    if (!isPrimary(event)) return;
    // Arms the component again; until the next begin, a finished swipe mutes the drag and end
    // events.
    dragFinished_ = false;
    dragBeginPos_ = localPoint(event).getOrElse(Vector2());
}

void SwipeSceneComponent::handleDrag(PointerEventData& event) {
    if (!isPrimary(event) || dragFinished_) return;
    float thresholdSqr = 0;
    if (!eventOnThresholdSqr_.valueOut(thresholdSqr)) return;
    const auto local = localPoint(event);
    if (local.isNone()) return;
    const Vector2 delta = local.unsafeGet() - dragBeginPos_;
    if (thresholdSqr <= delta.sqrMagnitude()) {
        // The press has become a swipe, so its release must not count as a click too.
        event.eligibleForClick = false;
        finishSwipe(delta);
    }
}

void SwipeSceneComponent::handleEndDrag(PointerEventData& event) {
    // With a threshold set, only `handleDrag` reports, so a drag that stays short of it ends
    // without a swipe.
    if (eventOnThresholdSqr_.isSome() || !isPrimary(event) || dragFinished_) return;
    const auto local = localPoint(event);
    if (local.isSome()) finishSwipe(local.unsafeGet() - dragBeginPos_);
}

SwipeDirection SwipeSceneComponent::directionOf(Vector2 delta) {
    // A tie counts as vertical: (5, 5) is Up, and a zero delta is Down.
    if (std::abs(delta.x) > std::abs(delta.y)) return delta.x > 0 ? SwipeDirection::Right : SwipeDirection::Left;
    return delta.y > 0 ? SwipeDirection::Up : SwipeDirection::Down;
}

void SwipeSceneComponent::finishSwipe(Vector2 delta) {
    // Set before the signals go out, so the drag already counts as finished when listeners run.
    // They hear the delta first, then the direction, then the signal for that direction.
    dragFinished_ = true;
    swipeEnded.emit(delta);
    const auto direction = directionOf(delta);
    swipeAction_.push(direction);
    switch (direction) {
        case SwipeDirection::Left: return swipedLeft.emit();
        case SwipeDirection::Right: return swipedRigth.emit();
        case SwipeDirection::Up: return swipedUp.emit();
        case SwipeDirection::Down: return swipedDown.emit();
    }
}

Option<std::int32_t> RegionClickObservable::cellOf(Vector2 point, Vector2 screen, std::int32_t gridWidth,
                                                   std::int32_t gridHeight) {
    if (gridWidth < 1 || gridHeight < 1) return None;
    // On a 1920 × 1080 screen a 4 × 3 grid has cells of 480 × 360, so the point (1000, 400) is in
    // column 2, row 1, and gets index 2 + 4 × 1 = 6.
    const std::int64_t cellW = static_cast<std::int64_t>(screen.x) / gridWidth;
    const std::int64_t cellH = static_cast<std::int64_t>(screen.y) / gridHeight;
    // A grid finer than the pixels would lead to a division by zero. The negated test also turns
    // away NaN, and the upper bound keeps the casts in range.
    if (cellW < 1 || cellH < 1 || !(point.x >= 0 && point.y >= 0 && point.x < 1e9f && point.y < 1e9f)) return None;
    const std::int64_t index = static_cast<std::int64_t>(std::floor(point.x / static_cast<float>(cellW))) +
                               gridWidth * static_cast<std::int64_t>(std::floor(point.y / static_cast<float>(cellH)));
    if (index > std::numeric_limits<std::int32_t>::max()) return None;
    return some(static_cast<std::int32_t>(index));
}

RegionClickObservable::RegionClickObservable(std::int32_t gridWidth, std::int32_t gridHeight)
    : state_(std::make_shared<State>()) {
    state_->gridWidth = gridWidth;
    state_->gridHeight = gridHeight;
    if (gridWidth < 1 || gridHeight < 1) {
        Log::d().error(
            format("A region grid of {0} × {1} cells has no cells; it reports nothing.", gridWidth, gridHeight));
        return;
    }
    // The routine holds the state itself and not this object, so it doesn't depend on the object's
    // address.
    routine_ = ASync::EveryFrame([state = state_] {
        Option<Vector2> pressing;
        if (const auto touches = Input::touches(); !touches.empty()) {
            pressing = some(touches.front().position);
        } else if (Pointer::held()) {
            pressing = some(Pointer::currentPosition());
        }
        if (pressing.isNone()) return true;
        const auto cell = cellOf(pressing.unsafeGet(), Screen::size(), state->gridWidth, state->gridHeight);
        // `lastIndex` outlives the release, so pressing the same cell again reports nothing until
        // another cell has been pressed.
        if (cell.isSome() && cell.unsafeGet() != state->lastIndex) {
            state->lastIndex = cell.unsafeGet();
            state->regionIndex.push(state->lastIndex);
        }
        return true;
    });
}

Observable<Unit> RegionClickObservable::sequenceWithinTimeframe(IDisposableTracker& tracker,
                                                                std::vector<std::int32_t> sequence, float timeS,
                                                                CallerData caller) const {
    Subject<Unit> matched;
    if (sequence.empty()) Log::d().error("A region sequence without cells never matches.");
    auto queue = std::make_shared<std::deque<SeqEntry>>();
    const size_t n = sequence.size();
    regionIndex().subscribe(
        tracker,
        [matched, queue, n, sequence = std::move(sequence), timeS](std::int32_t region) {
            // Without this, the next line would pop from an empty queue.
            if (n == 0) return;
            if (queue->size() >= n) queue->pop_front();
            const float now = Time::realtimeSinceStartup();
            queue->push_back({now, region});
            // The queue holds the latest `n` regions, and the time runs from the first to the last
            // of them. Three presses at 0, 0.5 and 1.5 seconds pass with `timeS` 2.
            if (queue->size() != n || !(timeS >= now - queue->front().time)) return;
            for (size_t i = 0; i < n; ++i) {
                if ((*queue)[i].region != sequence[i]) return;
            }
            // The queue is kept after a match, so runs may overlap: the sequence 1, 2, 1 matches
            // twice in 1, 2, 1, 2, 1 if the presses are quick enough.
            matched.push();
        },
        caller);
    return matched;
}

} // namespace vrk
