#pragma once

#include <chrono>
#include <deque>
#include <thread>

#include "platform/lockstep/support/test_game.h"
#include "platform/relay/client/room_communicator.h"

namespace corvex::test {

/// A room's way to the arbiter on a clock that runs `rate` times as fast as the real one, as a device's may.
class RatedCommunicator final : public lockstep::ICommunicator {
public:
    RatedCommunicator(RelayClient& client, double rate) : room_(client), rate_(rate), start_(room_.now()) {}

    void send(ByteView packet) override { room_.send(packet); }
    bool receive(Bytes& packet) override { return room_.receive(packet); }
    double now() const override { return start_ + (room_.now() - start_) * rate_; }
    std::string failure() const override { return room_.failure(); }

private:
    RoomCommunicator room_;
    double rate_;
    double start_;
};

/// A relay client that notes what it hears, and can play the test game in its room.
struct TestPlayer : RelayListener {
    struct Event {
        int code = 0;
        Option<Bytes> content;
        std::int32_t sender = 0;

        friend bool operator==(const Event&, const Event&) = default;
    };

    RelayClient client;
    std::vector<std::string> news;
    std::vector<Event> events;
    /// Why the relay last refused a room.
    std::string refusal;
    std::unique_ptr<lockstep::test::TestClient> match;
    /// How fast the match's clock runs against the real one.
    double clockRate = 1;

    explicit TestPlayer(ClientSettings settings) : client(std::move(settings)) {
        client.addListener(*this);
        client.addEventHandler([this](std::uint8_t code, const Option<Bytes>& content, std::int32_t sender) {
            events.push_back({code, content, sender});
        });
    }

    void play(lockstep::SessionArgs args) {
        if (clockRate == 1)
            args.communicator = std::make_shared<RoomCommunicator>(client);
        else
            args.communicator = std::make_shared<RatedCommunicator>(client, clockRate);
        match = std::make_unique<lockstep::test::TestClient>(std::move(args), client.localPlayer().nickname, 1);
        // Its join, unless the frame that it starts from holds it already, as the game sends its player's.
        match->game.onStart = [session = &match->session](lockstep::FrameBase& frame) {
            for (const int slot : session->localPlayers()) {
                if (lockstep::test::worldOf(&frame).players[slot].actor == 0) session->sendPlayerData(slot, {1});
            }
        };
    }

    void update() {
        client.service();
        if (!match) return;
        if (clockRate == 1) return match->session.update();
        const double now = lockstep::realSeconds();
        match->session.update(lastUpdate_ ? (now - lastUpdate_) * clockRate : 0);
        lastUpdate_ = now;
    }

    std::int32_t actor() const { return client.localPlayer().actor; }
    std::string lastNews() const { return news.empty() ? "" : news.back(); }

    void onJoinedLobby() override { news.emplace_back("lobby"); }
    void onJoinedRoom() override { news.emplace_back("room"); }
    void onCreateRoomFailed(std::string_view reason) override {
        news.emplace_back("create failed");
        refusal = reason;
    }
    void onJoinRoomFailed(std::string_view reason) override {
        news.emplace_back("join failed");
        refusal = reason;
    }
    void onFailedToConnect(DisconnectCause cause) override { news.push_back(format("failed: {0}", cause)); }
    void onConnectionLost(DisconnectCause cause) override { news.push_back(format("lost: {0}", cause)); }
    void onMaxCcuReached() override { news.emplace_back("user limit"); }

private:
    double lastUpdate_ = 0;
};

/// Players that are all updated from one loop.
struct Crowd {
    std::deque<TestPlayer> players;
    std::function<void()> alsoUpdate;

    /// Throws when `condition` does not come true in a time that even a loaded machine does not need.
    void runUntil(const std::function<bool()>& condition) {
        const double deadline = lockstep::realSeconds() + 60;
        while (!condition()) {
            if (lockstep::realSeconds() > deadline) throw Exception("Waited in vain.");
            for (auto& player : players) player.update();
            if (alsoUpdate) alsoUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void runFor(double seconds) {
        runUntil([end = lockstep::realSeconds() + seconds] { return lockstep::realSeconds() >= end; });
    }

    /// Returns once the attempt has an outcome.
    TestPlayer& connect(ClientSettings settings, std::string nickname = "", std::string version = "1.0",
                        CloudRegionCode region = CloudRegionCode::eu) {
        auto& player = players.emplace_back(std::move(settings));
        player.client.connectToRegion(region, std::move(version), std::move(nickname));
        runUntil([&] { return !player.news.empty(); });
        return player;
    }

    TestPlayer& enter(TestPlayer& player, std::string room, RoomOptions options = {}, std::string seatTicket = {}) {
        if (!player.client.joinOrCreateRoom(std::move(room), std::move(options), std::move(seatTicket)))
            throw Exception("Not in the lobby.");
        runUntil([&] { return player.client.state() != ClientState::JoiningRoom; });
        return player;
    }
};

} // namespace corvex::test
