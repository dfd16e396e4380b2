#pragma once

#include "game/base.h"

namespace corvex {
class RelayClient;
}

namespace game {

/// The process's connection to the relay, which the code that connects sets and clears. Null while there is none,
/// and then the client counts as neither connected nor in a room. Main thread only.
namespace CorvexClient {

corvex::RelayClient* current();
/// Set null when the client goes; it must outlive every use in between.
void setCurrent(corvex::RelayClient* client);

bool isConnected();
bool inRoom();

} // namespace CorvexClient
} // namespace game
