/*
 * Plays a matched online match through a relay in real time, one relay client, game and session
 * for each player, so that tests get the report that a device would send. The constructor connects
 * and enters the room, `play` builds the game and joins the session, and `updateUntil` then drives
 * the players in turn on the calling thread until `ended` holds. `recording` must be read before
 * `leave`, which drops the session. The callbacks and the end handler write into the shared
 * `State`, whose place on the heap keeps the references that they capture valid.
 */
#include "server/support/relayed_match.h"

#include <thread>

#include "core/json/config.h"
#include "core/json/json.h"
#include "platform/lockstep/assets/asset_database.h"
#include "platform/lockstep/physics/settings.h"
#include "platform/lockstep/session/online/real_time.h"
#include "platform/lockstep/session/replay/input_provider.h"
#include "platform/relay/client/relay_client.h"
#include "platform/relay/client/relay_listener.h"
#include "platform/relay/client/room_communicator.h"
#include "records/matched/matched.h"
#include "server/local_server.h"
#include "server/playback/match_playback.h"
#include "server/support/server_fixture.h"
#include "sim/data/match/runtime_player.h"
#include "sim/state/events/event_handlers.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"
#include "support/eventually.h"

namespace server::testing {

using namespace detrix;
using qel::replays::matched::Matched;

// The order of the members matters, since they are destroyed in reverse: the end handler goes
// first, then the session, then the game that the session refers to, and the relay client last,
// because the session's communicator holds a reference to it.
struct RelayedPlayer::State {
    Joined player;
    Matched matched;
    std::function<PolledInput(std::int32_t tick)> moves;
    corvex::RelayClient client;
    std::shared_ptr<DetrixGameCallbacks> callbacks = std::make_shared<DetrixGameCallbacks>();
    std::unique_ptr<DetrixGame> game;
    std::unique_ptr<DeterministicSession> session;
    std::unique_ptr<EventHandler> endHeard;
    RecordedMatch played;
    Option<std::int32_t> endTick;

    // The message is written out as text and parsed again through the config reader, under a
    // made-up member "it" because `eitherGet` reads by name. A message that the reader refuses
    // throws here, before any connection is made.
    State(const Joined& joined, const corvex::Endpoint& relay, std::uint32_t seed)
        : player(joined),
          matched(Config::parseJson(R"({"it": )" + Json::Serialize(joined.matched) + "}")
                      .rightOrThrow()
                      .eitherGet("it", Matched::parser())
                      .rightOrThrow()),
          moves(restlessMoves(seed)),
          client({.nameServer = relay, .appId = "stravelle"}) {}
};

RelayedPlayer::RelayedPlayer(const Joined& player, const corvex::Endpoint& relay, std::uint32_t moves,
                             std::uint8_t maxPlayers)
    : state_(std::make_unique<State>(player, relay, moves)) {
    state_->client.connectToRegion(corvex::CloudRegionCode::eu, "1.0", player.userId);
    // No session exists yet, so `update` does nothing here but service the relay client.
    updateUntil({this}, [&] { return state_->client.isConnected(); });
    // The ticket of its seat, which a relay that checks seats asks for.
    const JsonObject& mode = *at(player.matched, "sessionMode").asObject();
    // A mode without a ticket, or with one that is not a text, joins with an empty string.
    const JsonNode* ticket = mode.find("seatTicket");
    if (!state_->client.joinOrCreateRoom(textAt(player.matched, "sessionMode.roomId"), {.maxPlayers = maxPlayers},
                                         ticket && ticket->asText() ? *ticket->asText() : std::string()))
        throw std::runtime_error("the relay client is not in the lobby");
    // A refusal leaves the client in the lobby, and says why.
    struct Refusal : corvex::RelayListener {
        std::string reason;
        void onCreateRoomFailed(std::string_view why) override { reason = why; }
        void onJoinRoomFailed(std::string_view why) override { reason = why; }
    } refusal;
    // The listener lives on this stack frame, so it has to be removed on each way out, also when
    // the wait throws.
    state_->client.addListener(refusal);
    try {
        // Two things end the wait: being in the room, or having left the joining state without it.
        // The second is a refusal, whose reason the listener has kept for the exception below.
        updateUntil({this}, [&] { return inRoom() || state_->client.state() != corvex::ClientState::JoiningRoom; });
    } catch (...) {
        state_->client.removeListener(refusal);
        throw;
    }
    state_->client.removeListener(refusal);
    if (!inRoom()) throw std::runtime_error("the relay refused the room: " + refusal.reason);
}

RelayedPlayer::~RelayedPlayer() {
    if (state_->session) state_->session->destroy();
}

void RelayedPlayer::update() {
    state_->client.service();
    if (state_->session) state_->session->update();
}

bool RelayedPlayer::inRoom() const { return state_->client.inRoom(); }

// Call it once the room is entered. The callbacks are filled in before the game that takes them is
// built, and the end handler is in place before the session joins, so that no end can go unheard.
void RelayedPlayer::play() {
    State& state = *state_;
    requireSimulationAssets(defaultContentDir().parent_path());
    const IServerGameData::Ptr description = state.matched.toServerData().rightOrThrow();
    RuntimeConfig runtime;
    runtime.Seed = state.matched.rngSeed.seed;
    runtime.Map = state.matched.map;
    // The first simulation config among the assets is taken; the check for an empty reference
    // keeps later ones from replacing it.
    for (const auto& asset : AssetDatabase::current().all()) {
        if (const auto* config = assetCast<SimulationConfig>(asset.get()); config && runtime.SimulationConfig.isEmpty())
            runtime.SimulationConfig = config;
    }
    runtime.RecordingFlags = RecordingFlags::Input;
    state.callbacks->PollInput = [&state](std::int32_t tick, std::int32_t) { return state.moves(tick); };
    state.callbacks->OnGameStart = [&state](DetrixGame& game) {
        for (const int slot : game.Session().localPlayers()) {
            game.SendPlayerData(
                slot, RuntimePlayer{QGuid::fromStringAllocatingThrowing(state.player.userId), state.matched.nonce});
            // As the game does once its map is loaded: the match need not wait for the players' frame rate.
            game.Session().sendCommand(slot, PerformanceStabilized());
        }
    };
    state.game = std::make_unique<DetrixGame>(state.callbacks, description, some(runtime));
    state.endHeard = std::make_unique<EventHandler>(
        OnRaisedFromGame<EventMatchEnded>([&state](const EventMatchEnded& event, IDeterministicGame& from) {
            if (&from != state.game.get() || state.endTick) return;
            state.endTick = some(event.frameNo);
            state.played.steps = event.frameNo;
            state.played.matchResults = event.matchResults;
            state.played.results = event.matchResults.toJsonObj();
        }));
    SessionArgs args;
    args.mode = DeterministicGameMode::Multiplayer;
    args.config.PlayerCount = description->userCount();
    args.runtimeConfig = RuntimeConfig::ToByteArray(runtime);
    args.communicator = std::make_shared<corvex::RoomCommunicator>(state.client);
    state.session = std::make_unique<DeterministicSession>(*state.game, std::move(args));
    state.session->join(state.player.userId, 1);
}

// It counts verified frames, not predicted ones. With an end at tick 5400 and a rate of 30 it
// turns true at verified frame 5430. Before `play` and after `leave` there is no session, and it
// is false.
bool RelayedPlayer::ended() const {
    const State& state = *state_;
    if (!state.endTick || !state.session || !state.session->verifiedFrame()) return false;
    return state.session->verifiedFrame()->Number() >= state.endTick.get() + state.session->config().simulationRate;
}

// Needs the session, so call it after `play` and before `leave`. It fills a copy of what the end
// handler stored, so a second call does not add the ticks twice.
RecordedMatch RelayedPlayer::recording() const {
    RecordedMatch played = state_->played;
    const auto recorded = state_->session->recordedInputs();
    for (std::int32_t tick = 0; tick <= recorded->lastTick(); ++tick) {
        // A tick without a recorded set is skipped, so a place in `ticks` equals its tick number
        // only when none is missing.
        if (const auto* set = recorded->find(tick)) played.ticks.push_back(*set);
    }
    // Encoded last, since it is made from the ticks gathered just above.
    played.inputs = played.inputsFrom(0);
    return played;
}

// The session goes first because it talks through the relay client. With it gone, the updates of
// the last wait merely service the client, until its goodbye has been sent.
void RelayedPlayer::leave() {
    if (state_->session) state_->session->destroy();
    state_->session.reset();
    state_->client.leaveRoom();
    state_->client.disconnect();
    updateUntil({this}, [&] { return !state_->client.sayingGoodbye(); });
}

// `done` is asked before the first update, so a condition that already holds costs no step. All
// the players advance on this thread, one after another with a pause of a millisecond between
// rounds, and after 120 seconds the wait throws.
void updateUntil(const std::vector<RelayedPlayer*>& players, const std::function<bool()>& done) {
    const double deadline = lockstep::realSeconds() + 120;
    while (!done()) {
        if (lockstep::realSeconds() > deadline) throw std::runtime_error("waited in vain");
        for (RelayedPlayer* player : players) player->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Reply reportOnceWitnessed(GameClient& game, const JsonNode& matched, const RecordedMatch& played) {
    Reply reply;
    support::eventually(
        [&] {
            // Any status but 503 ends the waiting, an error or a failed transport (status 0)
            // included, so the caller still has to check the reply.
            reply = game.action("match-finished", played.report(matched));
            return reply.status != 503;
        },
        std::chrono::minutes(1), std::chrono::milliseconds(200));
    return reply;
}

} // namespace server::testing
