#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "game/match/session/corvex_client.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_fixture.h"
#include "game/networking/corvex/corvex_catalogue.h"
#include "platform/relay/client/relay_client.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/maps/game_content.h"
#include "sim/systems/commands.h"
#include "support/child_process.h"

// The test starts the relay program and two processes of this test program, each of which plays one user of an
// online match with two bots, and compares what they report.

namespace game {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* portVariable = "STRAVELLE_PEER_PORT";
constexpr const char* indexVariable = "STRAVELLE_PEER_INDEX";
constexpr const char* outVariable = "STRAVELLE_PEER_OUT";
/// Ten seconds after the start, so that the match ends soon in real time.
constexpr detrix::Duration timeLimit{600};

QGuid peerId(int index) { return QGuid::fromName(format("peer{0}", index)); }

RuntimePlayer peerPlayer(int index) {
    Nonce nonce{Bytes(16, static_cast<std::uint8_t>(index + 1))};
    return {peerId(index), nonce};
}

/// What the server would describe: the same on both peers.
IServerGameData::Ptr describe(const MapAsset& map) {
    const auto characters = KestrumDB::content().characters();
    const auto weapons = KestrumDB::content().starterWeapons();
    ServerTeamComposition sides[2], everybody;
    for (int index = 0; index < 2; ++index) {
        ServerPlayerData user;
        user.nonceHash = peerPlayer(index).nonce.hash();
        user.name = format("Peer {0}", index);
        user.skinnedCharacter.character = characters.at(index);
        user.startingWeapon = weapons.front();
        ServerBotData bot;
        bot.name = format("Bot {0}", index);
        bot.skinnedCharacter.character = characters.at(2 + index);
        bot.startingWeapon = weapons.back();
        const QGuid botId = QGuid::fromName(bot.name);
        sides[index] = sides[index].withUser(peerId(index), user).withBot(botId, bot);
        everybody = everybody.withUser(peerId(index), user).withBot(botId, bot);
    }
    const GameMode mode = map.baked().extras->gameModes().supported().front();
    if (const auto teamMode = GameModeExts::toTeamGameMode(mode))
        return std::make_shared<ServerGameData::TeamBased>(teamMode.get(), sides[0], sides[1], None, some(timeLimit));
    return std::make_shared<ServerGameData::NonTeamBased>(GameModeExts::toNonTeamGameMode(mode).get(), everybody, None,
                                                          some(timeLimit));
}

/// Notes the first verified frame in which the match has ended.
class EndWatcher final : public DetrixCallbacks {
public:
    Option<std::pair<std::int32_t, std::uint64_t>> end;

    void OnSimulateFinished(DetrixGame&, const Frame& frame) override {
        if (!end && frame.IsVerified() && FrameExts::matchEnded(frame))
            end = some(std::pair{frame.Number(), frame.CalculateChecksum()});
    }
};

using MultiplayerPeer = SessionTest;

/// Run only as a child of the test below.
TEST_F(MultiplayerPeer, PlaysOneUserOfAnOnlineMatch) {
    const char* port = std::getenv(portVariable);
    if (!port) GTEST_SKIP() << "started by Multiplayer.TwoProcessesFinishAMatchThroughTheRelayAlike";
    const int index = std::atoi(std::getenv(indexVariable));

    corvex::RelayClient client(
        {.nameServer = {"127.0.0.1", static_cast<std::uint16_t>(std::atoi(port))}, .appId = "stravelle-tests"});
    CorvexClient::setCurrent(&client);
    const auto serviceUntil = [&](auto done, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && Clock::now() < deadline) {
            client.service();
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    client.connectToRegion(corvex::CloudRegionCode::eu, "1.0", format("peer{0}", index));
    ASSERT_TRUE(serviceUntil([&] { return client.state() == corvex::ClientState::InLobby; }, 20));
    ASSERT_TRUE(client.joinOrCreateRoom("two peers", {}));
    ASSERT_TRUE(serviceUntil([&] { return client.inRoom() && client.room()->players.size() == 2; }, 30));

    // The other peer's loading events, heard from before its session can send any.
    const int other = 1 - index;
    std::vector<float> heard;
    const auto listener = client.addEventHandler([&](std::uint8_t code, const Option<Bytes>& content, std::int32_t) {
        for (const auto& event : CorvexLogic::EVENT_MAP_LOADING().match(code, content)) heard.push_back(event.progress);
    });
    const auto watcher = spawn("name: Watcher").get()->addComponent<EndWatcher>();
    letSessionsMeasureTime();
    // Four times the usual rate, so that the match takes a quarter of the time; the ticks are the same.
    DetrixSessionConfig::deterministicConfig()->simulationRate = lockstep::maxSimulationRate;
    const auto recorder = control::ReplayRecorder::withSender(None, Log::d());
    const auto config =
        std::make_shared<Multiplayer>(RngSeed{11}, map, peerPlayer(index), None, describe(*map), recorder);
    DetrixSession session(config, nullptr);
    ASSERT_TRUE(serviceUntil([&] { return session.detrix().isCompleted(); }, 30));

    // Each peer hears how far the other has loaded; a bot shows this device's progress, and a peer's NaN is 0.
    const auto& loading = *config->loadingProgress();
    EXPECT_EQ(loading.get(QGuid::fromName("someone else")), 0);
    config->loadingProgress()->setLocalProgress(GameLoadProgress::waitingForPerformanceStabilization(0.5f));
    CorvexLogic::EVENT_MAP_LOADING().raise(client, {std::numeric_limits<float>::quiet_NaN()});
    ASSERT_TRUE(serviceUntil([&] { return std::ranges::any_of(heard, [](float p) { return std::isnan(p); }); }, 20));
    EXPECT_THAT(heard, testing::Contains(testing::FloatEq(0.75f)));
    EXPECT_EQ(loading.get(peerId(other)), 0);
    EXPECT_FLOAT_EQ(loading.get(QGuid::fromName(format("Bot {0}", other))), 0.75f);
    client.removeEventHandler(listener);
    const auto runner = session.runner();
    EXPECT_THAT(runner->Game().GetLocalPlayers(), testing::SizeIs(1));
    // As the map loader does once the view runs smoothly; else the match waits for a timeout.
    runner->Game().SendCommand(PerformanceStabilized());
    ASSERT_TRUE(serviceUntil([&] { return watcher->end.isSome() || !runner->Session().isRunning(); }, 90))
        << "no end by tick " << verified()->Number();
    ASSERT_TRUE(watcher->end) << runner->Session().failure();
    // The other peer's inputs as well as one's own were confirmed.
    EXPECT_EQ(verified()->PlayerCount(), 2);

    std::ofstream(std::getenv(outVariable)) << watcher->end.get().first << ' ' << watcher->end.get().second << '\n';
    session.Dispose();
    runner->Shutdown();
    step();
    client.leaveRoom();
    client.disconnect();
    CorvexClient::setCurrent(nullptr);
}

/// The port of a relay started with `--port 0`, from its first line.
int readPort(int fd) {
    std::string text;
    char c = 0;
    while (read(fd, &c, 1) == 1) {
        text += c;
        if (c == '\n' && text.find("Listening on") != std::string::npos) break;
    }
    const auto colon = text.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 1);
}

TEST(Multiplayer, TwoProcessesFinishAMatchThroughTheRelayAlike) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string relay = std::filesystem::path(self).parent_path() / "stravelle-relay";
    ASSERT_TRUE(std::filesystem::exists(relay)) << relay;

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t relayPid = support::startProcess({relay, "--bind", "127.0.0.1", "--port", "0"}, {}, pipeFds[1]);
    close(pipeFds[1]);
    const int port = readPort(pipeFds[0]);
    ASSERT_GT(port, 0);

    const std::string folder = std::filesystem::temp_directory_path() / format("peers{0}", getpid());
    std::filesystem::create_directories(folder);
    std::vector<pid_t> peers;
    for (int index = 0; index < 2; ++index) {
        peers.push_back(
            support::startProcess({self, "--gtest_filter=MultiplayerPeer.PlaysOneUserOfAnOnlineMatch"},
                                  {format("{0}={1}", portVariable, port), format("{0}={1}", indexVariable, index),
                                   format("{0}={1}/{2}", outVariable, folder, index)}));
    }
    std::vector<int> codes;
    for (const pid_t peer : peers) codes.push_back(support::waitForProcess(peer));
    kill(relayPid, SIGTERM);
    support::waitForProcess(relayPid);
    close(pipeFds[0]);

    EXPECT_THAT(codes, testing::ElementsAre(0, 0));
    const std::string first = support::fileContents(folder + "/0"), second = support::fileContents(folder + "/1");
    std::filesystem::remove_all(folder);
    EXPECT_NE(first, "");
    EXPECT_EQ(first, second);
    std::cout << "Both ended at tick and checksum " << first;
}

} // namespace
} // namespace game
