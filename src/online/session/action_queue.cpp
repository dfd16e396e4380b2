#include "online/session/action_queue.h"

#include "reactive/futures/future_exts.h"

namespace online {

ActionQueue::ActionQueue(Post post, ILog& log) : post_(std::move(post)), log_(log) {}

void ActionQueue::append(SessionActionPtr action) {
    if (!action) fail<ArgumentNullException>("action");
    pendingActions_.push_back(std::move(action));
}

void ActionQueue::executeAfterPendingActionsDone(std::function<void()> callback) {
    executeAfterAllPendingActionsDone_.push_back(std::move(callback));
}

void ActionQueue::pump() {
    if (executingAction_) return;
    if (!pendingActions_.empty()) {
        SessionActionPtr action = std::move(pendingActions_.front());
        pendingActions_.pop_front();
        return execute(std::move(action));
    }
    runWaitingCallbacks();
}

void ActionQueue::execute(SessionActionPtr action) {
    if (log_.isDebug()) log_.debug(format("Executing action '{0}'", action->route()));
    executingAction_ = true;
    // Weak: the session may be gone when the reply comes.
    const std::weak_ptr<ActionQueue> weak = weak_from_this();
    post_(*action).onComplete([weak](const Either<RequestError, Unit>& result) {
        const auto self = weak.lock();
        if (!self) return;
        if (result.isRight()) {
            self->executingAction_ = false;
            return;
        }
        // Stays "executing": nothing more is sent by this session.
        self->halted_ = true;
        self->connectionError_.push(result.unsafeGetLeft());
    });
}

void ActionQueue::runWaitingCallbacks() {
    if (executeAfterAllPendingActionsDone_.empty()) return;
    // Moved out first: a callback registered by one of these waits for a later run, and none runs twice.
    const auto callbacks = std::exchange(executeAfterAllPendingActionsDone_, {});
    for (const auto& callback : callbacks) {
        try {
            callback();
        } catch (...) {
            log_.error("A callback waiting for the action queue threw", std::current_exception());
        }
    }
}

} // namespace online
