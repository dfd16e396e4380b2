#include "toolkit/console/debug_sequence.h"

#include <cmath>

#include "platform/engine/input/input.h"
#include "toolkit/async/frame_observables.h"
#include "toolkit/async/timing_ops.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/input/input_exts.h"
#include "toolkit/widgets/swipes.h"

namespace vrk {
namespace {

constexpr float tapTimeframeSeconds = 3.0f;

template <class A>
Observable<Unit> whenLastAre(const Observable<A>& source, const std::vector<A>& sequence, Duration timeframe) {
    return ObservableOps::withinTimeframe(source, static_cast<int>(sequence.size()), timeframe)
        .filter([sequence](const auto& window) {
            return std::ranges::equal(*window, sequence, {}, [](const auto& stamped) { return stamped._1; });
        })
        .discardValue();
}

} // namespace

namespace DebugSequences {

Option<DConsole::Direction> directionOf(float h, float v) {
    using Direction = DConsole::Direction;
    if (std::abs(h - v) < 0.001f) return None;
    if (std::abs(h) > std::abs(v)) return Option<Direction>(h > 0 ? Direction::Right : Direction::Left);
    return Option<Direction>(v > 0 ? Direction::Up : Direction::Down);
}

Observable<Unit> taps(IDisposableTracker& tracker, const DConsole::DebugSequenceMouseData& data, CallerData caller) {
    return RegionClickObservable(data.width, data.height)
        .sequenceWithinTimeframe(tracker, data.sequence, tapTimeframeSeconds, caller);
}

Observable<Unit> directions(const DConsole::DebugSequenceDirectionData& data) {
    const auto perFrame = FrameObservables::everyFrame().collect([data](Unit) {
        return directionOf(Input::getAxis(data.horizonalAxisName), Input::getAxis(data.verticalAxisName));
    });
    return whenLastAre(ObservableOps::changedValues(perFrame), data.sequence, data.timeframe);
}

Observable<Unit> shortcut(KeyCodeWithModifiers key) {
    return FrameObservables::everyFrame().filter([key](Unit) { return key.getKeyDown(EngineInput()); });
}

} // namespace DebugSequences

Observable<Unit> DConsole::registerDebugSequence(IDisposableTracker& tracker, Option<std::string> unlockCode,
                                                 Option<DebugSequenceMouseData> mouseData,
                                                 Option<DebugSequenceDirectionData> directionDataOpt,
                                                 Handle<DebugConsoleBinding> binding,
                                                 Option<KeyCodeWithModifiers> keyboardShortcutOpt, CallerData caller) {
    const auto mouse = mouseData.getOrElse(DEFAULT_MOUSE_DATA());
    const Observable<Unit> tapStream = DebugSequences::taps(tracker, mouse, caller);
    const Observable<Unit> directionStream =
        directionDataOpt.isSome() ? DebugSequences::directions(directionDataOpt.get()) : Observable<Unit>();
    const Observable<Unit> keyStream =
        keyboardShortcutOpt.isSome() ? DebugSequences::shortcut(keyboardShortcutOpt.get()) : Observable<Unit>();
    const auto joined = ObservableOps::joinAll(std::vector{tapStream, directionStream, keyStream});
    (void)joined.subscribe(
        tracker, [unlockCode, binding](Unit) { instance().show(unlockCode, binding); },
        CallerData{"registerDebugSequence", caller.callerFilePath, caller.callerLineNumber});
    return joined;
}

} // namespace vrk
