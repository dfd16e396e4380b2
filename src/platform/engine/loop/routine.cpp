/*
 * Lets a C++ coroutine be stepped as a `StepSequence`. The body leaves its yielded wait or its
 * exception in the promise, where `advance` and `current` pick it up; the sequence owns the
 * coroutine frame and destroys it.
 */
#include "platform/engine/loop/routine.h"

#include <utility>

#include "core/text/format.h"

namespace kestrum {
namespace {

class CoroutineSequence final : public StepSequence {
public:
    using Frame = std::coroutine_handle<Routine::promise_type>;

    explicit CoroutineSequence(Frame frame) : frame_(frame) {}
    CoroutineSequence(const CoroutineSequence&) = delete;
    ~CoroutineSequence() override { frame_.destroy(); }

    bool advance() override {
        if (stepping_) fail<InvalidOperationException>("A routine can't be advanced from inside itself.");
        if (frame_.done()) return false;
        auto& promise = frame_.promise();
        promise.yielded = {};
        stepping_ = true;
        frame_.resume();
        stepping_ = false;
        // The promise caught the exception, so `stepping_` was cleared as usual; it is rethrown
        // once, and the next call returns false.
        if (promise.failure) std::rethrow_exception(std::exchange(promise.failure, nullptr));
        return !frame_.done();
    }

    Wait current() const override { return frame_.promise().yielded; }
    void reset() override { fail<NotSupportedException>("A routine can't be restarted."); }

private:
    Frame frame_;
    bool stepping_ = false;
};

Routine doNothing() { co_return; }

} // namespace

// An empty routine is replaced by one that ends at once, since a null sequence would mean
// `NextFrame` and cost a frame.
Wait::Wait(Routine nested) : Wait(nested.sequence() ? nested.sequence() : doNothing().sequence()) {}

Routine Routine::promise_type::get_return_object() {
    return std::make_shared<CoroutineSequence>(CoroutineSequence::Frame::from_promise(*this));
}

} // namespace kestrum
