#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>

#include "platform/engine/base.h"

namespace kestrum {

class Routine;
class StepSequence;

/// Resumes in a later frame, once that much scaled time has passed since it was yielded.
struct WaitForSeconds {
    explicit WaitForSeconds(float seconds) : seconds(seconds) {}
    float seconds;
};

/// What a step of a routine yields: when to go on.
struct Wait {
    enum class Kind { NextFrame, Seconds, FixedUpdate, EndOfFrame, Sequence };

    Wait() = default;
    explicit Wait(Kind kind) : kind(kind) {}
    Wait(WaitForSeconds wait) : kind(Kind::Seconds), seconds(wait.seconds) {}
    /// A sequence takes its first step at once, and the yielding routine goes on in the frame in which it ends.
    Wait(Routine nested);
    template <std::derived_from<StepSequence> T>
    Wait(std::shared_ptr<T> nested) : kind(nested ? Kind::Sequence : Kind::NextFrame), sequence(std::move(nested)) {}

    Kind kind = Kind::NextFrame;
    float seconds = 0;
    std::shared_ptr<StepSequence> sequence;
};

inline const Wait nextFrame;
inline const Wait waitForFixedUpdate(Wait::Kind::FixedUpdate);
/// After the frame was drawn, before it is shown.
inline const Wait waitForEndOfFrame(Wait::Kind::EndOfFrame);

/// Anything that can be run a step at a time.
class StepSequence {
public:
    virtual ~StepSequence() = default;
    /// Runs up to the next wait; false once it has ended.
    virtual bool advance() = 0;
    /// What the last step yielded.
    virtual Wait current() const { return {}; }
    virtual void reset() {}
};

/// A condition that is polled when yielded and then once a frame.
class CustomWait : public StepSequence {
public:
    virtual bool keepWaiting() = 0;
    bool advance() override { return keepWaiting(); }
};

/// A shared handle on a step sequence, and the return type of coroutines:
///
///     Routine blink(Handle<SceneNode> lamp) {
///         co_yield WaitForSeconds(0.5f);
///         co_yield fadeOut(lamp);
///         co_yield nextFrame;
///     }
///
/// Nothing runs until it is started. Take parameters by value, and never make a capturing lambda a coroutine.
class Routine {
public:
    struct promise_type {
        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(const Wait& wait) {
            yielded = wait;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }

        Wait yielded;
        std::exception_ptr failure;
    };

    /// One that has ended.
    Routine() = default;
    template <std::derived_from<StepSequence> T>
    Routine(std::shared_ptr<T> sequence) : sequence_(std::move(sequence)) {}

    bool advance() const { return sequence_ && sequence_->advance(); }
    Wait current() const { return sequence_ ? sequence_->current() : Wait(); }
    const std::shared_ptr<StepSequence>& sequence() const { return sequence_; }

private:
    std::shared_ptr<StepSequence> sequence_;
};

/// Names a started routine; 0 names none.
using RoutineId = uint64_t;

} // namespace kestrum
