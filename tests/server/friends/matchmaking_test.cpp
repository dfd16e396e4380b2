#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "friend_players.h"
#include "platform/lockstep/session/session_config.h"
#include "platform/relay/client/relay_client.h"
#include "platform/relay/server/seat_tickets.h"
#include "platform/relay/server/server_settings.h"
#include "platform/relay/server/witness_channel.h"
#include "platform/relay/support/lobby_flood.h"
#include "platform/relay/support/relay_process.h"
#include "platform/relay/support/test_player.h"
#include "server/content/game_content.h"
#include "sim/systems/detrix_game.h"
#include "sim/values/byte_tools.h"
#include "sim/values/qguid.h"

namespace server::testing {
namespace {

/// Every technology value set in a matched reply, with the SHA-256 of each user's nonce.
void checkMatched(const JsonNode& response, const std::string& ownId) {
    std::vector<const JsonNode*> teams;
    const JsonNode& modes = at(response, "gameModeWithTeams");
    if (textAt(modes, "type") == "teamBased") {
        teams = {&at(modes, "teamA"), &at(modes, "teamB")};
    } else {
        teams = {&at(modes, "team")};
    }
    const auto checkValues = [](const JsonNode& values) {
        EXPECT_EQ(values.asObject()->size(), 65u);
        for (const JsonMember& member : *values.asObject()) {
            EXPECT_TRUE(member.Value.asText() || member.Value.asBool() || member.Value.asUnsigned()) << member.Key;
        }
    };
    bool ownFound = false;
    for (const JsonNode* team : teams) {
        for (const std::string_view kind : {"users", "bots"}) {
            for (const JsonMember& member : *at(*team, kind).asObject()) {
                checkValues(at(member.Value, "characterTechnologies"));
                for (const JsonMember& weapon : *at(member.Value, "weaponTechnologies").asObject())
                    checkValues(weapon.Value);
                if (kind == "bots") {
                    EXPECT_EQ(at(member.Value, "overridenTechValues").asObject()->size(), 6u);
                    continue;
                }
                EXPECT_TRUE(at(member.Value, "glicko.ranking").asSigned() ||
                            at(member.Value, "glicko.ranking").asUnsigned());
                if (member.Key != ownId) continue;
                ownFound = true;
                const auto digest = detrix::CryptoHash::sha256(Base64::decode(textAt(response, "nonce")));
                EXPECT_EQ(textAt(member.Value, "nonceHash"), Base64::encode(std::span<const std::uint8_t>(digest)));
            }
        }
    }
    EXPECT_TRUE(ownFound);
    EXPECT_TRUE(at(response, "map").asText());
    EXPECT_TRUE(at(response, "rngSeed").asSigned() || at(response, "rngSeed").asUnsigned());
    EXPECT_TRUE(at(response, "pointsLimitOverride").isNull());
    EXPECT_TRUE(at(response, "timeLimitOverride").isNull());
}

JsonObject matchRequest(std::string_view mode) {
    return {{"request", JsonObject{{"regions", JsonObject{{"eu", 25}, {"us", 90}}},
                                   {"gameModes", JsonList{std::string(mode)}},
                                   {"settings", JsonObject{{"pvpMode", false}}}}}};
}

TEST(FriendService, MatchmakesTwoOnlineOneOfflineAfterTheWaitAndCancels) {
    ServerFixture fixture(friendOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    // Alpha's rook researches MaxArmor 15 in place of its first row's MaxHealth 5, and puts on its own hat.
    const std::string rook = assetGuid("characters/rook");
    const std::string maxArmor = detrix::QGuid::fromName(rook + "/technologies/1").asString();
    const std::string hat = assetGuid("skins/rook/hat default");
    ASSERT_EQ(alpha.game.action("unlock-technology", {{"upgradable", rook}, {"id", maxArmor}}).body, "\"OK\"");
    ASSERT_EQ(alpha.game.action("activate-technology", {{"id", maxArmor}}).body, "\"OK\"");
    ASSERT_EQ(alpha.game.action("select-skin-part", {{"character", rook}, {"kind", "hat"}, {"id", hat}}).body,
              "\"OK\"");

    // Two of one mode: an online match in one room of the relay's region.
    alpha.send("start-single-matchmaking", matchRequest("capture-the-flag"));
    const JsonNode started = alpha.expect("matchmaking-started");
    EXPECT_GT(integerAt(started, "at"), 0);
    EXPECT_EQ(integerAt(started, "eta"), 300);
    bravo.send("start-single-matchmaking", matchRequest("capture-the-flag"));
    bravo.expect("matchmaking-started");
    const JsonNode forAlpha = at(alpha.expect("matchmaking-matched"), "response");
    const JsonNode forBravo = at(bravo.expect("matchmaking-matched"), "response");
    EXPECT_EQ(textAt(forAlpha, "sessionMode.type"), "online");
    EXPECT_EQ(textAt(forAlpha, "sessionMode.region"), "eu");
    EXPECT_EQ(textAt(forAlpha, "sessionMode.roomId"), textAt(forBravo, "sessionMode.roomId"));
    EXPECT_EQ(textAt(forAlpha, "gameModeWithTeams.gameMode"), "capture-the-flag");
    EXPECT_NE(textAt(forAlpha, "nonce"), textAt(forBravo, "nonce"));
    EXPECT_EQ(Json::Serialize(at(forAlpha, "gameModeWithTeams")), Json::Serialize(at(forBravo, "gameModeWithTeams")));
    checkMatched(forAlpha, alpha.id);
    checkMatched(forBravo, bravo.id);
    // Each sees what the other chose.
    const auto userIn = [](const JsonNode& response, const std::string& id) -> const JsonNode& {
        for (const std::string_view team : {"teamA", "teamB"}) {
            const JsonNode& users = at(response, "gameModeWithTeams." + std::string(team) + ".users");
            if (const JsonNode* user = users.asObject()->find(id)) return *user;
        }
        throw InvalidOperationException("no user " + id);
    };
    const JsonNode& alphaSeen = userIn(forBravo, alpha.id);
    EXPECT_EQ(Json::Serialize(at(alphaSeen, "skinnedCharacter.skinItems")), "[\"" + hat + "\"]");
    EXPECT_EQ(Json::Serialize(at(alphaSeen, "characterTechnologies.ema1")), "15");
    EXPECT_EQ(Json::Serialize(at(alphaSeen, "characterTechnologies.emh")), "0");
    const JsonNode& bravoSeen = userIn(forAlpha, bravo.id);
    EXPECT_EQ(Json::Serialize(at(bravoSeen, "skinnedCharacter.skinItems")), "[]");
    EXPECT_EQ(Json::Serialize(at(bravoSeen, "characterTechnologies.emh")), "5");
    // One a team, each with two bots.
    EXPECT_EQ(at(forAlpha, "gameModeWithTeams.teamA.users").asObject()->size(), 1u);
    EXPECT_EQ(at(forAlpha, "gameModeWithTeams.teamB.bots").asObject()->size(), 2u);

    // Alone: offline against bots once the wait is over.
    const auto before = std::chrono::steady_clock::now();
    alpha.send("start-single-matchmaking", matchRequest("payload"));
    alpha.expect("matchmaking-started");
    const JsonNode offline = at(alpha.expect("matchmaking-matched"), "response");
    EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
    EXPECT_EQ(textAt(offline, "sessionMode.type"), "offline");
    EXPECT_EQ(at(offline, "gameModeWithTeams.teamB.bots").asObject()->size(), 3u);
    checkMatched(offline, alpha.id);

    // Cancel, also straight after the request, ends the search: no match follows.
    alpha.send("start-single-matchmaking", matchRequest("payload"));
    alpha.send("cancel-single-matchmaking");
    alpha.expect("matchmaking-started");
    alpha.expect("matchmaking-cancelled");
    alpha.expectQuiet(600ms);
    // Different modes do not meet.
    alpha.send("start-single-matchmaking", matchRequest("payload"));
    bravo.send("start-single-matchmaking", matchRequest("conquest"));
    alpha.expect("matchmaking-started");
    bravo.expect("matchmaking-started");
    EXPECT_EQ(textAt(alpha.expect("matchmaking-matched"), "response.sessionMode.type"), "offline");
    EXPECT_EQ(textAt(bravo.expect("matchmaking-matched"), "response.sessionMode.type"), "offline");
}

/// A relay client in the lobby of `relay`, that notes why a room was refused.
struct RoomSeeker : corvex::RelayListener {
    corvex::RelayClient client;
    std::string refusal;

    explicit RoomSeeker(int relayPort) : client({.nameServer = {"127.0.0.1", std::uint16_t(relayPort)}}) {
        client.addListener(*this);
        client.connectToRegion(corvex::CloudRegionCode::eu, std::string(version), "seeker");
        serviceWhile([&] { return !client.isConnected(); });
    }
    ~RoomSeeker() override { client.removeListener(*this); }

    /// Whether the relay let it into `room` with `ticket`.
    bool enters(const std::string& room, std::string ticket) {
        EXPECT_TRUE(client.joinOrCreateRoom(room, {}, std::move(ticket)));
        serviceWhile([&] { return client.state() == corvex::ClientState::JoiningRoom; });
        return client.inRoom();
    }
    void onCreateRoomFailed(std::string_view reason) override { refusal = reason; }
    void onJoinRoomFailed(std::string_view reason) override { refusal = reason; }

    void serviceWhile(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (condition() && std::chrono::steady_clock::now() < deadline) {
            client.service();
            std::this_thread::sleep_for(1ms);
        }
    }
};

const std::string witnessSecret = "the secret of a server and its relays";

/// A server whose witness channel listens, with the secret that its relays share.
LocalServerOptions witnessingOptions() {
    LocalServerOptions options = friendOptions();
    options.witnessPort = some(0);
    options.witnessSecret = witnessSecret;
    return options;
}

TEST(FriendService, GivesEachPlayerOfAnOnlineMatchTheTicketOfItsOwnSeatWhichItsRelaysCheck) {
    const std::string secret = witnessSecret;
    ServerFixture fixture(witnessingOptions());
    Player alpha(fixture, "Alpha"), bravo(fixture, "Bravo");
    alpha.connect();
    bravo.connect();
    alpha.send("start-single-matchmaking", matchRequest("capture-the-flag"));
    bravo.send("start-single-matchmaking", matchRequest("capture-the-flag"));
    alpha.expect("matchmaking-started");
    bravo.expect("matchmaking-started");
    const JsonNode forAlpha = at(alpha.expect("matchmaking-matched"), "response");
    const JsonNode forBravo = at(bravo.expect("matchmaking-matched"), "response");
    const std::string room = textAt(forAlpha, "sessionMode.roomId");
    const std::string alphas = textAt(forAlpha, "sessionMode.seatTicket");

    // A relay of its own with the server's witness secret takes each ticket as its player's seat in that room only, on
    // the relay of the match's region, for the game and version of its players, in a match of two slots, one a seat,
    // at the game's rate, for as long as the longest match could take.
    const corvex::SeatTickets relayOfItsOwn(secret);
    const auto seatOf = [&](const corvex::SeatTickets& tickets, const std::string& ticket, const std::string& inRoom,
                            const std::string& relay,
                            const std::string& version) { return tickets.read(ticket, inRoom, relay, version); };
    const auto ofAlpha = seatOf(relayOfItsOwn, alphas, room, "eu", std::string(version));
    ASSERT_TRUE(ofAlpha.isSome()) << alphas;
    EXPECT_EQ(ofAlpha.get().user, alpha.id);
    EXPECT_EQ(int(ofAlpha.get().shape.playerCount), 2);
    EXPECT_EQ(int(ofAlpha.get().localPlayers), 1);
    EXPECT_EQ(int(ofAlpha.get().shape.simulationRate), lockstep::DeterministicSessionConfig{}.simulationRate);
    EXPECT_EQ(std::size_t(ofAlpha.get().shape.inputSize), detrix::DetrixGame::inputBytes());
    // The longest match with its margin, and ten minutes beside: the players' way to the room and back after a crash.
    const auto content = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    const MatchLimits& limits = content->matchRules.limits;
    EXPECT_GE(ofAlpha.get().until - ofAlpha.get().issued,
              std::int64_t(limits.longestModeSeconds + limits.marginSeconds + 10 * 60));
    const std::string bravos = textAt(forBravo, "sessionMode.seatTicket");
    EXPECT_EQ(seatOf(relayOfItsOwn, bravos, room, "eu", std::string(version)).getOrElse({}).user, bravo.id);
    EXPECT_TRUE(seatOf(relayOfItsOwn, alphas, "another room", "eu", std::string(version)).isNone());
    EXPECT_TRUE(seatOf(relayOfItsOwn, alphas, room, "us", std::string(version)).isNone());
    EXPECT_TRUE(seatOf(relayOfItsOwn, alphas, room, "eu", "another version").isNone());
    EXPECT_TRUE(
        seatOf(corvex::SeatTickets("another secret of a server"), alphas, room, "eu", std::string(version)).isNone());

    // The relay of the server's own process lets in only a client with a ticket for the room.
    RoomSeeker outsider(fixture.server->relayPort());
    EXPECT_FALSE(outsider.enters(room, ""));
    EXPECT_EQ(outsider.refusal, corvex::seatRefusal);
    RoomSeeker player(fixture.server->relayPort());
    EXPECT_TRUE(player.enters(room, alphas)) << player.refusal;
}

/// Outsiders with no ticket who say hello from 39 addresses and sit in the lobby ask for every place of the server's
/// relay and of a relay of its own, and go on asking: each pair of matched players gets into its room all the same.
TEST(FriendService, MatchedPlayersGetIntoTheirRelaysWhileOutsidersFromManyAddressesFillTheLobby) {
    const std::string secret = witnessSecret;
    ServerFixture fixture(witnessingOptions());
    corvex::test::RelayProcess ownRelay(
        0, {"--quiet", "--witness", format("127.0.0.1:{0}", fixture.server->witnessPort())},
        {format("{0}={1}", corvex::witness_channel::secretVariable, secret)});
    const corvex::Endpoint relays[] = {{"127.0.0.1", std::uint16_t(fixture.server->relayPort())}, ownRelay.endpoint()};
    const corvex::ServerSettings defaults;
    for (int round = 0; round < 2; ++round) {
        Player alpha(fixture, format("Alpha{0}", round)), bravo(fixture, format("Bravo{0}", round));
        alpha.connect();
        bravo.connect();
        alpha.send("start-single-matchmaking", matchRequest("capture-the-flag"));
        bravo.send("start-single-matchmaking", matchRequest("capture-the-flag"));
        alpha.expect("matchmaking-started");
        bravo.expect("matchmaking-started");
        const JsonNode matched[] = {at(alpha.expect("matchmaking-matched"), "response"),
                                    at(bravo.expect("matchmaking-matched"), "response")};

        corvex::test::LobbyFlood flood(relays[round], 39, 40, 2 + round);
        corvex::test::Crowd crowd{.alsoUpdate = [&] { flood.update(); }};
        crowd.runUntil([&] { return flood.greeted() >= int(defaults.maxClients); });
        for (const JsonNode& each : matched) {
            corvex::test::TestPlayer& player = crowd.connect({relays[round]}, "player", "1.0");
            ASSERT_EQ(player.lastNews(), "lobby") << round;
            crowd.enter(player, textAt(each, "sessionMode.roomId"), {.maxPlayers = 2},
                        textAt(each, "sessionMode.seatTicket"));
            EXPECT_TRUE(player.client.inRoom()) << round << ": " << player.lastNews() << " " << player.refusal;
        }
        std::cout << format("Relay {0} | outsiders greeted {1}, let go {2}, turned away {3} | players in: {4}\n",
                            round == 0 ? "of the server" : "of its own", flood.greeted(), flood.letGo(),
                            flood.turnedAway(),
                            std::ranges::count_if(crowd.players, [](auto& player) { return player.client.inRoom(); }));
    }
}

} // namespace
} // namespace server::testing
