/*
 * Plays whole matches in the simulation within the test and keeps what a client would report of
 * them. `recordMatch` builds the game from the matched data, feeds each slot moves drawn from a
 * seed, counts quests from the game's events and copies out the recorded inputs, which `report`
 * then puts into a body. `recordMatchThat` repeats this over several seeds until a recording fits.
 * `witnessOf` and `editedMatch` work on a finished recording: one passes its ticks to a match
 * recorder, the other changes the inputs and plays them again, so that results and inputs still
 * agree.
 */
#include "server/support/recorded_match.h"

#include <random>

#include "core/binary/gzip.h"
#include "core/exts/encodings.h"
#include "core/json/config.h"
#include "core/json/json.h"
#include "platform/lockstep/assets/asset_database.h"
#include "platform/lockstep/physics/settings.h"
#include "platform/lockstep/session/replay/input_provider.h"
#include "records/game_events.h"
#include "records/matched/matched.h"
#include "records/quests/daily_quest_handler.h"
#include "records/replays/replay_records.h"
#include "server/local_server.h"
#include "server/playback/match_playback.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/match/runtime_player.h"
#include "sim/state/events/event_handlers.h"
#include "sim/state/frame.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"

namespace server::testing {
namespace {

using namespace detrix;
using qel::replays::matched::Matched;

using namespace qel::replays::daily_quests;

// The parser is applied to a key of a config, so the node is wrapped under one: `{"a": 1}` is read
// as `{"it": {"a": 1}}`. Text or values that do not parse throw.
template <class Record>
Record readWith(const JsonNode& node, const ConfigParser<Record>& parser) {
    const auto config = Config::parseJson(R"({"it": )" + Json::Serialize(node) + "}").rightOrThrow();
    return config.eitherGet("it", parser).rightOrThrow();
}

Matched readMatched(const JsonNode& matched) { return readWith(matched, Matched::parser()); }

/// Counts quests into each of its progress sets as the game controller has the quest handler count them.
struct QuestCounting {
    // Set, progress and handler share one index. Each handler writes into the progress it shares,
    // which `recordMatch` reads after the match.
    QuestCounting(const std::vector<DailyQuests>& quests, QGuid player) : player(player) {
        for (const DailyQuests& set : quests) {
            progress.push_back(std::make_shared<DailyQuestsProgress>(set));
            handlers.push_back(std::make_shared<DailyQuestHandler>(player, progress.back()));
        }
    }

    // Puts all handlers behind one listener, so that a single run counts every set. It is called
    // before the session is made, so that no event is missed.
    void listen(const DetrixGame& game) {
        auto all = std::make_shared<qel::replays::ThreadSafeGameEvents>();
        all->delegateTo.assign(handlers.begin(), handlers.end());
        dispatcher.register_(game, all);
    }

    /// As the game controller tells its handler at the end: a team's win, the mode and the player's character.
    void ended(const DetrixGame& game, const EventMatchEnded& event) {
        const Frame& f = *game.Frames().Current;
        const Character* character = f.findCharacterById(player);
        // Without a character in the current frame the end counts for no quest, while what the
        // events counted before stays.
        if (!character) return;
        for (const auto& handler : handlers)
            handler->onMatchEndQuests(event.matchResults.isWinner(player), f.serverGameData().gameMode(),
                                      UpgradableGuid(CharacterDataLink(character->data.asset())));
    }

    QGuid player;
    std::vector<std::shared_ptr<DailyQuestsProgress>> progress;
    std::vector<std::shared_ptr<DailyQuestHandler>> handlers;
    qel::replays::ThreadSafeGameEventsDispatcher dispatcher;
};

/// Runs about, jumps now and then and keeps shooting at random angles, so that shots land over a whole match.
class Restless {
public:
    explicit Restless(std::uint32_t seed) : random_(seed) {}

    // The direction and the aim are drawn every 20 ticks and held between. The same seed gives the
    // same moves only if the ticks are polled in the same order, since each draw moves the
    // generator on.
    PolledInput poll(std::int32_t tick) {
        if (tick % 20 == 0) {
            movement_ = std::array{MovementType::Left, MovementType::Right, MovementType::Still}[random_() % 3];
            // Stays within 1 to 255: a draw of 254 gives 255, and one of 255 gives 1 again.
            aim_ = std::uint8_t(1 + random_() % 255);
        }
        Input input(Input::packPlayData(movement_, TargetingDirection::Default), Input::unpackAim(aim_), {}, {}, {}, {},
                    {}, {}, {});
        // Down for 5 ticks of every 45: ticks 45 to 49 press, 50 to 89 release.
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

std::function<PolledInput(std::int32_t tick)> restlessMoves(std::uint32_t seed) {
    // The player is shared because `std::function` copies what it holds: copies of the result go
    // on with one sequence of moves instead of each starting its own.
    return [moves = std::make_shared<Restless>(seed)](std::int32_t tick) { return moves->poll(tick); };
}

// The blocks are compressed as one stream, in the order of `ticks`, which `recordMatch` fills by
// rising tick. A `step` of 0 takes the whole match.
std::string RecordedMatch::inputsFrom(std::int32_t step) const {
    Bytes stream;
    for (const auto& set : ticks) {
        if (set.tick >= step) qel::replays::ReplayRecorder::appendTickBlock(stream, set);
    }
    return Base64::encode(GZip::compress(stream));
}

// Only the first quest set is reported, and zeros where there is none, as after `editedMatch`.
// `matched` has to be an object with a `map`.
JsonObject RecordedMatch::report(const JsonNode& matched) const {
    return {{"results", results},
            {"questProgress", questProgress.empty() ? JsonNode(JsonObject{{"easy", 0u}, {"medium", 0u}, {"hard", 0u}})
                                                    : questProgress.front()},
            {"map", *matched.asObject()->find("map")},
            {"inputs", inputs}};
}

RecordedMatch recordMatch(const std::vector<Joined>& players, std::uint32_t seed,
                          const std::vector<DailyQuests>& quests) {
    std::vector<ReadJoined> read;
    for (const Joined& player : players)
        read.push_back({player.userId, readMatched(player.matched), player.joinsAt, player.moves});
    return recordMatch(read, seed, {}, quests);
}

RecordedMatch recordMatch(const std::vector<ReadJoined>& players, std::uint32_t seed,
                          const std::function<void(const DetrixGame&)>& onEnd, const std::vector<DailyQuests>& quests) {
    // The game's own assets when it runs in this program, else those that a server installs.
    requireSimulationAssets(defaultContentDir().parent_path());
    // Seed, map and rules come from the first player's data, so `players` must not be empty. Of
    // the others' matched data only the nonce is used.
    const Matched& matched = players.front().matched;
    const IServerGameData::Ptr description = matched.toServerData().rightOrThrow();
    RuntimeConfig runtime;
    runtime.Seed = matched.rngSeed.seed;
    runtime.Map = matched.map;
    for (const auto& asset : AssetDatabase::current().all()) {
        if (const auto* config = assetCast<SimulationConfig>(asset.get()); config && runtime.SimulationConfig.isEmpty())
            runtime.SimulationConfig = config;
    }
    // As the game records its local matches.
    runtime.RecordingFlags = RecordingFlags::Input;

    const auto callbacks = std::make_shared<DetrixGameCallbacks>();
    std::vector<Restless> inputs;
    // With `seed` 5, slots 0 and 1 play seeds 5 and 6, while a slot whose `moves` is 9 plays seed
    // 9 whatever its place.
    for (std::size_t slot = 0; slot < players.size(); ++slot)
        inputs.emplace_back(players[slot].moves != 0 ? players[slot].moves : seed + std::uint32_t(slot));
    // The callbacks are made before the game, so `join` reaches it through this pointer, which
    // `OnGameStart` sets before the first join.
    DetrixGame* running = nullptr;
    const auto join = [&](std::size_t slot) {
        running->SendPlayerData(
            std::int32_t(slot),
            RuntimePlayer{QGuid::fromStringAllocatingThrowing(players[slot].userId), players[slot].matched.nonce});
        // As the game does once its map is loaded: the match need not wait for the players' frame rate.
        running->Session().sendCommand(std::int32_t(slot), PerformanceStabilized());
    };
    // A slot with `joinsAt` 300 joins as its tick 300 is polled, just before it gives its moves;
    // one with 0 joins at the start. Moves are polled before the join too, and a slot beyond
    // `players` throws.
    callbacks->PollInput = [&](std::int32_t tick, std::int32_t slot) {
        if (players.at(std::size_t(slot)).joinsAt > 0 && tick == players[std::size_t(slot)].joinsAt)
            join(std::size_t(slot));
        return inputs.at(std::size_t(slot)).poll(tick);
    };
    callbacks->OnGameStart = [&](DetrixGame& game) {
        running = &game;
        for (std::size_t slot = 0; slot < players.size(); ++slot) {
            if (players[slot].joinsAt == 0) join(slot);
        }
    };
    DetrixGame game(callbacks, description, some(runtime));
    // Quests are counted for the first player alone, whatever the number of sets.
    QuestCounting counting(quests, QGuid::fromStringAllocatingThrowing(players.front().userId));
    counting.listen(game);
    SessionArgs args;
    args.config.PlayerCount = description->userCount();
    args.runtimeConfig = RuntimeConfig::ToByteArray(runtime);
    args.keepsPreviousFrame = false;
    DeterministicSession session(game, std::move(args));

    RecordedMatch played;
    bool ended = false;
    // The event also comes from other games in the program, so the sender is compared. Only the
    // first end is taken, as a second one would overwrite the results and count the quests' end
    // twice.
    const EventHandler endHeard =
        OnRaisedFromGame<EventMatchEnded>([&](const EventMatchEnded& event, IDeterministicGame& from) {
            if (&from != &game || ended) return;
            ended = true;
            played.steps = event.frameNo;
            played.matchResults = event.matchResults;
            played.results = event.matchResults.toJsonObj();
            counting.ended(game, event);
        });
    session.join("client", description->userCount());
    session.update(0.0);
    // Gives up after 3600 updates, an hour of the match. An update may run past the end that it
    // meets, so `steps` is taken from the event and not from this loop.
    for (int second = 0; !ended && second < 60 * 60; ++second) session.update(1.0);
    if (!ended) throw std::runtime_error("the match did not end");
    // As the game does: the steps up to the end, and those of the next second while the end is shown.
    session.update(1.0);
    // Called while the session still stands, so the game's last state can be read.
    if (onEnd) onEnd(game);

    const auto recorded = session.recordedInputs();
    // Ticks without a recorded set are left out, so an index into `played.ticks` need not be the
    // tick: use the set's own `tick`.
    for (std::int32_t tick = 0; tick <= recorded->lastTick(); ++tick) {
        if (const auto* set = recorded->find(tick)) played.ticks.push_back(*set);
    }
    played.inputs = played.inputsFrom(0);
    // The input sets were copied out above, before the session goes. The quests' progress belongs
    // to `counting` and can still be read below.
    session.destroy();
    for (const auto& progress : counting.progress) played.questProgress.emplace_back(progress->toJsonObj());
    return played;
}

DailyQuests questsOf(const JsonNode& login) {
    const JsonNode* node = &login;
    // Stops at the first key that is missing or whose parent is no object: `{"state": {}}` throws
    // that the login has no user.
    for (const char* key : {"state", "user", "dailyQuests"}) {
        const JsonObject* object = node->asObject();
        node = object ? object->find(key) : nullptr;
        if (!node) throw std::runtime_error(std::string("the login has no ") + key);
    }
    return readWith(*node, DailyQuests::parser());
}

DailyQuests questsOfJson(std::string_view json) { return readWith(Json::Deserialize(json), DailyQuests::parser()); }

RecordedMatch recordMatchThat(const std::string& userId, const JsonNode& matched,
                              const std::function<bool(const RecordedMatch&)>& wanted,
                              const std::vector<DailyQuests>& quests) {
    // Each seed costs a whole simulated match, hence the small bound. `playStageWith` takes the
    // `std::runtime_error` at the end as the sign to launch again.
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        RecordedMatch played = recordMatch(userId, matched, seed, quests);
        if (wanted(played)) return played;
    }
    throw std::runtime_error("no recording of the match is the one wanted");
}

bool wonAndShot(const RecordedMatch& match, const std::string& userId) {
    const QGuid user = QGuid::fromStringAllocatingThrowing(userId);
    const auto mine = match.matchResults.getPlayerStats(user);
    // A shot shows as an entry in the weapons' experience. A player without stats gives false, and
    // so does a draw.
    return mine && !mine.get().weaponXPs.map.empty() && match.matchResults.isWinner(user) &&
           !match.matchResults.isDraw();
}

corvex::WitnessedMatch witnessOf(const RecordedMatch& played, const std::string& room,
                                 const std::vector<std::string>& clients, const std::vector<std::int32_t>& joinedAt) {
    corvex::MatchRecorder recorder(room, 1);
    std::size_t seated = 0;
    const auto seatDue = [&](std::int32_t tick) {
        for (std::size_t slot = 0; slot < clients.size(); ++slot) {
            // Clients without a join tick of their own sit from tick 1: with two clients and
            // `joinedAt` of {0, 300}, the first is seated at 1 and the second at 300.
            const std::int32_t at = slot < joinedAt.size() && joinedAt[slot] > 0 ? joinedAt[slot] : 1;
            if (at == tick) {
                recorder.seated(clients[slot], slot, 1, tick);
                ++seated;
            }
        }
    };
    for (const auto& set : played.ticks) {
        // The relay fixes ticks from 1 on.
        if (set.tick < 1) continue;
        // Seated before the tick is fixed, so that the recorder knows the client by the first tick
        // it takes part in.
        seatDue(set.tick);
        recorder.fixed(set);
    }
    // A seat falls due only at a tick that was recorded. One set for tick 5000 of a match of 2000
    // never does, and the record would lack that client without a word.
    if (seated != clients.size()) throw std::runtime_error("a client joined after the match");
    recorder.end();
    return recorder.record();
}

// Takes the recording by value, so the caller's own stays as it was and several edits can start
// from it.
RecordedMatch editedMatch(RecordedMatch played, const JsonNode& matched, const std::string& userId,
                          const std::function<void(lockstep::DeterministicTickInputSet&)>& edit) {
    for (auto& set : played.ticks) edit(set);
    // Encoded again after the edits, as `inputs` would otherwise still hold the old moves beside
    // the new results.
    played.inputs = played.inputsFrom(0);
    const PlayedMatch replayed =
        playMatch(describeMatch(matched), ReportedInputs{played.ticks}, QGuid::fromStringAllocatingThrowing(userId));
    if (!replayed.ended) throw std::runtime_error("the edited match does not end");
    played.matchResults = replayed.results;
    played.results = replayed.results.toJsonObj();
    played.steps = replayed.steps;
    // This replay gives no quest counts, and the old ones belong to the moves before the edit.
    played.questProgress.clear();
    return played;
}

// Copies each object along the path and leaves `node` as it is. Setting `a.b` to 5 in `{"a": {"b":
// 1, "c": 2}}` gives `{"a": {"b": 5, "c": 2}}`, and in `{}` it makes the missing `a` first. What
// already stands on the way must be an object, and a key that itself has a dot cannot be reached.
JsonNode withMember(const JsonNode& node, std::string_view path, JsonNode value) {
    const std::size_t dot = path.find('.');
    const std::string key(path.substr(0, dot));
    JsonObject copy = *node.asObject();
    const JsonNode* inner = copy.find(key);
    copy.set(key, dot == std::string_view::npos
                      ? std::move(value)
                      : withMember(inner ? *inner : JsonNode(JsonObject{}), path.substr(dot + 1), std::move(value)));
    return copy;
}

} // namespace server::testing
