#include "toolkit/async/timed_futures.h"

namespace vrk::Futures {

Future<Unit> fromFrameRoutine(const FrameRoutinePtr& routine) {
    return Future<Unit>::async([&](const Promise<Unit>& promise) {
        if (routine->finished()) return promise.complete({});
        routine->onFinish([promise] { promise.complete({}); });
    });
}

Future<Unit> fromFrameRoutine(Routine routine) {
    return fromFrameRoutine(ASync::StartFrameRoutine(std::move(routine)));
}

} // namespace vrk::Futures
