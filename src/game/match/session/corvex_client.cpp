#include "game/match/session/corvex_client.h"

#include "platform/engine/loop/frame_loop.h"
#include "platform/relay/client/relay_client.h"

namespace game {
namespace {

corvex::RelayClient*& slot() {
    static corvex::RelayClient* client = [] {
        FrameLoop::onReset().add([] { CorvexClient::setCurrent(nullptr); });
        return nullptr;
    }();
    return client;
}

} // namespace

corvex::RelayClient* CorvexClient::current() { return slot(); }

void CorvexClient::setCurrent(corvex::RelayClient* client) { slot() = client; }

bool CorvexClient::isConnected() { return current() && current()->isConnected(); }

bool CorvexClient::inRoom() { return current() && current()->inRoom(); }

} // namespace game
