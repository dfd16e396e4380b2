/*
 * Runs headless bot matches and checks that the loaded map scene shows and sounds what the
 * simulation holds. The fixture's start() loads a scene, builds the match and ties a WorldViews to
 * both; play() then steps the simulation, lets the views read the new frame and advances the
 * engine, in that order. Tests either wait for bots to bring a state about, or write it straight
 * into the current frame and call a single view update, so that no simulation step can change it
 * in between. Blasts and floating numbers reach the tests through callbacks that fill vectors of
 * the fixture.
 */
#include "game/match/world/world_views.h"

#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/entry/game_init.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/world/team_components.h"
#include "game/sounds/continuous_sound_player.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/scene/scene.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/headless/bot_match.h"
#include "sim/maps/baked_map.h"
#include "sim/maps/game_content.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

/// Runs what it is given.
class CallingEvent final : public CodeEvent {
public:
    // The callables given in the tests capture counters on the test's stack by reference, so the
    // event must not run once the test body has returned.
    explicit CallingEvent(std::function<void()> call) : call(std::move(call)) {}
    std::function<void()> call;
    void onEvent() override { call(); }
};

/// A bot match on foundry with the map's scene loaded and the world's views following it.
class WorldViewsTest : public DatabaseTest {
protected:
    /// Bots cannot play a tutorial, so its views can follow another mode's match on another map.
    void start(GameMode mode, const std::string& scene = "foundry", Option<GameMode> played = None) {
        defineMapScenes();
        SceneManager::loadSceneNow(KestrumDB::content().findMap(scene)->map->scene);
        step();
        // The map data can only be found once the scene is loaded, and it must be found before the
        // views are made, as they take it in their Init.
        map = findObjectOfType<GameMapData>();
        // With `played` given, the match and the views part ways: start(Tutorial, "tutorial",
        // some(Deathmatch)) simulates a Deathmatch on foundry, while the views are made for
        // Tutorial on the tutorial scene. Without it both use the same map and mode.
        match = std::make_unique<BotMatch>(KestrumDB::content(),
                                           BotMatchSettings{played ? "foundry" : scene, played.getOrElse(mode), 7});
        views = std::make_unique<WorldViews>(WorldViews::Init{
            .map = map,
            .mode = mode,
            .playersInTeam = PlayersInTeam::_4,
            .pooledParticles = &particles,
            .charactersData = &config->charactersData,
            .mobs = {.areaEffect = [this](const AOEData&, Vector2 at, int,
                                          FP radius) { blasts.emplace_back(at, radius); }},
            .spawnIndicator = [this](std::int32_t count, Vector2, IndicatorType) { numbers.push_back(count); },
            .tracker = &tracker});
        // Wired before the first step, so that events raised in that step already have their
        // listeners. The local team is fixed to A here, which is why the tests read "your" as team
        // A and "enemy" as team B.
        views->wireEvents(const_cast<DetrixGame&>(match->game()), {.localTeam = [] { return some(Team::A); }});
        match->step();
        // Comes after the first step because it reads the frame that the step has produced.
        views->initMap(match->frame());
    }

    // Each round is a thirtieth of a second of engine time, so play(30) covers one second. The
    // views are updated after the match step and before the engine step, so what the engine plays
    // or moves belongs to the newest frame. Team components and turrets are not updated here;
    // tests that need them make those calls themselves.
    void play(int steps) {
        for (int i = 0; i < steps; ++i) {
            match->step();
            views->updateEntities(match->game());
            views->updateStatics(match->frame());
            views->updateModeObjects(match->game(), some(Team::A));
            step(1, 1 / 30.f);
        }
    }

    /// How many sources play one of `clips`.
    static std::int64_t playing(const std::vector<Handle<AudioClip>>& clips) {
        const auto sources = findObjectsOfType<AudioSource>();
        // Counts sources, not clips: a clip started twice at once counts as two, which is how a
        // sound that repeats by mistake is noticed.
        return std::ranges::count_if(sources, [&](const auto& source) {
            return source->isPlaying() && std::ranges::find(clips, source->clip) != clips.end();
        });
    }

    /// The view of the first body of the current frame that `wanted` accepts, with its body's reference.
    std::pair<Handle<components::AnchorableBody>, EntityRefAnchorableBody> bodyView(
        const std::function<bool(const components::AnchorableBody&)>& wanted) const {
        for (const auto& body : match->frame().GetAllAnchorableBodies()) {
            const auto view = Handle<components::AnchorableBody>::unchecked(views->entities().viewOf(body.entityRef()));
            // The order of the checks matters: the handle was cast without a check, so it is
            // tested for being there, then for its real type, and only then handed to `wanted`.
            if (view && isInstance<components::AnchorableBody>(*view) && wanted(*view)) return {view, body.entityRef()};
        }
        // No match gives an empty handle, so callers assert on the handle before they use either
        // half of the pair.
        return {};
    }

    // The match hands out its frames as const; this lifts that so a test can set a state by hand.
    // A later match step may overwrite what was written.
    Frame& current() { return const_cast<Frame&>(*match->game().Frames().Current); }

    Handle<GameConfigAsset> config = GameConfigAsset::instance();
    PooledParticlesController particles{BakedParticlesSO::Init(*create<BakedParticlesSO>())};
    Handle<GameMapData> map;
    std::unique_ptr<BotMatch> match;
    // Members are destroyed in reverse order of declaration, so the views go before the match
    // whose events they are wired to and before the particles they were given a pointer to.
    std::unique_ptr<WorldViews> views;
    /// Where the area effects of destroyed bodies went off, and how far they reach.
    std::vector<std::pair<Vector2, FP>> blasts;
    /// The floating numbers of the outposts.
    std::vector<std::int32_t> numbers;
};

TEST_F(WorldViewsTest, ConquestOutpostsShowWhoTakesThemAndTheirPoints) {
    start(GameMode::Conquest);
    ASSERT_EQ(views->outposts().size(), 3u);
    bool owned = false;
    // At most 60 rounds of 30 steps, or 60 seconds of play, ending early once an outpost has been
    // owned and a number has been shown.
    for (int i = 0; i < 60 && (!owned || numbers.empty()); ++i) {
        play(30);
        // Accumulated with |=, so an outpost that is taken and lost again before the loop ends
        // still counts.
        for (const auto& outpost : views->outposts()) owned |= outpost->owner() != ConquestOutpost::Owner::NoOne;
    }
    EXPECT_TRUE(owned) << "bots take an outpost within a minute";
    EXPECT_FALSE(numbers.empty()) << "and it scores";
    // Seen from team A, what team B owns is the enemy's.
    auto& frame = const_cast<Frame&>(*match->game().Frames().Current);
    auto& state = frame.Global().gameModeState.conquest().outpostsStates[0];
    for (const auto& [owner, shown] :
         {std::pair{Team::A, ConquestOutpost::Owner::YourTeam}, std::pair{Team::B, ConquestOutpost::Owner::Enemy}}) {
        state.owner = NullableTeam(owner);
        // Updates the views without stepping the match, so the owner written above is what they
        // see.
        views->updateModeObjects(match->game(), some(Team::A));
        EXPECT_EQ(views->outposts()[0]->owner(), shown) << toText(owner);
    }
}

TEST_F(WorldViewsTest, CaptureTheFlagGatesShowTheFlagsAtHome) {
    start(GameMode::CaptureTheFlag);
    play(5);
    // With A as the local team, A's gate uses its "your" nodes and B's gate its "enemy" nodes, so
    // B's "your" node stays off even though B's flag is at home too.
    EXPECT_TRUE(map->ctfKestrumData.teamA->yourFlagIsInBase->activeSelf());
    EXPECT_TRUE(map->ctfKestrumData.teamB->enemyFlagIsInBase->activeSelf());
    EXPECT_FALSE(map->ctfKestrumData.teamB->yourFlagIsInBase->activeSelf());

    // Team B carries off team A's flag: only team A's gate misses its flag.
    auto& frame = const_cast<Frame&>(*match->game().Frames().Current);
    EntityRefCharacter carrier;
    // There is no break, so the last character of team B becomes the carrier; with none in the
    // match the reference stays None and the assertion below stops the test.
    for (const Character& c : frame.GetAllCharacters())
        if (c.team == NullableTeam(Team::B)) carrier = c.entityRef();
    ASSERT_NE(carrier, EntityRefCharacter::None);
    // Indexed by the team the flag belongs to, not by the carrier's team.
    FrameExts::flagOwner(frame, Team::A) = carrier;
    views->updateModeObjects(match->game(), some(Team::A));
    const auto& teamA = map->ctfKestrumData.teamA;
    const auto& teamB = map->ctfKestrumData.teamB;
    EXPECT_TRUE(teamA->yourFlagMissing->activeSelf());
    EXPECT_FALSE(teamA->yourFlagIsInBase->activeSelf());
    EXPECT_TRUE(teamB->enemyFlagIsInBase->activeSelf());
    EXPECT_FALSE(teamB->enemyFlagMissing->activeSelf());

    // A score restarts a node on the scoring team's gate: the enemy's for the local team, one's own for the other.
    views->onTeamEvent({.type = TeamEventType::TeamScored, .team = Team::A}, some(Team::A));
    EXPECT_TRUE(teamA->enemyTeamScored->activeSelf());
    EXPECT_FALSE(teamA->yourTeamScored->activeSelf());
    // Both nodes of the other gate stay off, which shows that the event touches the scoring team's
    // gate alone.
    EXPECT_FALSE(teamB->yourTeamScored->activeSelf() || teamB->enemyTeamScored->activeSelf());
    views->onTeamEvent({.type = TeamEventType::TeamScored, .team = Team::B}, some(Team::A));
    EXPECT_TRUE(teamB->yourTeamScored->activeSelf());
    EXPECT_FALSE(teamB->enemyTeamScored->activeSelf());
}

TEST_F(WorldViewsTest, ABombingRunScorePlaysAtTheGateThatWasScoredOn) {
    start(GameMode::BombingRun);
    const auto& gates = map->brKestrumData;
    ASSERT_TRUE(gates.teamA && gates.teamB);
    const auto burst = [](const Handle<BRGate>& gate) { return gate->scoredEffects.particlesWORotation; };
    ASSERT_TRUE(burst(gates.teamA) && burst(gates.teamB));
    // Unlike in Capture the Flag, the effect belongs to the other side: a score by team A bursts
    // at team B's gate.
    views->onTeamEvent({.type = TeamEventType::TeamScored, .team = Team::A}, some(Team::A));
    EXPECT_TRUE(burst(gates.teamB)->isPlaying());
    EXPECT_FALSE(burst(gates.teamA)->isPlaying());
}

TEST_F(WorldViewsTest, TheModesEventsRunAtEveryUpdateAndTheTeamsOnlyWithAShownTeam) {
    start(GameMode::Payload);
    int updates = 0, ours = 0;
    // The node is made after start(), so the views have to pick up event components that were not
    // in the scene when the map was initialised.
    const auto node = SceneNode::create("Modes");
    const auto modeEvents = node->addComponent<GameModeCodeEvent>();
    modeEvents->onUpdate.payload.push_back(node->addComponent<CallingEvent>([&] { ++updates; }));
    // Adds 100 rather than 1, so running the wrong mode's list would show at once: the first
    // update would give 101 instead of 1.
    modeEvents->onUpdate.conquest.push_back(node->addComponent<CallingEvent>([&] { updates += 100; }));
    const auto teamEvents = node->addComponent<TeamCodeEvent>();
    teamEvents->aTeamEvent.push_back(node->addComponent<CallingEvent>([&] { ++ours; }));
    views->updateTeamComponents(None);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(ours, 0);
    views->updateTeamComponents(some(Team::A));
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(ours, 1);
}

TEST_F(WorldViewsTest, ThePayloadCartFollowsItsBody) {
    start(GameMode::Payload);
    play(400);
    const auto& payload = map->payloadKestrumData.payload;
    ASSERT_TRUE(payload);
    // The cart's view knows its body by entity reference; looking that reference up in the match's
    // frame ties the scene object to the simulated one.
    const auto* body = match->frame().GetAnchorableBody(EntityRefAnchorableBody(payload->anchorableBody->entityRef()));
    ASSERT_NE(body, nullptr);
    // A whole unit of tolerance leaves room for a view that trails its body.
    EXPECT_NEAR(payload->transform().position().x, body->transform2D.position.x.asFloat(), 1);
    EXPECT_TRUE(payload->lastType().isSome());
}

TEST_F(WorldViewsTest, ThePayloadCartIsHeardFromWhereItStands) {
    // It ends the loops that nobody keeps alive, as in the program.
    GameInit::instance(false, false);
    sounds::ContinuousSoundPlayer::viewportPosition = {};
    // Created before start(), because the match takes its first step there and can already raise
    // events that sound.
    SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
    start(GameMode::Payload);
    const auto& payload = map->payloadKestrumData.payload;
    ASSERT_TRUE(payload);
    ASSERT_TRUE(payload->soundRespawn && payload->soundDelivered && payload->soundAnnouncerSpawned);
    ASSERT_TRUE(payload->soundIdle && payload->soundMoving);
    // The cart rolls out at the start, and hums while it waits or rolls.
    play(1);
    EXPECT_EQ(playing(payload->soundRespawn->clips), 1);
    EXPECT_EQ(playing(payload->soundAnnouncerSpawned->clips), 1);
    // The two loops are counted together, so exactly one must play, whichever state the cart is
    // in.
    EXPECT_EQ(playing({payload->soundIdle->loop, payload->soundMoving->loop}), 1);
    // Once the cart has rolled, the other loop fades out within its timeout.
    int rolled = 0, steady = 0;
    for (int i = 0; i < 600; ++i) {
        const bool moving = GameModeSystemBase::payloadOwningTeam(match->frame()).isSome();
        play(1);
        const bool movingNow = GameModeSystemBase::payloadOwningTeam(match->frame()).isSome();
        // Counts the steps since the cart last started or stopped. A change resets it to 0, the
        // next three steps are skipped, and the loops are checked from the fourth unchanged step
        // on, about 0.13 seconds after the change, when the old loop has had time to fade.
        steady = movingNow == moving ? steady + 1 : 0;
        rolled += movingNow;
        if (steady < 4) continue;
        ASSERT_EQ(playing({payload->soundMoving->loop}), movingNow ? 1 : 0) << i;
        ASSERT_EQ(playing({payload->soundIdle->loop}), movingNow ? 0 : 1) << i;
    }
    EXPECT_GT(rolled, 0) << "the bots push the cart";
    EXPECT_EQ(payload->transform().parent().get(), &payload->anchorableBody->transform()) << "it rides on the cart";
    // The path is drawn on the ground, so it must not hang on the cart's body, or it would move
    // along with it.
    EXPECT_NE(payload->pathVisuals->transform().parent().get(), &payload->anchorableBody->transform());
}

TEST_F(WorldViewsTest, ACrateMadeAgainJumpsToItsPlaceAndABrokenOneStaysUntilItsDebrisSettles) {
    start(GameMode::Deathmatch, "test_range");
    play(2);
    const auto [crate, ref] = bodyView([](const auto& view) {
        // Only a crate with a destruction burst will do, as the end of the test waits for that
        // burst to settle.
        return view.damageable.isSome() && view.damageable.get().destroyed.particlesWORotation;
    });
    ASSERT_TRUE(crate);
    const auto& damage = crate->damageable.get();
    auto* body = current().GetAnchorableBody(ref);
    ASSERT_TRUE(body);

    // Made again in its slot elsewhere: it jumps there instead of sliding.
    const FPVector2 elsewhere = body->transform2D.position + FPVector2(FP(5), FP(2));
    body->transform2D.position = elsewhere;
    // Half of the fixed-point one is 0.5 radians; the view's angle is in degrees, so about 28.65
    // is expected below.
    body->transform2D.rotation = FP::fromRaw(FP::rawOne / 2);
    // The new incarnation number is what tells the views that this is another body in the same
    // slot. One update must then put the crate exactly on the new position.
    ++body->incarnationNumber.number;
    views->updateEntities(match->game());
    EXPECT_FLOAT_EQ(crate->transform().position().x, elsewhere.x.asFloat());
    EXPECT_FLOAT_EQ(crate->transform().position().y, elsewhere.y.asFloat());
    EXPECT_NEAR(crate->transform().eulerAngles().z, 0.5f * math::rad2Deg, 1e-3);

    views->onDestroyAnchorableBody({.destroyedEntity = ref});
    // The entity loses its view at once, while the crate's node lives on by itself; the handle
    // `crate` therefore still tests true below.
    EXPECT_FALSE(views->entities().viewOf(ref));
    ASSERT_TRUE(damage.destroyed.particlesWORotation);
    EXPECT_TRUE(damage.destroyed.particlesWORotation->isPlaying());
    step(1, 1 / 30.f);
    EXPECT_TRUE(crate) << "it stays while its debris flies";
    // Allows three seconds at most and stops as soon as the handle turns false, which it does when
    // the object is gone.
    for (int i = 0; i < 90 && crate; ++i) step(1, 1 / 30.f);
    EXPECT_FALSE(crate) << "and goes once the debris has settled";
}

TEST_F(WorldViewsTest, ABarrelThatBreaksSetsOffItsBlastWhereItStands) {
    start(GameMode::Deathmatch, "test_range");
    play(2);
    const auto [barrel, ref] =
        bodyView([](const auto& view) { return view.damageable.isSome() && view.damageable.get().aoeOnDestroy; });
    ASSERT_TRUE(barrel);
    const Vector2 at = barrel->transform().position().xy();
    views->onDestroyAnchorableBody({.destroyedEntity = ref, .aoeRadius = FP(3)});
    // Exactly one entry: nothing went off during play(2), and the break sets off a single blast.
    // The radius of 3 comes from the event and reaches the callback unchanged.
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].first, at);
    EXPECT_EQ(blasts[0].second, FP(3));
}

TEST_F(WorldViewsTest, ADoorOpensItsPanelWithOneSoundAndAPlatformIsHeardAsItMoves) {
    GameInit::instance(false, false);
    RxRef<Option<Viewport>> viewport;
    SoundSystem::create(viewport, {});
    start(GameMode::Deathmatch, "test_range");
    play(2);
    // The sound system follows the viewport value while continuous sounds read their own static
    // position, so both are moved together.
    const auto listenAt = [&](const Transform& where) {
        viewport.setValue(some(Viewport{ViewportDeployment{where.position().xy()}}));
        sounds::ContinuousSoundPlayer::viewportPosition = where.position().xy();
    };
    const auto [door, ref] = bodyView([](const auto& view) { return view.door.isSome(); });
    ASSERT_TRUE(door);
    listenAt(door->transform());
    const auto& which = door->door.get();
    ASSERT_TRUE(which.openSound);
    EXPECT_TRUE(which.onOpenDisable.front()->activeSelf());
    current().GetAnchorableBody(ref)->doorState.type = DoorStateType::Opened;
    // Three updates see the same opened state, yet one sound is expected: it is tied to the
    // change, not to the state. The match is not stepped, so the door stays as it was set.
    for (int i = 0; i < 3; ++i) views->updateEntities(match->game());
    EXPECT_FALSE(which.onOpenDisable.front()->activeSelf());
    EXPECT_TRUE(which.onOpenEnable.front()->activeSelf());
    EXPECT_EQ(playing(which.openSound->clips), 1) << "it opens once";

    // The map's platforms are bound to their entities; one moving forwards hums its forward loop.
    const auto effects = findObjectOfType<MovingPlatformEffects>();
    ASSERT_TRUE(effects);
    auto* platform = current().GetMovingPlatform(EntityRefMovingPlatform(effects->targetPlatform->entityRef()));
    ASSERT_NE(platform, nullptr);
    listenAt(effects->targetPlatform->transform());
    platform->state = MovingPlatformState::MovingForwards;
    for (int i = 0; i < 3; ++i) {
        // Steps the effects directly instead of calling play(), so the simulation cannot replace
        // the platform state set above.
        effects->step(current());
        step();
    }
    EXPECT_EQ(playing({effects->movingForwardsSound->loop}), 1);
    EXPECT_EQ(playing({effects->movingBackwardsSound->loop, effects->waitingSound->loop}), 0);
}

TEST_F(WorldViewsTest, AMapTurretIsHeardWhenItFires) {
    GameInit::instance(false, false);
    SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
    start(GameMode::TeamDeathmatch, "test_range");
    std::vector<Handle<AudioClip>> shots;
    for (const auto& turret : findObjectsOfType<components::Turret>()) {
        ASSERT_TRUE(turret->weapon);
        // The clips are listed only on the simple kind of sound, so the cast has to succeed for
        // the shots to be recognised.
        const auto* sound = dynamic_cast<const GameplaySoundSimple*>(turret->weapon->soundShoot.get());
        ASSERT_NE(sound, nullptr) << "every map turret's barrel has a shot";
        shots.insert(shots.end(), sound->clips.begin(), sound->clips.end());
    }
    // With no clips the search below could never succeed, and the test would run its full minute
    // before failing for an unclear reason.
    ASSERT_FALSE(shots.empty());
    bool heard = false;
    // Looks after each single step, for up to 1800 steps or 60 seconds, because a short shot could
    // start and end between wider checks.
    for (int i = 0; i < 1800 && !heard; ++i) {
        play(1);
        const Character& viewer = *match->frame().GetAllCharacters().begin();
        // play() leaves the turrets out, so they are updated here, with the first character of the
        // frame as the viewer.
        views->updateHarvestFiresAndTurrets(match->frame(), &viewer);
        const auto sources = findObjectsOfType<AudioSource>();
        heard = std::ranges::any_of(sources, [&](const auto& source) {
            return source->isPlaying() && std::ranges::find(shots, source->clip) != shots.end();
        });
    }
    EXPECT_TRUE(heard) << "the turret in the middle fires at someone within a minute";
}

TEST_F(WorldViewsTest, TheTutorialsOutpostShowsThePlayerTakingIt) {
    start(GameMode::Tutorial, "tutorial", some(GameMode::Deathmatch));
    ASSERT_TRUE(views->tutorialOutpost());
    // Nobody has a team in a tutorial; the outpost counts the player as team A.
    auto& frame = const_cast<Frame&>(*match->game().Frames().Current);
    auto& outpost = frame.Global().gameModeState.tutorial().maybeConquestOutpostState;
    outpost.owner = NullableTeam(Team::A);
    // No team is passed, yet the result has to match what Conquest shows to team A: an outpost of
    // A is yours, one of B the enemy's.
    views->updateModeObjects(match->game(), None);
    EXPECT_EQ(views->tutorialOutpost()->owner(), ConquestOutpost::Owner::YourTeam);
    outpost.owner = NullableTeam(Team::B);
    views->updateModeObjects(match->game(), None);
    EXPECT_EQ(views->tutorialOutpost()->owner(), ConquestOutpost::Owner::Enemy);
}

} // namespace
} // namespace game
