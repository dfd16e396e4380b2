/*
 * Keeps one process-wide client pointer and one listener that moves with it from client to client.
 * The first use of the pointer also hooks it into the frame loop, which services the client and
 * drops it on reset. A lost or failed connection is logged, then told to the handlers in the order
 * they were added. Handlers belong to the listener, so they stay registered when the client
 * changes.
 */
#include "game/match/session/corvex_client.h"

#include "platform/engine/loop/frame_loop.h"
#include "platform/relay/client/relay_client.h"
#include "reactive/log/log.h"

namespace game {
namespace {

/// Passes the current client's losses on to the handlers.
class LossListener final : public corvex::RelayListener {
public:
    std::vector<std::pair<std::uint64_t, CorvexClient::LossHandler>> handlers;
    std::uint64_t lastId = 0;

    void onConnectionLost(corvex::DisconnectCause cause) override { tell(cause, true); }
    void onFailedToConnect(corvex::DisconnectCause cause) override { tell(cause, false); }
    void onClientDestroyed() override;

private:
    void tell(corvex::DisconnectCause cause, bool wasConnected) {
        vrk::Log::d().error(
            format("The connection to the relay {0}: {1}", wasConnected ? "was lost" : "failed", cause));
        // Iterates over a copy, since a handler may add or remove handlers. The id check honours
        // removals at once: if handler 1 removes handler 2, the copy still holds 2 but it is
        // skipped.
        for (const auto& [id, handler] : std::vector(handlers)) {
            if (std::ranges::count(handlers, id, &std::pair<std::uint64_t, CorvexClient::LossHandler>::first) > 0)
                handler(cause, wasConnected);
        }
    }
};

LossListener& listener() {
    static auto& instance = *new LossListener();
    return instance;
}

corvex::RelayClient*& slot() {
    static corvex::RelayClient* client = [] {
        FrameLoop::onReset().add([] { CorvexClient::setCurrent(nullptr); });
        // Early in the frame, before the runner steps the session over it; nothing reaches the relay otherwise.
        FrameLoop::hooks(Phase::Input).add([] {
            if (corvex::RelayClient* current = slot()) current->service();
        });
        return nullptr;
    }();
    return client;
}

// Its owner may drop it without clearing it, as one that gives up on the relay does.
void LossListener::onClientDestroyed() { slot() = nullptr; }

} // namespace

corvex::RelayClient* CorvexClient::current() { return slot(); }

void CorvexClient::setCurrent(corvex::RelayClient* client) {
    if (slot() == client) return;
    // Must come before the slot changes; otherwise the old client's later destruction would null
    // the new one.
    if (slot()) slot()->removeListener(listener());
    slot() = client;
    if (client) client->addListener(listener());
}

bool CorvexClient::isConnected() { return current() && current()->isConnected(); }

bool CorvexClient::inRoom() { return current() && current()->inRoom(); }

std::uint64_t CorvexClient::onConnectionLost(LossHandler handler) {
    auto& all = listener();
    // Ids start at 1 and are not reused, so a stale id removes nothing.
    all.handlers.emplace_back(++all.lastId, std::move(handler));
    return all.lastId;
}

void CorvexClient::removeLossHandler(std::uint64_t id) {
    std::erase_if(listener().handlers, [&](const auto& entry) { return entry.first == id; });
}

} // namespace game
