#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/fields/fields.h"
#include "platform/engine/scene/handle.h"
#include "reactive/streams/subject.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/tweens/timeline.h"

namespace kestrum {
class SceneNode;
}

namespace vrk {

/// The engine stage and clock that a manager runs in. Stored in scene data by number.
enum class TweenTime : std::uint8_t {
    OnUpdate = 0,             ///< every frame, scaled frame time
    OnUpdateUnscaled = 1,     ///< every frame, unscaled frame time
    OnLateUpdate = 2,         ///< every frame after all per-frame updates, scaled
    OnLateUpdateUnscaled = 3, ///< the late stage, unscaled
    OnFixedUpdate = 4,        ///< every fixed physics step
};
QEL_ENUM_NAMES(TweenTime, OnUpdate, OnUpdateUnscaled, OnLateUpdate, OnLateUpdateUnscaled, OnFixedUpdate)

/// The engine stage that the runner is in, or was last in.
enum class KestrumPhase : std::uint8_t { Update = 0, LateUpdate = 1, FixedUpdate = 2 };
QEL_ENUM_NAMES(KestrumPhase, Update, LateUpdate, FixedUpdate)

class TweenManagerRunner;

/// Plays one timeline over real time in one engine stage, with a time scale, a direction, loops and start and end
/// events. Hold it by `shared_ptr`: the runner keeps playing managers alive, so one may be started and forgotten.
/// Every operation that returns a manager returns this one. Main thread only.
class TweenManager final : public IDisposable<>, public std::enable_shared_from_this<TweenManager> {
public:
    struct Loop {
        enum class Mode : std::uint8_t {
            Normal = 0, ///< each repetition starts again from the start
            YoYo = 1,   ///< each repetition reverses the direction
        };
        QEL_NESTED_ENUM_NAMES(Mode, Normal, YoYo)

        static constexpr std::uint32_t TIMES_FOREVER = 0, TIMES_SINGLE = 1;

        /// Passes; 0 is without end.
        std::uint32_t _times_ = TIMES_SINGLE;
        Mode _mode = Mode::Normal;
        QEL_FIELDS(storedAs(_times_, "_times_"), _mode)

        static Loop forever(Mode mode = Mode::Normal) { return {TIMES_FOREVER, mode}; }
        static Loop foreverYoYo() { return {TIMES_FOREVER, Mode::YoYo}; }
        static Loop single() { return {TIMES_SINGLE, Mode::Normal}; }
        /// Forwards and back.
        static Loop singleYoYo() { return {2, Mode::YoYo}; }
        static Loop times(std::uint32_t times, Mode mode = Mode::Normal) { return {times, mode}; }

        std::uint32_t times_() const { return _times_; }
        Mode mode() const { return _mode; }
        bool isForever() const { return _times_ == TIMES_FOREVER; }
        bool shouldLoop(std::uint32_t currentIteration) const { return isForever() || currentIteration < _times_ - 1; }

        bool operator==(const Loop&) const = default;
        std::int32_t GetHashCode() const {
            return static_cast<std::int32_t>(_times_ * 397u) ^ static_cast<std::int32_t>(_mode);
        }
        /// "Loop(Normal x 3)", "Loop(YoYo x forever)".
        std::string ToString() const;
    };

    /// `context` names where the manager belongs, for error messages.
    TweenManager(ITweenTimelinePtr timeline, TweenTime time, Loop looping, Handle<SceneNode> context = nullptr);
    ~TweenManager() override;

    /// Made on first use; ends the callbacks added here when the manager is disposed.
    IDisposableTracker& tracker();
    /// The direction of play at the moment of the start or end.
    Observable<TweenCallback::Event> onStart();
    Observable<TweenCallback::Event> onEnd();
    TweenManager& addOnStartCallback(std::function<void(TweenCallback::Event)> act);
    TweenManager& addOnEndCallback(std::function<void(TweenCallback::Event)> act);

    /// Advances by one engine step of `deltaTime` seconds; the runner calls it.
    void update(float deltaTime);

    /// From the start of that direction, counting passes anew.
    TweenManager& play(bool forwards = true);
    /// Forwards from `startTime` seconds, counting passes anew.
    TweenManager& play(float startTime);
    TweenManager& resume(bool forwards);
    /// Registers with the runner; time and passes stay.
    TweenManager& resume();
    /// Unregisters; never makes a runner.
    TweenManager& stop();
    TweenManager& reverse();
    TweenManager& rewind(bool applyEffectsForRelativeTweens = false);
    /// To the start of the current direction.
    TweenManager& rewindTimePassed(bool applyEffectsForRelativeTweens);
    void Dispose() override;

    const ITweenTimelinePtr timeline;
    const TweenTime time;
    /// Multiplies every step.
    float timescale = 1;
    bool forwards = true;
    Loop looping;
    /// Passes completed since the last `play` or `rewind`.
    std::uint32_t currentIteration = 0;
    const std::string context;

private:
    friend class TweenManagerRunner;

    /// Set while the manager is in the `current` list of a runner's set, which holds it.
    const void* runningIn_ = nullptr;
    std::unique_ptr<Subject<TweenCallback::Event>> onStartSubject_, onEndSubject_;
    std::unique_ptr<DisposableTracker> tracker_;
};

using TweenManagerPtr = std::shared_ptr<TweenManager>;

/// Shorthands that make managers; none of them starts playing.
namespace TweenManagerExts {

/// A timeline is played itself; any other element is wrapped with `TweenTimeline::single`.
TweenManagerPtr managed(TweenTimelineElementPtr element, TweenManager::Loop looping,
                        TweenTime time = TweenTime::OnUpdate, float delay = 0);
inline TweenManagerPtr managed(TweenTimelineElementPtr element, TweenTime time = TweenTime::OnUpdate, float delay = 0) {
    return managed(std::move(element), TweenManager::Loop::single(), time, delay);
}

} // namespace TweenManagerExts

} // namespace vrk
