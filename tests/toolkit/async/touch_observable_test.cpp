/*
 * Feeds scripted mouse and finger input to the touch stream and compares its reports, noted as
 * id:phase:previous x>current x. The constructor subscribes before any input, and each step lets
 * one frame report.
 */
#include "toolkit/async/touch_observable.h"

#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

struct TouchObservableTest : ToolkitTest {
    TouchObservableTest() {
        Input::settings().mouseIsFinger = false;
        Input::settings().simulateMouseWithTouches = false;
        FrameObservables::touches().subscribe(tracker, [this](const auto& touches) {
            for (const auto& touch : touches) {
                note(
                    format("{0}:{1}:{2}>{3}", touch.fingerId, touch.phase, touch.previousPosition.x, touch.position.x));
            }
        });
    }
};

TEST_F(TouchObservableTest, TheMouseStandsInForAFingerWhileItsButtonIsDown) {
    InputFeed::mouseMove({1, 0});
    step();
    InputFeed::key(KeyCode::Mouse0, true);
    // The first frame reports Began, the second Stationary; the move made before the press left no
    // trace.
    step(2);
    InputFeed::mouseMove({2, 0});
    step();
    InputFeed::key(KeyCode::Mouse0, false);
    step(2);
    EXPECT_EQ(heard(), "-100:Began:1>1 -100:Stationary:1>1 -100:Moved:1>2 -100:Ended:2>2");
}

// The second report gives 2>2, not 1>2, because no earlier position is remembered yet. Repeating
// the press shows that release clears the memory.
TEST_F(TouchObservableTest, AFingerIsRememberedFromItsSecondReportUntilItEnds) {
    for (int press = 0; press < 2; ++press) {
        for (const float x : {1.f, 2.f, 3.f}) {
            InputFeed::touch(0, {x, 0});
            step();
        }
        InputFeed::release(0);
        step();
        EXPECT_EQ(heard(), "0:Began:1>1 0:Moved:2>2 0:Moved:2>3 0:Ended:3>3");
    }
}

} // namespace
} // namespace vrk
