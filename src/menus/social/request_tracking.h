#pragma once

#include "menus/base.h"
#include "online/api/connected_server_api.h"

namespace menus {

/// Tracks a request for `id` in a copy of `tracker`, which shares its set: for the handlers that hold the tracker by
/// value, and so as const.
template <class A>
void trackRequest(RequestTracker tracker, const UserId& id, const Future<A>& completed) {
    tracker.track(id, completed);
}

} // namespace menus
