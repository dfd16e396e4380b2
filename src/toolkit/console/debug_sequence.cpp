#include "toolkit/console/debug_sequence.h"

#include <cmath>

#include "platform/engine/input/input.h"
#include "platform/engine/window/screen.h"
#include "toolkit/async/frame_observables.h"
#include "toolkit/async/timing_ops.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/input/input_exts.h"

namespace vrk {
namespace {

constexpr float tapTimeframeSeconds = 3.0f;

DebugSequences::RegionCells& regionCellsHook() {
    static auto& hook = *new DebugSequences::RegionCells;
    return hook;
}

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

Option<int> cellAt(Vector2 position, int screenWidth, int screenHeight, int gridWidth, int gridHeight) {
    if (gridWidth <= 0 || gridHeight <= 0) return None;
    const int cellWidth = screenWidth / gridWidth, cellHeight = screenHeight / gridHeight;
    if (cellWidth <= 0 || cellHeight <= 0) return None;
    const int column = static_cast<int>(std::floor(position.x / static_cast<float>(cellWidth)));
    const int row = static_cast<int>(std::floor(position.y / static_cast<float>(cellHeight)));
    return Option<int>(column + gridWidth * row);
}

Option<Vector2> pressingPosition() {
    if (const auto touches = Input::touches(); !touches.empty()) return Option<Vector2>(touches.front().position);
    if (Pointer::held()) return Option<Vector2>(Pointer::currentPosition());
    return None;
}

Observable<int> screenCells(int gridWidth, int gridHeight) {
    if (const auto& hook = regionCellsHook()) return hook(gridWidth, gridHeight);
    return Observable<int>([gridWidth, gridHeight](const Emit<int>& emit) {
        auto step = [gridWidth, gridHeight, emit, lastIndex = -1](Unit) mutable {
            const auto position = pressingPosition();
            if (position.isNone()) return;
            const auto cell = cellAt(position.get(), Screen::width(), Screen::height(), gridWidth, gridHeight);
            if (cell.isSome() && cell.get() != lastIndex) emit(lastIndex = cell.get());
        };
        return FrameObservables::everyFrame().subscribe(NoOpDisposableTracker::instance(), std::move(step));
    });
}

void setRegionCells(RegionCells cells) { regionCellsHook() = std::move(cells); }

Option<DConsole::Direction> directionOf(float h, float v) {
    using Direction = DConsole::Direction;
    if (std::abs(h - v) < 0.001f) return None;
    if (std::abs(h) > std::abs(v)) return Option<Direction>(h > 0 ? Direction::Right : Direction::Left);
    return Option<Direction>(v > 0 ? Direction::Up : Direction::Down);
}

Observable<Unit> taps(const DConsole::DebugSequenceMouseData& data) {
    return whenLastAre(screenCells(data.width, data.height), data.sequence, Duration::fromSeconds(tapTimeframeSeconds));
}

Observable<Unit> directions(const DConsole::DebugSequenceDirectionData& data) {
    const auto perFrame = FrameObservables::everyFrame().collect([data](Unit) {
        return directionOf(Input::getAxis(data.horizonalAxisName), Input::getAxis(data.verticalAxisName));
    });
    return whenLastAre(ObservableOps::changedValues(perFrame), data.sequence, data.timeframe);
}

Observable<Unit> shortcut(KeyCodeWithModifiers key) {
    struct EngineInput {
        static bool getKey(KeyCode code) { return Input::getKey(code); }
        static bool getKeyDown(KeyCode code) { return Input::getKeyDown(code); }
        static bool getKeyUp(KeyCode code) { return Input::getKeyUp(code); }
    };
    return FrameObservables::everyFrame().filter([key](Unit) { return key.getKeyDown(EngineInput()); });
}

} // namespace DebugSequences

Observable<Unit> DConsole::registerDebugSequence(IDisposableTracker& tracker, Option<std::string> unlockCode,
                                                 Option<DebugSequenceMouseData> mouseData,
                                                 Option<DebugSequenceDirectionData> directionDataOpt,
                                                 Handle<DebugConsoleBinding> binding,
                                                 Option<KeyCodeWithModifiers> keyboardShortcutOpt, CallerData caller) {
    const auto mouse = mouseData.getOrElse(DEFAULT_MOUSE_DATA());
    const Observable<Unit> tapStream = DebugSequences::taps(mouse);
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
