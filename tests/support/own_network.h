#pragma once

#include <functional>
#include <vector>

namespace support {

/// Moves the calling thread, and the threads and processes that it starts from then on, into a network of their own
/// with its loopback up; false, and nothing changed, where the system does not let this process make one.
bool enterOwnNetwork();

/// Raises or lowers the loopback of the calling thread's network. Lowered, it carries nothing and says so to nobody:
/// connections over it fall silent, as over a line that drops everything.
void setLoopback(bool up);

/// Runs each of `cases` at once on a thread of its own, in a network of its own, and waits for them all; false, with
/// none run, where the system does not let this process make one.
bool runInOwnNetworks(const std::vector<std::function<void()>>& cases);

} // namespace support
