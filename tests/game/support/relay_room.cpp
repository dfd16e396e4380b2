#include "game/support/relay_room.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "game/match/session/corvex_client.h"
#include "platform/engine/loop/frame_loop.h"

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
    // Only guards a hang: each frame waits a millisecond for the loopback.
    for (int frame = 0; frame < 20'000 && !done(); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        other.service();
        FrameLoop::stepFrames(1, 0.01f);
    }
    EXPECT_TRUE(done()) << "the relay room never came to it";
}

} // namespace game
