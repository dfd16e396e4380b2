#pragma once

#include "platform/engine/ui/controls/selectable.h"

namespace kestrum {

/// Picks a number in a range, growing to the right or upwards.
class Slider final : public Selectable, public DragHandler {
    float minValue_ = 0, maxValue_ = 1, value_ = 0;
    bool wholeNumbers_ = false;

public:
    /// Their anchors move across their parents, which are the track; either may be left out.
    Handle<RectTransform> fill, handle;
    Axis axis = Axis::Horizontal;
    QEL_DERIVED_FIELDS(Selectable, minValue_, maxValue_, value_, wholeNumbers_, fill, handle, axis)
    /// Only on a real change, also one that a new range brings about.
    Signal<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float value);
    void setValueWithoutNotify(float value);
    float normalizedValue() const { return math::inverseLerp(minValue_, maxValue_, value_); }
    void setNormalizedValue(float fraction) { setValue(math::lerp(minValue_, maxValue_, fraction)); }

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void setRange(float min, float max);
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool whole);

    void handlePointerDown(PointerEventData& event) override;
    void handleDrag(PointerEventData& event) override;

protected:
    void awake() override { setValueWithoutNotify(value_); }
};

} // namespace kestrum
