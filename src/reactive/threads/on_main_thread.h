#pragma once

#include <functional>

#include "reactive/base.h"

/// Knows which thread is the main one, and is the one way for other threads to get work done there.
namespace vrk::OnMainThread {

/// Records the calling thread as the main one and runs what was queued before. From then on the frame loop must
/// call `onUpdate` once a frame.
void init();

/// Complains and answers false before `init`.
bool isMainThread();
bool isMainThreadIgnoreUnknown();

/// Runs `action` now if this is the main thread and `runNow` is set, else in the next drain. What it throws is logged.
void run(std::function<void()> action, bool runNow = true);

/// Asks `isDone` once in each drain until it says yes or throws. Main thread only.
void pollUntil(std::function<bool()> isDone);

/// Drains the queue, including what is queued meanwhile. Always true, so that it can be an every-frame function.
bool onUpdate();

/// Where the complaint of `isMainThread` goes; at first to standard error. It must not use a logger, which would ask
/// again.
void setComplaintSink(void (*sink)(std::string_view text));

/// Forgets the main thread and all that waits. For tests.
void reset();

} // namespace vrk::OnMainThread
