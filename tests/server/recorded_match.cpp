/*
 * Plays a started match to its end in the real simulation, with made-up players, and keeps its
 * results and inputs. The matched message is parsed into a match description and a runtime config;
 * a session then steps the game, asking one input source per slot for moves, until the end event
 * fills in the results. Last, the recorded ticks are packed into the text that a report carries.
 * The session has to live until those ticks are read.
 */
#include "recorded_match.h"

#include <random>

#include "core/binary/gzip.h"
#include "core/exts/encodings.h"
#include "core/json/config.h"
#include "core/json/json.h"
#include "platform/lockstep/assets/asset_database.h"
#include "platform/lockstep/physics/settings.h"
#include "platform/lockstep/session/replay/input_provider.h"
#include "records/matched/matched.h"
#include "records/replays/replay_records.h"
#include "server/local_server.h"
#include "server/playback/match_playback.h"
#include "sim/data/match/runtime_player.h"
#include "sim/state/events/event_handlers.h"
#include "sim/state/frame.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"

namespace server::testing {
namespace {

using namespace detrix;
using qel::replays::matched::Matched;

// The message is wrapped under the key "it" because the config hands out values by key. Either
// step throws if the message cannot be read.
Matched readMatched(const JsonNode& matched) {
    const auto config = Config::parseJson(R"({"it": )" + Json::Serialize(matched) + "}").rightOrThrow();
    return config.eitherGet("it", Matched::parser()).rightOrThrow();
}

/// Runs about, jumps now and then and keeps shooting at random angles, so that shots land over a whole match.
class Restless {
public:
    explicit Restless(std::uint32_t seed) : random_(seed) {}

    // Direction and aim are drawn at ticks 0, 20, 40 and so on, and held in between. Each such
    // call advances the generator, so asking twice for one of those ticks would change the moves
    // that follow.
    PolledInput poll(std::int32_t tick) {
        if (tick % 20 == 0) {
            movement_ = std::array{MovementType::Left, MovementType::Right, MovementType::Still}[random_() % 3];
            aim_ = std::uint8_t(1 + random_() % 255);
        }
        Input input(Input::packPlayData(movement_, TargetingDirection::Default), Input::unpackAim(aim_), {}, {}, {}, {},
                    {}, {}, {});
        // Held for the first five ticks of every 45: 0 to 4, then 45 to 49.
        jump_.update(tick, tick % 45 < 5);
        // Released now and then, for the weapons that fire once a press.
        ranged_.update(tick, tick % 10 != 0);
        input.jump = jump_;
        input.ranged = ranged_;
        return {input, InputFlags::None};
    }

private:
    std::mt19937 random_;
    MovementType movement_ = MovementType::Still;
    std::uint8_t aim_ = Input::defaultAim;
    Button jump_, ranged_;
};

} // namespace

JsonObject RecordedMatch::report(const JsonNode& matched) const {
    return {{"results", results},
            {"questProgress", JsonObject{{"easy", 0u}, {"medium", 0u}, {"hard", 0u}}},
            {"map", *matched.asObject()->find("map")},
            {"inputs", inputs}};
}

RecordedMatch recordMatch(const std::vector<Joined>& players, std::uint32_t seed) {
    std::vector<std::pair<std::string, Matched>> read;
    for (const Joined& player : players) read.emplace_back(player.userId, readMatched(player.matched));
    return recordMatch(read, seed);
}

// A player's place in `players` is their slot. The list must not be empty, as the first player's
// message describes the match for all; from the others only the user id and nonce are used.
RecordedMatch recordMatch(const std::vector<std::pair<std::string, Matched>>& players, std::uint32_t seed,
                          const std::function<void(const DetrixGame&)>& onEnd) {
    // The game's own assets when it runs in this program, else those that a server installs.
    requireSimulationAssets(defaultContentDir().parent_path());
    const Matched& matched = players.front().second;
    const IServerGameData::Ptr description = matched.toServerData().rightOrThrow();
    RuntimeConfig runtime;
    runtime.Seed = matched.rngSeed.seed;
    runtime.Map = matched.map;
    for (const auto& asset : AssetDatabase::current().all()) {
        // The first simulation config found is kept; the emptiness check stops later ones from
        // replacing it.
        if (const auto* config = assetCast<SimulationConfig>(asset.get()); config && runtime.SimulationConfig.isEmpty())
            runtime.SimulationConfig = config;
    }
    // As the game records its local matches.
    runtime.RecordingFlags = RecordingFlags::Input;

    const auto callbacks = std::make_shared<DetrixGameCallbacks>();
    std::vector<Restless> inputs;
    // Neighbouring slots get different seeds, so players do not move in step: seed 1 with two
    // players gives 1 and 2.
    for (std::size_t slot = 0; slot < players.size(); ++slot) inputs.emplace_back(seed + std::uint32_t(slot));
    callbacks->PollInput = [&](std::int32_t tick, std::int32_t slot) { return inputs.at(slot).poll(tick); };
    callbacks->OnGameStart = [&](DetrixGame& game) {
        for (std::size_t slot = 0; slot < players.size(); ++slot) {
            game.SendPlayerData(
                std::int32_t(slot),
                RuntimePlayer{QGuid::fromStringAllocatingThrowing(players[slot].first), players[slot].second.nonce});
            // As the game does once its map is loaded: the match need not wait for the players' frame rate.
            game.Session().sendCommand(std::int32_t(slot), PerformanceStabilized());
        }
    };
    DetrixGame game(callbacks, description, some(runtime));
    SessionArgs args;
    args.config.PlayerCount = description->userCount();
    args.runtimeConfig = RuntimeConfig::ToByteArray(runtime);
    args.keepsPreviousFrame = false;
    DeterministicSession session(game, std::move(args));

    RecordedMatch played;
    bool ended = false;
    const EventHandler endHeard =
        OnRaisedFromGame<EventMatchEnded>([&](const EventMatchEnded& event, IDeterministicGame& from) {
            // The handler can also hear other games, so the sender is compared with this one.
            // After the first end nothing is overwritten.
            if (&from != &game || ended) return;
            ended = true;
            played.steps = event.frameNo;
            played.matchResults = event.matchResults;
            played.results = event.matchResults.toJsonObj();
        });
    session.join("client", description->userCount());
    session.update(0.0);
    // Time is handed to the session a second at a time, so the match runs as fast as its steps
    // compute. The cap of 3600 turns keeps a match that never ends from hanging the test.
    for (int second = 0; !ended && second < 60 * 60; ++second) session.update(1.0);
    if (!ended) throw std::runtime_error("the match did not end");
    // As the game does: the steps up to the end, and those of the next second while the end is shown.
    session.update(1.0);
    // Called before the session is destroyed, while the game can still be looked at.
    if (onEnd) onEnd(game);

    Bytes stream;
    const auto recorded = session.recordedInputs();
    // Blocks are appended in rising tick order, the last tick included; a tick with no recorded
    // set adds nothing.
    for (std::int32_t tick = 0; tick <= recorded->lastTick(); ++tick) {
        if (const auto* set = recorded->find(tick)) qel::replays::ReplayRecorder::appendTickBlock(stream, *set);
    }
    played.inputs = Base64::encode(GZip::compress(stream));
    session.destroy();
    return played;
}

// Works down the path one key at a time, copying each object on the way, so `node` itself stays as
// it was. For "a.b" the inner call sets b in a copy of a's object, and that copy then replaces a.
// A missing a starts as an empty object.
JsonNode withMember(const JsonNode& node, std::string_view path, JsonNode value) {
    const std::size_t dot = path.find('.');
    const std::string key(path.substr(0, dot));
    JsonObject copy = *node.asObject();
    const JsonNode* inner = copy.find(key);
    // `inner` points into `copy`, so it must be read before `set` changes that object; building
    // the argument first does this.
    copy.set(key, dot == std::string_view::npos
                      ? std::move(value)
                      : withMember(inner ? *inner : JsonNode(JsonObject{}), path.substr(dot + 1), std::move(value)));
    return copy;
}

} // namespace server::testing
