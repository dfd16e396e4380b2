/*
 * Defines the special members of `StreamHandle`, whose copies share one `StreamCore` through the
 * pointer from `StreamCore::own`.
 */
#include "reactive/streams/observable.h"

namespace vrk::streams {

StreamHandle::StreamHandle(StreamCore* core) : core_(StreamCore::own(core)) {}
StreamHandle::StreamHandle(const StreamHandle&) noexcept = default;
StreamHandle& StreamHandle::operator=(const StreamHandle&) noexcept = default;
StreamHandle::~StreamHandle() = default;

} // namespace vrk::streams
