#pragma once

#include <deque>

#include "online/api/server_api.h"
#include "online/session/session_action.h"
#include "reactive/log/loggers.h"
#include "reactive/streams/storing_subjects.h"

namespace online {

/// The player's actions on their way to the game server: sent one at a time, in the order queued, each only after
/// the previous one's acknowledgement. A failure halts the queue for good; the session waits to be replaced by a new
/// login. Main thread only.
class ActionQueue : public std::enable_shared_from_this<ActionQueue> {
public:
    using RequestError = ServerAPI::RequestError;
    using Post = std::function<Future<Either<RequestError, Unit>>(const SessionAction&)>;

    /// `post` sends one action's body to its route.
    explicit ActionQueue(Post post, ILog& log);

    /// Appended; nothing is sent during the call.
    void append(SessionActionPtr action);
    /// Runs `callback` on a pump run that finds nothing in flight and nothing queued; never during the call.
    void executeAfterPendingActionsDone(std::function<void()> callback);
    /// One failure for each failed request. One that nobody hears is kept and handed to the next subscriber, once.
    Observable<RequestError> connectionError() const { return connectionError_; }

    /// One step a frame: nothing while a request is in flight (or after a failure), else the next action is posted,
    /// else the waiting callbacks run.
    void pump();

    bool executingAction() const { return executingAction_; }
    /// Whether a failure stopped it.
    bool halted() const { return halted_; }
    std::size_t pendingCount() const { return pendingActions_.size(); }

private:
    void execute(SessionActionPtr action);
    void runWaitingCallbacks();

    Post post_;
    ILog& log_;
    std::deque<SessionActionPtr> pendingActions_;
    bool executingAction_ = false, halted_ = false;
    std::vector<std::function<void()>> executeAfterAllPendingActionsDone_;
    CacheSubject<RequestError> connectionError_;
};

} // namespace online
