/*
 * Runs a whole game session under the control of a test. The test first collects participants and
 * map changes; `create` turns them into match data, a game and a session, `join` brings the
 * players in, and `step` advances one tick at a time. Input takes the way through the `PollInput`
 * callback, which reads the participants' `controls` when the session asks. Two numberings are in
 * use: `who` counts all participants, while the session's player slots leave out the bots.
 */
#include "sim/support/scenario.h"

#include "platform/lockstep/session/replay/input_provider.h"
#include "sim/support/default_assets.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"
#include "support/allocations.h"

namespace detrix {
namespace {

// A duration of 60 is one second, or 30 steps at 2 per step. The extents are half sizes, so 200
// makes an area 400 wide.
template <class Settings>
void supportMode(Option<Settings>& mode) {
    Settings settings;
    settings.playerRespawnTime = Duration{60};
    settings._2 = settings._3 = settings._4 = MapSize{.extents = {200, 200}};
    mode = some(settings);
}

} // namespace

Input Controls::toInput() const {
    const auto held = Button::fromHeld;
    return Input(Input::packPlayData(move, target), aim, held(jump), held(melee), held(ranged), held(pickUpWeapon),
                 held(down), held(up), held(ability));
}

// Members are initialized in the order of their declaration, so `assets` has to come first and
// `config` next: its initializer loads the default assets that the later lookups need.
Scenario::Scenario()
    : config(addDefaultAssets(assets).get<GameConfig>("config")),
      map(asset<Map>("map")),
      extras(asset<MapExtraData>("extras")),
      modes(extras.kestrumConfigureable.gameModes),
      hero(asset<CharacterData>("hero")),
      physics(asset<CharacterPhysicsData>("hero_physics")),
      pistol(asset<RangedWeaponData>("pistol")),
      callbacks(std::make_shared<DetrixGameCallbacks>()) {
    [](auto&... each) { (supportMode(each), ...); }(modes.deathmatch, modes.tutorial, modes.bombingRun,
                                                    modes.captureTheFlag, modes.payload, modes.defender, modes.harvest,
                                                    modes.teamDeathMatch, modes.conquest);

    // Counts the slot down over the players only. With player, bot, player, slot 1 drops to 0 at
    // the first, passes the bot unchanged and matches the third participant. A slot without a
    // participant gets empty input.
    callbacks->PollInput = [this](int32_t, int32_t player) {
        for (const Participant& participant : participants) {
            if (!participant.isBot && player-- == 0) return PolledInput{participant.controls.toInput()};
        }
        return PolledInput();
    };
}

// Defined here because the header only declares the game and session classes, and their unique
// pointers need the complete types to delete them.
Scenario::~Scenario() = default;

void Scenario::TearDown() {
    std::vector<std::string> errors = log.errors();
    for (const std::string& expected : expectedErrors_) {
        // Searches the full log and not the shrinking copy, so one error can satisfy several
        // expected texts.
        EXPECT_THAT(log.errors(), testing::Contains(testing::HasSubstr(expected)));
        std::erase_if(errors, [&](const std::string& error) { return error.find(expected) != std::string::npos; });
    }
    // The streamed values are evaluated only when the check fails, so `front` is never called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.size() << " unexpected errors; the first: " << errors.front();
}

int32_t Scenario::addBox(FPVector2 center, FPVector2 extents, std::string_view data, Layer layer) {
    MapStaticCollider& collider = map.staticColliders.emplace_back();
    collider.position = center;
    collider.shape = {.type = DynamicShapeType::Box, .extents = extents};
    collider.staticData.layer = layer;
    if (!data.empty()) collider.staticData.asset = &asset<AssetObject>(data);
    return static_cast<int32_t>(map.staticColliders.size()) - 1;
}

// `addBox` appends its collider at the end, so `back` is the one just added.
int32_t Scenario::addTrigger(FPVector2 center, FPVector2 extents, std::string_view data, Layer layer) {
    const int32_t index = addBox(center, extents, data, layer);
    map.staticColliders.back().staticData.isTrigger = true;
    return index;
}

// Adding to the end of a deque leaves references to its elements valid, so a test can keep this
// one while it adds others.
Scenario::Participant& Scenario::addPlayer(FPVector2 feet, Team team) {
    return participants.emplace_back(Participant{.team = team, .feet = feet});
}

Scenario::Participant& Scenario::addBot(FPVector2 feet, Team team) {
    return participants.emplace_back(Participant{.isBot = true, .team = team, .feet = feet});
}

void Scenario::create(GameMode mode) {
    if (extras.spawnPoints.empty()) addDefaultSpawnPoints();
    if (extras.waypoints.nodes.empty()) extras.waypoints.nodes.emplace_back();
    assets.install();

    const IServerGameData::Ptr match = describeMatch(mode);
    SessionArgs args;
    // Bots are left out of this count; they have no player slot and send no input.
    args.config.PlayerCount = match->userCount();
    args.runtimeConfig = RuntimeConfig::ToByteArray(
        {.Seed = seed, .Map = &map, .SimulationConfig = &asset<SimulationConfig>("simulation"), .Switches = switches});
    // Going back further would undo what the test has changed between steps.
    args.rewindSteps = rewind ? 1 : 0;
    game_ = std::make_unique<DetrixGame>(callbacks, match);
    session_ = std::make_unique<DeterministicSession>(*game_, std::move(args));
    session_->join("test", match->userCount());
    // An update by no time runs no step but provides the verified frame that `place` and
    // `character` use below.
    session_->update(0);

    for (int who = 0; who < std::ssize(participants); ++who) {
        place(who, participants[who].feet);
        character(who).isFacingRight = participants[who].facingRight;
    }
}

void Scenario::start(GameMode mode) {
    create(mode);
    join();
}

void Scenario::join() {
    for (int who = 0; who < std::ssize(participants); ++who) {
        if (participants[who].isBot) continue;
        game_->SendPlayerData(playerSlot(who), joinData(who));
        send(who, PerformanceStabilized());
    }
    // A started match is not enough, since characters may still be dead at that moment; tests rely
    // on finding all of them alive.
    const auto allAlive = [&] {
        return f().gameStarted() && !f().GetAllCharacters().find([](const Character& each) { return each.isDead(); });
    };
    if (!stepUntil(allAlive)) fail("The match did not start.");
}

void Scenario::step(int steps) {
    for (int done = 0; done < steps; ++done) {
        f().PostSimulateCleanup();
        // Takes the events out before the update replaces the frame that holds them. Those of the
        // newest step stay in the frame until the next collection.
        collectEvents();
        const int32_t before = f().Number();
        // Passes the time of one tick, 1/30 second at 30 steps a second. The check below catches a
        // session that ran none or several.
        session_->update(1.0 / f().SimulationRate());
        if (f().Number() != before + 1) fail("The session did not run exactly one step after tick {0}.", before);
    }
}

bool Scenario::stepUntil(const std::function<bool()>& done, int maxSteps) {
    for (int steps = 0; steps < maxSteps; ++steps) {
        if (done()) return true;
        step();
    }
    // Asks once more, so that a condition met by the very last step still counts.
    return done();
}

void Scenario::tap(int who, bool Controls::*button) {
    controls(who).*button = true;
    step();
    controls(who).*button = false;
}

void Scenario::send(int who, const Command& command) { session_->sendCommand(playerSlot(who), command); }

Frame& Scenario::f() {
    if (!session_) fail("The match has not been created.");
    return static_cast<Frame&>(*session_->verifiedFrame());
}

Character& Scenario::character(int who) {
    Character* found = f().findCharacterById(id(who));
    if (!found) fail("There is no character {0}.", who);
    return *found;
}

void Scenario::place(int who, FPVector2 feet) {
    Character& placed = character(who);
    // The position is the character's centre, so half its height is added to the feet.
    placed.transform2D.position = feet + FPVector2{0, placed.heightExtent()};
    placed.preSimulationPosition = placed.transform2D.position;
    placed.dynamicBody.velocity = {};
}

// The result depends on `who` alone: `describeMatch` stores the hash of this nonce, and `join`
// later sends the same nonce.
RuntimePlayer Scenario::joinData(int who) { return {id(who), Nonce{{0xAB, 0xCD, static_cast<uint8_t>(who)}}}; }

// Counts the players before `who`. With player, bot, player the third gets slot 1. A bot would get
// the slot of the next player, so pass only players.
int32_t Scenario::playerSlot(int who) const {
    const auto isPlayer = [](const Participant& participant) { return !participant.isBot; };
    return static_cast<int32_t>(std::count_if(participants.begin(), participants.begin() + who, isPlayer));
}

void Scenario::clearEvents() {
    // Without this, events still waiting in the frame would turn up in the next call of `events`.
    collectEvents();
    events_.clear();
}

// Works on a frame of its own, so the session stays as it was. Each run restores the state before
// the last step and repeats its inputs; the counter starts after that, so copying and input
// decoding are not counted. At least one step must have run.
int64_t Scenario::allocationsOfLastStep() {
    const std::unique_ptr<FrameBase> frame = game_->createFrame();
    const auto simulateAgain = [&] {
        frame->overwriteWith(*session_->previousPredictedFrame());
        frame->beginTick(f().tickInputs(), true, session_->commandSerializer());
        const support::AllocationCounter allocations;
        game_->simulate(*frame);
        return allocations.count();
    };
    // A new frame grows its scratch lists in its first step.
    simulateAgain();
    return simulateAgain();
}

uint64_t Scenario::checksumOfLateJoinerAfter(int steps) {
    // The snapshot and its tick number must be taken before the steps below, as the recorded
    // inputs continue from there.
    SessionArgs args{.mode = DeterministicGameMode::Replay,
                     .config = session_->config(),
                     .runtimeConfig = session_->runtimeConfig(),
                     .initialFrame = f().Number(),
                     .frameData = f().Serialize()};
    session_->startRecordingInputs();
    step(steps);
    args.replayProvider = game_->RecordedInputs();

    DetrixGame lateGame(nullptr, game_->serverGameData());
    DeterministicSession late(lateGame, args);
    late.join("late", 0);
    late.update(0);
    // The argument is in seconds, which is ample: 10 steps at 30 a second need a third of a second
    // and get 10. The late game is expected to end on the same tick as this one.
    late.update(steps);
    // A refused snapshot stops the late session before it has a frame.
    if (!lateGame.Frames().Verified) {
        ADD_FAILURE() << "the late joiner refused the snapshot";
        return 0;
    }
    EXPECT_EQ(lateGame.Frames().Verified->Number(), f().Number());
    return lateGame.Frames().Verified->CalculateChecksum();
}

IServerGameData::Ptr Scenario::describeMatch(GameMode mode) const {
    const Option<TeamGameMode> teamMode = GameModeExts::toTeamGameMode(mode);
    ServerTeamComposition sides[2];
    for (int who = 0; who < std::ssize(participants); ++who) {
        const Participant& participant = participants[who];
        ServerPlayerData user;
        ServerBotData bot;
        // Both kinds share this base, so the common fields are written once. The cast gives the
        // two branches a common type.
        ServerCharacterData& entry = participant.isBot ? static_cast<ServerCharacterData&>(bot) : user;
        entry.name = format("fighter {0}", who);
        entry.skinnedCharacter.character = participant.character.isEmpty() ? &hero : &*participant.character;
        entry.startingWeapon = participant.weapon.isEmpty() ? &pistol : &*participant.weapon;
        entry.characterTechnology = participant.technologies;
        for (const auto& [weapon, values] : participant.weaponTechnologies)
            entry.weaponTechnologies.add(&*weapon, values);
        entry.botDifficulty = participant.difficulty;
        user.nonceHash = joinData(who).nonce.hash();

        // Without teams everyone goes to the first side, even a participant marked as team B.
        ServerTeamComposition& side = sides[teamMode && participant.team == Team::B ? 1 : 0];
        side = participant.isBot ? side.withBot(id(who), bot) : side.withUser(id(who), user);
    }
    if (teamMode) return std::make_shared<ServerGameData::TeamBased>(teamMode.get(), sides[0], sides[1]);
    return std::make_shared<ServerGameData::NonTeamBased>(GameModeExts::toNonTeamGameMode(mode).get(), sides[0]);
}

void Scenario::addDefaultSpawnPoints() {
    for (const Participant& participant : participants) {
        extras.spawnPoints.push_back({.position = participant.feet,
                                      .playerLayer = Layers::PLAYER_FRONT,
                                      .team = some(participant.team),
                                      .isFacingRight = participant.facingRight,
                                      .initiallyEnabled = true});
    }
}

void Scenario::collectEvents() {
    events_.addAll(f().Events());
    // Both `step` and `events` collect, so an event left here would be added twice.
    f().Events().clear();
}

} // namespace detrix
