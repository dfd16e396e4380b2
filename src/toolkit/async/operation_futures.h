#pragma once

#include "toolkit/async/async_operation.h"
#include "toolkit/async/timed_futures.h"

namespace vrk::ASyncOperationExts {

/// For the engine's operations and for `IAsyncOperation`. It is polled now and then once a frame.
template <class Operation>
Future<std::shared_ptr<Operation>> toFuture(const std::shared_ptr<Operation>& operation) {
    return Futures::fromBusyLoop([operation] { return operation->isDone() ? some(operation) : None; });
}

inline AsyncOperationPtr wrap(std::shared_ptr<AsyncOperation> operation) {
    return std::make_shared<WrappedAsyncOperation>(std::move(operation));
}

} // namespace vrk::ASyncOperationExts
