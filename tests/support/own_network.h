#pragma once

#include <functional>
#include <string>
#include <vector>

namespace support {

/// Moves the calling thread, and the threads and processes that it starts from then on, into a network of their own
/// with its loopback up; false, and nothing changed, where the system does not let this process make one.
bool enterOwnNetwork();

/// Raises or lowers the loopback of the calling thread's network. Lowered, it carries nothing and says so to nobody:
/// connections over it fall silent, as over a line that drops everything.
void setLoopback(bool up);

/// In the calling thread's own network, makes the system pick from `low` to `high` the port of a socket bound to port
/// 0; false where it may not.
bool narrowPickedPorts(int low, int high);

/// A socket of `type` (`SOCK_DGRAM`, `SOCK_STREAM`) bound to `port` of 127.0.0.1 alone, as another program's, to close
/// when done; -1 where the port is taken.
int holdLoopbackPort(int type, int port);

/// What `portsTakenBeside` saw.
struct PortsTaken {
    /// False where the system does not let this process make a network of its own: then nothing ran.
    bool isolated = true;
    std::vector<int> ports;
    /// Why the ports could not be narrowed or held, or what a listener threw; empty when all listened.
    std::string failure;
};

/// In a network of its own whose system picks ports from `low` to `high`, while a socket of `type` holds `held` of
/// the loopback alone, starts `count` listeners one after another with `listen`, which gives each one's port and stops
/// it before the next.
PortsTaken portsTakenBeside(int type, int held, int low, int high, int count, const std::function<int()>& listen);

/// Runs each of `cases` at once on a thread of its own, in a network of its own, and waits for them all; false, with
/// none run, where the system does not let this process make one.
bool runInOwnNetworks(const std::vector<std::function<void()>>& cases);

} // namespace support
