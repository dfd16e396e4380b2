/*
 * Joins several loading operations into one that reports their mean progress, is done when all of
 * them are, and is waited for by yielding each member's own wait in turn. The joined object shares
 * ownership of its members, and its waiting sequence holds a copy of the list.
 */
#include "toolkit/async/async_operation.h"

#include <algorithm>

namespace vrk {
namespace {

Routine waitForEach(std::vector<AsyncOperationPtr> operations) {
    for (const AsyncOperationPtr& operation : operations) co_yield operation->yieldInstruction();
}

} // namespace

const AsyncOperationPtr& ASyncOperationFake::instance() {
    // The pointer is allocated once and never freed, so it stays valid for code that runs while
    // statics are destroyed at exit.
    static const auto& shared = *new AsyncOperationPtr(std::make_shared<ASyncOperationFake>());
    return shared;
}

// `operations_` is declared first, so it is filled before the coroutine takes its copy of it.
JoinedAsyncOperation::JoinedAsyncOperation(std::vector<AsyncOperationPtr> operations)
    : operations_(std::move(operations)), yieldInstruction_(waitForEach(operations_)) {}

int JoinedAsyncOperation::priority() const { return operations_.empty() ? 0 : operations_.front()->priority(); }

void JoinedAsyncOperation::setPriority(int priority) {
    for (const AsyncOperationPtr& operation : operations_) operation->setPriority(priority);
}

float JoinedAsyncOperation::progress() const {
    float sum = 0;
    // A finished member counts as 1 whatever it reports: one done and one at 0.5 give (1 + 0.5) /
    // 2 = 0.75.
    for (const AsyncOperationPtr& operation : operations_) sum += operation->isDone() ? 1 : operation->progress();
    return sum / static_cast<float>(operations_.size());
}

bool JoinedAsyncOperation::isDone() const { return std::ranges::all_of(operations_, &IAsyncOperation::isDone); }

AsyncOperationPtr IAsyncOperationExts::join(std::vector<AsyncOperationPtr> operations) {
    return std::make_shared<JoinedAsyncOperation>(std::move(operations));
}

} // namespace vrk
