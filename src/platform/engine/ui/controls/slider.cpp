/*
 * Maps a pointer position to a value, and the value to the anchors of the fill and the handle.
 * Values are set through `setValueWithoutNotify`, which bounds them and places both parts;
 * `setValue` adds the signal on a real change.
 */
#include "platform/engine/ui/controls/slider.h"

#include "platform/engine/ui/layout/rect_utility.h"

namespace kestrum {
namespace {

void setAnchorsAlong(RectTransform& rect, Axis axis, float min, float max) {
    auto low = rect.anchorMin(), high = rect.anchorMax();
    low[indexOf(axis)] = min;
    high[indexOf(axis)] = max;
    rect.setAnchors(low, high);
}

} // namespace

void Slider::setValue(float value) {
    const float before = value_;
    setValueWithoutNotify(value);
    if (value_ != before) onValueChanged.emit(value_);
}

void Slider::setValueWithoutNotify(float value) {
    // NaN becomes the minimum, since comparing it with the bounds would not catch it.
    value_ = std::isnan(value) ? minValue_ : math::clamp(value, minValue_, maxValue_);
    if (wholeNumbers_) value_ = math::round(value_);
    if (fill) setAnchorsAlong(*fill, axis, 0, normalizedValue());
    if (handle) setAnchorsAlong(*handle, axis, normalizedValue(), normalizedValue());
}

void Slider::setRange(float min, float max) {
    minValue_ = min;
    maxValue_ = max;
    // Bounds the present value anew: 8 in a range cut to 0 to 5 becomes 5 and is reported. The
    // parts are placed again even when the value stays.
    setValue(value_);
}

void Slider::setWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    setValue(value_);
}

void Slider::handlePointerDown(PointerEventData& event) {
    Selectable::handlePointerDown(event);
    handleDrag(event);
}

void Slider::handleDrag(PointerEventData& event) {
    if (!accepts(event)) return;
    // Anchors are shares of the parent's rectangle, so the pointer is measured along that same
    // one.
    const auto* track = handle ? handle->parentRect() : fill ? fill->parentRect() : nullptr;
    if (!track) track = &rectTransform();
    const auto point = RectUtility::screenToLocal(*track, event.position, event.pressCamera);
    const int i = indexOf(axis);
    if (point) setNormalizedValue(math::inverseLerp(track->rect().min()[i], track->rect().max()[i], point.get()[i]));
}

} // namespace kestrum
