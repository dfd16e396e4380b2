/*
 * Builds a small world of assets and lets a test drive a single frame by hand. The constructor
 * fills in the assets and the shared `context`; `start` derives the match data, the technologies
 * cache and the frame from them. `spawn`, `buildTurret` and `beginTick` dereference `frame`, so
 * `start` has to run first.
 */
#include "sim/state/state_test.h"

#include "platform/lockstep/session/command.h"
#include "sim/data/assets/ability_data.h"
#include "sim/data/bots/bot_data.h"
#include "sim/data/match/runtime_player.h"
#include "sim/data/match/server_game_data.h"
#include "sim/data/match/technologies_cache.h"

namespace detrix {
namespace {

// The only command type that the serializer in `beginTick` knows.
struct Ping : CommandOf<Ping> {};

template <class... Settings>
void supportAll(Option<Settings>&... modes) {
    ((modes = some(Settings())), ...);
}

} // namespace

// `config`, `hero` and the other asset references are bound by their default initializers before
// this body runs. They call `assets.create`, so `assets` must stay declared ahead of them.
StateTest::StateTest() {
    assets.create<BotData>("bot");
    assets.create<BotDifficultyData>("bots").botDatas = {"bot"};
    assets.create<CharacterAbilityDoNothing>("idle");
    assets.create<CharacterAbilityDash>("dash");
    assets.create<CharacterAbilityTeleport>("teleport").reduceCooldownOnKill = Percentage(0.25_fp);
    config.defaultBotData = "bots";
    hero.ability = "idle";
    hero.wallCheckRayStartYs = {0};
    turretBody.maybeTurret = some(TurretData());
    map.userAsset = "extras";
    extras.kestrumConfigureable.gameConfig = "config";
    GameModes& modes = extras.kestrumConfigureable.gameModes;
    supportAll(modes.deathmatch, modes.tutorial, modes.bombingRun, modes.captureTheFlag, modes.payload, modes.defender,
               modes.harvest, modes.teamDeathMatch, modes.conquest);
    assets.install();

    context->sessionConfig.PlayerCount = 3;
    context->runtimeConfig.Seed = 7;
    context->runtimeConfig.Map = "map";
}

Frame& StateTest::start(GameMode mode, Option<uint16_t> pointsLimit, Option<Duration> timeLimit) {
    ServerPlayerData user;
    user.startingWeapon = &pistol;
    ServerBotData bot;
    bot.startingWeapon = &pistol;
    const auto teamA = ServerTeamComposition().withUser(id(1), user).withUser(id(2), user);
    const auto withTeamB = [&](const ServerTeamComposition& side) {
        return side.withUser(id(3), user).withBot(id(4), bot);
    };

    // TeamDeathmatch puts users 1 and 2 against user 3 and bot 4. A mode without a team
    // counterpart gives None here, and `withTeamB(teamA)` then extends the first side to one list
    // of all four.
    if (const Option<TeamGameMode> teamMode = GameModeExts::toTeamGameMode(mode)) {
        context->serverGameData =
            std::make_shared<ServerGameData::TeamBased>(teamMode.get(), teamA, withTeamB({}), pointsLimit, timeLimit);
    } else {
        context->serverGameData = std::make_shared<ServerGameData::NonTeamBased>(
            GameModeExts::toNonTeamGameMode(mode).get(), withTeamB(teamA), pointsLimit, timeLimit);
    }
    // The cache reads the match data set above, and the frame is built over the context, so the
    // order matters. A second `start` destroys the earlier frame, and references into it dangle.
    context->technologiesCache = std::make_shared<TechnologiesCache>(*context->serverGameData, extras);
    frame = std::make_unique<Frame>(context);
    frame->InitSystems();
    return *frame;
}

// Number 4 becomes a bot to agree with the match data from `start`; any other number becomes a
// user.
Character& StateTest::spawn(int participant, NullableTeam team, FPVector2 position) {
    Character& character = *frame->CreateCharacter();
    character.type = participant == 4 ? CharacterType::bot(id(participant)) : CharacterType::user(id(participant));
    character.data = &hero;
    character.team = team;
    character.spawnState = SpawnState::Alive;
    character.transform2D.position = position;
    character.inventory.ranged.weapon = &pistol;
    return character;
}

// Creates two entities: the body holds position, health and owner, and the turret finds the body
// and the owner through entity references.
Turret& StateTest::buildTurret(const Character& owner, FPVector2 position) {
    AnchorableBody& body = *frame->CreateAnchorableBody();
    body.idx = AnchorableBody::DYNAMICALLY_INITIALIZED;
    body.maybeGameBody = &turretBody;
    body.maybeOwner = owner.entityRef();
    body.health.hp = 10;
    body.transform2D.position = position;
    Turret& turret = *frame->CreateTurret();
    turret.type = TurretType::Dynamic;
    turret.typeData = TurretTypeDynamicData{body.entityRef(), owner.entityRef()};
    return turret;
}

void StateTest::beginTick(int32_t tick, bool verified, const std::map<int, Bytes>& messages, InputFlags flags) {
    auto inputs = DeterministicTickInputSet::blank(tick, frame->PlayerCount(), 3);
    // Flags reach only the players listed in `messages`; with an empty map the `flags` argument
    // has no effect.
    for (const auto& [player, message] : messages) {
        inputs.inputs[player].message = std::make_shared<Bytes>(message);
        inputs.inputs[player].flags = flags;
    }
    std::vector<std::unique_ptr<Command>> prototypes;
    prototypes.push_back(std::make_unique<Ping>());
    CommandSerializer commands;
    commands.registerPrototypes(std::move(prototypes));
    frame->Reset();
    frame->beginTick(inputs, verified, commands);
}

Bytes StateTest::joinData(int participant, int32_t actor) {
    return withActorNumber(RuntimePlayer::ToByteArray({id(participant), Nonce{{1, 2, 3}}}), actor);
}

} // namespace detrix
