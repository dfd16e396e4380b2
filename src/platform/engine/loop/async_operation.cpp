/*
 * Keeps unfinished operations in one shared list and gives them a slice of work whenever
 * `advanceAll` runs. `run` only queues; an operation leaves the list once its work returns true or
 * throws, or once `complete` was called from elsewhere. `dropAll` empties the list without telling
 * `completed`.
 */
#include "platform/engine/loop/async_operation.h"

#include <utility>

namespace kestrum {
namespace {

using Operations = std::vector<std::shared_ptr<AsyncOperation>>;

Operations& pending() {
    static auto& instance = *new Operations;
    return instance;
}

} // namespace

std::shared_ptr<AsyncOperation> AsyncOperation::run(Work work) {
    auto operation = std::make_shared<AsyncOperation>();
    run(operation, std::move(work));
    return operation;
}

void AsyncOperation::run(std::shared_ptr<AsyncOperation> operation, Work work) {
    operation->work_ = std::move(work);
    pending().push_back(std::move(operation));
}

void AsyncOperation::complete() {
    if (std::exchange(done_, true)) return;
    progress_ = 1;
    completed.emit();
    completed.clear();
}

void AsyncOperation::advanceAll() {
    // A copy, since work may call `run` and grow the list; what it adds waits for the next pass.
    auto due = pending();
    std::ranges::stable_sort(due, std::greater(), &AsyncOperation::priority);
    for (const auto& operation : due) {
        bool finished = true;
        if (!operation->done_) Debug::guarded([&] { finished = operation->work_(*operation); });
        if (!finished) continue;
        operation->work_ = nullptr;
        std::erase(pending(), operation);
        operation->complete();
    }
}

void AsyncOperation::dropAll() {
    for (const auto& operation : std::exchange(pending(), {})) operation->work_ = nullptr;
}

} // namespace kestrum
