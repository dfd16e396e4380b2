/*
 * Sets up loopback relays for networked tests and waits on them by stepping engine frames, which
 * serve the process's current client. The second player of a room is not current, so it is served
 * by hand before each frame. The destructors clear the current client while the member it points
 * to still exists.
 */
#include "game/support/relay_room.h"

#include <gtest/gtest.h>

#include "game/match/session/corvex_client.h"
#include "platform/engine/loop/frame_loop.h"
#include "support/eventually.h"

namespace game {

RelayRoom::RelayRoom() : you({server.endpoint()}), other({server.endpoint()}) {
    CorvexClient::setCurrent(&you);
    for (corvex::RelayClient* client : {&you, &other}) {
        client->connectToRegion(corvex::CloudRegionCode::eu, "1", "player");
        serveUntil([&] { return client->isConnected(); });
        client->joinOrCreateRoom("room", {});
        serveUntil([&] { return client->inRoom(); });
    }
}

RelayRoom::~RelayRoom() { CorvexClient::setCurrent(nullptr); }

void RelayRoom::serveUntil(const std::function<bool()>& done) {
    // Each look serves both players one engine frame; the limit only guards a hang.
    const bool came = support::eventually([&] {
        if (done()) return true;
        other.service();
        FrameLoop::stepFrames(1, 0.01f);
        return done();
    });
    EXPECT_TRUE(came) << "the relay room never came to it";
}

CurrentRelay::CurrentRelay()
    : server({.bind = {"127.0.0.1", 0}, .logEvents = false}),
      client({.nameServer = server.endpoint(), .timeoutMs = 4000}) {
    CorvexClient::setCurrent(&client);
}

CurrentRelay::~CurrentRelay() { CorvexClient::setCurrent(nullptr); }

// Asks before the first frame, so that what already holds costs none. The limit of 20 s outlasts
// the client's own timeout of 4 s, and reaching it is returned, not recorded as a failure.
bool CurrentRelay::serveUntil(const std::function<bool()>& done) {
    return support::eventually(
        [&] {
            if (done()) return true;
            FrameLoop::stepFrames(1, 1 / 60.f);
            return done();
        },
        std::chrono::seconds(20));
}

} // namespace game
