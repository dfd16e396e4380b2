#pragma once

#include "platform/engine/loop/routine.h"
#include "platform/engine/loop/signal.h"

namespace kestrum {

/// Work that spans frames. A routine may yield it.
class AsyncOperation : public CustomWait {
public:
    /// A slice of the work; true when nothing is left. An exception is logged and ends the operation.
    using Work = std::function<bool(AsyncOperation&)>;

    /// Calls `work` at the start of every frame from the next on, until it is done. Higher priorities go first.
    static std::shared_ptr<AsyncOperation> run(Work work);
    static void run(std::shared_ptr<AsyncOperation> operation, Work work);

    bool isDone() const { return done_; }
    /// 0..1.
    float progress() const { return progress_; }
    void setProgress(float progress) { progress_ = progress; }
    /// Marks it done and tells `completed`, once.
    void complete();
    bool keepWaiting() override { return !done_; }

    int priority = 0;
    /// Switch it off to keep a loading scene asleep.
    bool allowSceneActivation = true;
    Signal<> completed;

private:
    friend class FrameLoop;
    static void advanceAll();
    static void dropAll();

    Work work_;
    float progress_ = 0;
    bool done_ = false;
};

} // namespace kestrum
