#include "toolkit/async/touch_observable.h"

#include <algorithm>

#include "toolkit/async/frame_observables.h"
#include "toolkit/runtime.h"

namespace vrk::FrameObservables {
namespace {

class TouchReader {
public:
    std::span<const Touch> read() {
        touchList_.clear();
        if (Input::getMouseButton(0) || Input::getMouseButtonUp(0)) readMouse();
        for (const kestrum::Touch& touch : Input::touches()) readFinger(touch);
        return touchList_;
    }

private:
    struct FingerPosition {
        int fingerId;
        Vector2 position;
    };

    TouchPhase mousePhase(Vector2 position) const {
        if (Input::getMouseButtonDown(0)) return TouchPhase::Began;
        if (Input::getMouseButtonUp(0)) return TouchPhase::Ended;
        return position == previousMousePos_ ? TouchPhase::Stationary : TouchPhase::Moved;
    }

    void readMouse() {
        const Vector2 position = Input::mousePosition();
        const TouchPhase phase = mousePhase(position);
        if (previousMousePhase_ == TouchPhase::Ended) previousMousePos_ = position;
        touchList_.push_back({Touch::mouseFingerId, position, previousMousePos_, 0, phase});
        previousMousePos_ = position;
        previousMousePhase_ = phase;
    }

    void readFinger(const kestrum::Touch& touch) {
        Vector2 previous = touch.position;
        if (touch.phase != TouchPhase::Began) {
            const auto stored = std::ranges::find(prevPositions_, touch.fingerId, &FingerPosition::fingerId);
            if (stored != prevPositions_.end()) {
                previous = stored->position;
                prevPositions_.erase(stored);
            }
            if (!touch.isOver()) prevPositions_.push_back({touch.fingerId, touch.position});
        }
        touchList_.push_back({touch.fingerId, touch.position, previous, touch.tapCount, touch.phase});
    }

    std::vector<Touch> touchList_;
    Vector2 previousMousePos_;
    TouchPhase previousMousePhase_ = TouchPhase::Ended;
    std::vector<FingerPosition> prevPositions_;
};

struct SharedTouches {
    Observable<std::span<const Touch>> stream = createTouchesInstance();
};

} // namespace

Observable<std::span<const Touch>> touches() { return untilReset<SharedTouches>().stream; }

Observable<std::span<const Touch>> createTouchesInstance() {
    return everyFrame().map([reader = std::make_shared<TouchReader>()] { return reader->read(); });
}

} // namespace vrk::FrameObservables
