#pragma once

#include <chrono>

#include "platform/net/base.h"

namespace net {

/// How long a TCP connection waits for its line to acknowledge anything, what it sent or a probe of a quiet
/// connection, or to answer its connection request, before it fails: a line that drops everything is noticed within
/// seconds, where the system's own limits take minutes.
constexpr std::chrono::milliseconds silenceLimit(10'000);

/// A kept connection quiet for longer is not used again: its line may have fallen silent meanwhile with nothing to
/// tell it yet, and a request sent on it would wait out the silence limit before connecting afresh, twice the limit
/// in all. Shorter than the game server's keep-alive of 5 s, after which it ends such a connection anyway.
constexpr std::chrono::seconds quietReuseLimit(4);

/// Sets the keep-alive probes of the TCP socket `socket` and its limit on unacknowledged data to `limit`, of a second
/// or more.
void limitSilence(int socket, std::chrono::milliseconds limit);

} // namespace net
