#pragma once

#include <functional>

#include "game/base.h"
#include "platform/relay/disconnect_cause.h"

namespace corvex {
class RelayClient;
}

namespace game {

/// The process's connection to the relay, which the code that connects sets and clears. Null while there is none,
/// and then the client counts as neither connected nor in a room. The current client is serviced early in every engine
/// frame, before the match is stepped. Main thread only.
namespace CorvexClient {

/// Told why the connection to the relay ended without being asked to: lost once in a region, or failed before.
using LossHandler = std::function<void(corvex::DisconnectCause cause, bool wasConnected)>;

corvex::RelayClient* current();
/// Null again once that client is destroyed, whether or not its owner cleared it first.
void setCurrent(corvex::RelayClient* client);

bool isConnected();
bool inRoom();

/// For every loss of the current client's connection, until removed. A match that ran over it ends by itself with a
/// failure; the handler decides what comes next. Returns what removes it.
std::uint64_t onConnectionLost(LossHandler handler);
void removeLossHandler(std::uint64_t id);

} // namespace CorvexClient
} // namespace game
