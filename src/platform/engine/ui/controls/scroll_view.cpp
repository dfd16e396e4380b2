/*
 * Moves the content by its anchored position and works out from two rectangles, the view and the
 * content's bounds, how far it may go. `overshoot` is the shared measure: drags soften it, the
 * wheel cancels it, and `coast` springs it back or stops at it. The drag handlers move the
 * content, and `lateUpdate` derives the throwing speed from that movement, coasts once no pointer
 * drags, and reports last, when the frame's position is settled.
 */
#include "platform/engine/ui/controls/scroll_view.h"

#include "platform/engine/loop/time.h"
#include "platform/engine/ui/layout/layout.h"
#include "platform/engine/ui/layout/rect_utility.h"

namespace kestrum {
namespace {

constexpr float springSeconds = 0.1f;
/// Units a second.
constexpr float restingSpeed = 2;
/// Units; rounding may leave this much.
constexpr float slack = 0.01f;
/// How quickly the throwing speed follows the finger, a second.
constexpr float speedTracking = 20;

/// How far the content follows a pull past its end: ever less, and never a whole viewport.
float resisted(float pull, float viewSize) {
    // A pull of 100 in a view of 100 moves the content 55 * 100 / (55 + 100), about 35.5. The
    // check also keeps an empty view from giving 0 / 0.
    return viewSize > 0 ? pull * 0.55f * viewSize / (std::abs(pull) * 0.55f + viewSize) : 0;
}

} // namespace

Rect ScrollView::contentBounds() const {
    const auto bounds = RectUtility::boundsIn(*content, viewRect());
    const auto lacking = Vector2::max(viewRect().rect().size() - bounds.size(), {});
    // Grows short content away from its pivot, so it rests against that side: 60 units in a view
    // of 100 with a pivot y of 1 gain 40 below and none above.
    return {bounds.min() - lacking * content->pivot(), bounds.size() + lacking};
}

Vector2 ScrollView::overshoot(Vector2 shift) const {
    const auto view = viewRect().rect(), bounds = contentBounds();
    Vector2 back;
    for (const int i : {0, 1}) {
        const float toHighEnd = view.max()[i] - bounds.max()[i] - shift[i];
        const float toLowEnd = view.min()[i] - bounds.min()[i] - shift[i];
        // At most one of the two holds, because the bounds are at least as large as the view. With
        // the view at 0 to 100, content from -50 to 90 gives 10, and content from 5 to 150 gives
        // -5.
        if (scrolls(i)) back[i] = toHighEnd > slack ? toHighEnd : toLowEnd < -slack ? toLowEnd : 0;
    }
    return back;
}

float ScrollView::normalized(Axis axis) const {
    const int i = indexOf(axis);
    const auto view = viewRect().rect(), bounds = contentBounds();
    const float hidden = bounds.size()[i] - view.size()[i];
    if (hidden <= slack) return axis == Axis::Vertical ? 1 : 0;
    return (view.min()[i] - bounds.min()[i]) / hidden;
}

void ScrollView::setNormalized(Axis axis, float position) {
    // The sizes must be up to date before a share of them is turned into a distance.
    Layout::flush();
    const int i = indexOf(axis);
    const auto view = viewRect().rect(), bounds = contentBounds();
    Vector2 shift;
    shift[i] = view.min()[i] - position * (bounds.size()[i] - view.size()[i]) - bounds.min()[i];
    velocity_[i] = 0;
    moveBy(shift);
}

void ScrollView::setNormalizedPosition(Vector2 position) {
    for (const auto axis : bothAxes) setNormalized(axis, position[indexOf(axis)]);
}

void ScrollView::moveBy(Vector2 shift) {
    if (shift != Vector2()) content->setAnchoredPosition(content->anchoredPosition() + shift);
}

bool ScrollView::acceptsDrag(const PointerEventData& event) const {
    if (event.button != PointerButton::Primary || !content) return false;
    const auto moved = event.position - event.pressPosition;
    const int axis = std::abs(moved.y) > std::abs(moved.x);
    if (scrolls(axis) || !node().parent()) return true;
    // A drag across its own direction belongs to a view around it, if that goes this way.
    const auto outer = node().parent()->getComponentInParent<ScrollView>();
    return !(outer && outer->isActiveAndEnabled() && outer->scrolls(axis));
}

void ScrollView::handleBeginDrag(PointerEventData& event) {
    const auto point = RectUtility::screenToLocal(viewRect(), event.position, event.pressCamera);
    if (!point) return;
    dragger_ = &event;
    dragStart_ = point.get();
    contentAtDragStart_ = lastPosition_ = content->anchoredPosition();
    stopMovement();
}

void ScrollView::handleDrag(PointerEventData& event) {
    const auto point = RectUtility::screenToLocal(viewRect(), event.position, event.pressCamera);
    if (dragger_ != &event || !point) return;
    // Measured from where the drag began and not from the last event, so the resistance does not
    // add up from one event to the next.
    auto shift = contentAtDragStart_ + point.get() - dragStart_ - content->anchoredPosition();
    const auto back = overshoot(shift);
    for (const int i : {0, 1}) {
        const float give = elastic ? resisted(back[i], viewRect().rect().size()[i]) : 0;
        // Adding `back` puts the content on its end, and taking away `give`, which has the same
        // sign, lets it past by the softened part.
        shift[i] = scrolls(i) ? shift[i] + back[i] - give : 0;
    }
    moveBy(shift);
}

void ScrollView::handleEndDrag(PointerEventData& event) {
    if (dragger_ == &event) dragger_ = nullptr;
}

void ScrollView::handleScroll(PointerEventData& event) {
    if (!content) return;
    const auto notches = event.scrollDelta;
    // A view that only scrolls sideways also takes the plain wheel: with the default step, one
    // notch of y moves the content 80 units along x.
    const Vector2 steps(horizontal ? (vertical ? 0 : notches.y) - notches.x : 0, vertical ? -notches.y : 0);
    stopMovement();
    moveBy(steps * wheelStep + overshoot(steps * wheelStep));
}

void ScrollView::onDisable() {
    dragger_ = nullptr;
    stopMovement();
}

void ScrollView::coast(float seconds) {
    const auto back = overshoot();
    Vector2 shift;
    for (const int i : {0, 1}) {
        if (elastic && back[i] != 0) {
            // The target is relative, so each frame starts at 0 and `velocity_` alone carries the
            // motion on; a throw can thus run past the end before it turns.
            shift[i] = math::smoothDamp(0, back[i], velocity_[i], springSeconds, math::infinity, seconds);
            if (std::abs(back[i] - shift[i]) > 0.1f) continue;
            shift[i] = back[i];
            velocity_[i] = 0;
            continue;
        }
        // Raised to the frame's time so that the frame rate does not matter: with 0.135, two
        // halves of a second leave the same share of the speed as one whole second.
        velocity_[i] *= std::pow(decelerationRate, seconds);
        if (!inertia || !scrolls(i) || std::abs(velocity_[i]) < restingSpeed) velocity_[i] = 0;
        shift[i] = velocity_[i] * seconds;
    }
    moveBy(elastic ? shift : shift + overshoot(shift));
}

void ScrollView::reportChange() {
    const auto view = viewRect().rect(), bounds = contentBounds();
    const auto near = [](Rect a, Rect b) {
        return (a.min() - b.min()).magnitude() + (a.max() - b.max()).magnitude() < slack;
    };
    if (near(view, lastView_) && near(bounds, lastBounds_)) return;
    lastView_ = view;
    lastBounds_ = bounds;
    if (indicator) {
        const int i = vertical;
        auto low = indicator->anchorMin(), high = indicator->anchorMax();
        // Content from -300 to 100 in a view from 0 to 100 gives anchors of 0.75 and 1, the last
        // quarter of the axis.
        low[i] = math::inverseLerp(bounds.min()[i], bounds.max()[i], view.min()[i]);
        high[i] = math::inverseLerp(bounds.min()[i], bounds.max()[i], view.max()[i]);
        indicator->setAnchors(low, high);
        indicator->node().setActive(bounds.size()[i] > view.size()[i] + slack);
    }
    onValueChanged.emit(normalizedPosition());
}

void ScrollView::lateUpdate() {
    if (!content) return;
    // The ends are only known once the content has its size.
    Layout::flush();
    // A view shown for the first time or resized brings its content within the ends at once, so that a content
    // placed for another size does not glide: only a drag or a wheel past the ends springs back.
    const auto view = viewRect().rect().size(), lastView = lastView_.size();
    if (!dragger_ && std::abs(view.x - lastView.x) + std::abs(view.y - lastView.y) > slack) {
        stopMovement();
        moveBy(overshoot());
    }
    const float seconds = Time::unscaledDeltaTime();
    if (seconds > 0 && dragger_) {
        const auto speed = (content->anchoredPosition() - lastPosition_) / seconds;
        velocity_ = Vector2::lerp(velocity_, speed, seconds * speedTracking);
    } else if (seconds > 0) {
        coast(seconds);
    }
    lastPosition_ = content->anchoredPosition();
    reportChange();
}

} // namespace kestrum
