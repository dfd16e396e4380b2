#include "game/match/session/corvex_client.h"

#include "platform/engine/loop/frame_loop.h"
#include "platform/relay/client/relay_client.h"
#include "reactive/log/log.h"

namespace game {
namespace {

/// Passes the current client's losses on to the handlers.
class LossListener final : public corvex::RelayListener {
public:
    std::vector<CorvexClient::LossHandler> handlers;

    void onConnectionLost(corvex::DisconnectCause cause) override { tell(cause, true); }
    void onFailedToConnect(corvex::DisconnectCause cause) override { tell(cause, false); }

private:
    void tell(corvex::DisconnectCause cause, bool wasConnected) {
        vrk::Log::d().error(
            format("The connection to the relay {0}: {1}", wasConnected ? "was lost" : "failed", cause));
        for (const auto& handler : std::vector(handlers)) handler(cause, wasConnected);
    }
};

LossListener& listener() {
    static auto& instance = *new LossListener();
    return instance;
}

corvex::RelayClient*& slot() {
    static corvex::RelayClient* client = [] {
        FrameLoop::onReset().add([] { CorvexClient::setCurrent(nullptr); });
        return nullptr;
    }();
    return client;
}

} // namespace

corvex::RelayClient* CorvexClient::current() { return slot(); }

void CorvexClient::setCurrent(corvex::RelayClient* client) {
    if (slot() == client) return;
    if (slot()) slot()->removeListener(listener());
    slot() = client;
    if (client) client->addListener(listener());
}

bool CorvexClient::isConnected() { return current() && current()->isConnected(); }

bool CorvexClient::inRoom() { return current() && current()->inRoom(); }

void CorvexClient::onConnectionLost(LossHandler handler) { listener().handlers.push_back(std::move(handler)); }

} // namespace game
