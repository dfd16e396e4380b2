/*
 * Runs the match's visual and sound effects against real game content and checks what ends up in
 * the scene: which nodes are active, which particles run and which audio sources play. The base
 * fixture offers a bot match, started on demand, whose current frame the tests may also edit, plus
 * a camera and a sound system. One derived fixture launches homing particles. Another gives two
 * characters of the match a view each and tells kills to the kill effects, which keep the best
 * kill pending until their update shows it.
 */
#include "game/components/effects/effects.h"

#include "game/character/character_view.h"
#include "game/components/effects/in_game_effects.h"
#include "game/components/effects/kill_effects.h"
#include "game/components/effects/scene_effects.h"
#include "game/input/controls/tutorial_controls.h"
#include "game/match/camera/camera_zones.h"
#include "game/match/controller/game_controller.h"
#include "game/match/player/camera_shake_controller.h"
#include "game/match/player/local_player_data.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "progression/data/assets/ability_assets.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/data/assets.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

// Holds what the effects need around them. The match stays null until start is called, so f() must
// not be used before that.
class EffectsTest : public DatabaseTest {
protected:
    // Takes the first playable pair for team deathmatch and dereferences it unchecked, so the
    // content must offer at least one. The 100 steps bring the match past its very beginning
    // before a test reads it.
    void start(int seed = 4) {
        const auto pairs = playablePairs(KestrumDB::content());
        const auto pair = std::find_if(pairs.begin(), pairs.end(),
                                       [](const auto& p) { return p.second == GameMode::TeamDeathmatch; });
        match = std::make_unique<BotMatch>(KestrumDB::content(),
                                           BotMatchSettings{pair->first, GameMode::TeamDeathmatch, seed});
        for (int i = 0; i < 100; ++i) match->step();
    }

    /// The frame that views read.
    Frame& f() const { return const_cast<Frame&>(*match->game().Frames().Current); }
    // Counts by exact name the nodes that are active together with all their parents, so an effect
    // that was merely switched off no longer counts.
    static int activeNodes(std::string_view name) {
        int count = 0;
        for (const auto& node : findObjectsOfType<Transform>()) {
            if (node->node().activeInHierarchy() && node->node().name() == name) ++count;
        }
        return count;
    }

    Handle<GameConfigAsset> config = GameConfigAsset::instance();
    Handle<Camera> camera = spawn("{position: [0, 0, -300], Camera: {}, CameraShaker: {}}")->getComponent<Camera>();
    SoundSystem& sounds = SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
    std::unique_ptr<BotMatch> match;
};

TEST_F(EffectsTest, AFireGetsFlamesThatFollowItAndGoOutWithIt) {
    start();
    FireParticlesController fires(config->fireParticlesTemplate.get());
    // The fire is written straight into the current frame, so the test does not depend on a bot
    // lighting one.
    FireParticle* fire = f().CreateFireParticle();
    fire->transform2D.position = {FP(3), FP(4)};
    fires.updateParticles(match->game());
    ASSERT_EQ(fires.activeCount(), 1);
    auto flames = findObjectsOfType<ParticleSystem>();
    // Drops the systems that are switched off or idle, so that what remains is the flame in use.
    std::erase_if(flames, [](const auto& p) { return !p->node().activeInHierarchy() || !p->isPlaying(); });
    ASSERT_EQ(flames.size(), 1u);
    EXPECT_EQ(flames[0]->transform().position(), Vector3(3, 4, 0));

    // Updating again with the same fire must keep its flames and not add a second set.
    fires.updateParticles(match->game());
    EXPECT_EQ(fires.activeCount(), 1);
    f().DestroyFireParticle(fire);
    // The match moves on by a step after the fire is destroyed, and only then does the controller
    // look for fires that are gone.
    match->step();
    fires.updateParticles(match->game());
    EXPECT_EQ(fires.activeCount(), 0);
    // The flames are switched off but their node can still be read, so it was not destroyed.
    EXPECT_FALSE(flames[0]->node().activeSelf());
}

TEST_F(EffectsTest, ATeleportPlaysAtBothEndsUntilItsParticlesEnd) {
    InGameEffectsController effects(config->inGameEffects);
    effects.itemTeleported({1, 1}, {9, 2}, false);
    effects.itemTeleported({1, 1}, {9, 2}, true);
    effects.fireExtinguished({4, 4});
    // Two teleports with two ends each, plus the extinguished fire, make five. Only one node is
    // called teleport_to, since the assassin's jump has nodes of its own.
    EXPECT_EQ(effects.activeCount(), 5);
    EXPECT_EQ(activeNodes("teleport_to"), 1);
    // Sixty frames are long enough for the particles to end. The count is read after update, which
    // lets go of the finished effects.
    step(60);
    effects.update();
    EXPECT_EQ(effects.activeCount(), 0);
    EXPECT_EQ(activeNodes("teleport_to"), 0);
}

// Each end of a teleport shows its own look and makes its own sound, an assassin's jump its own pair, and a fire
// put out both where it was.
TEST_F(EffectsTest, EachEndOfATeleportShowsAndSoundsItsOwnKind) {
    const auto& e = config->inGameEffects;
    InGameEffectsController effects(e);
    // Gives the place of the first active node with that name. The fallback (-1, -1) is a spot
    // that no call below uses, so a missing effect cannot pass for a placed one.
    const auto where = [](std::string_view name) {
        for (const auto& node : findObjectsOfType<Transform>()) {
            if (node->node().activeInHierarchy() && node->node().name() == name) return node->position().xy();
        }
        return Vector2(-1, -1);
    };
    // Matches playing sources by clip, because a sound may choose among several. The counts tell
    // the sounds apart only as long as they share no clips.
    const auto heard = [](const auto& sound) {
        const auto& clips = sound.get()->clips;
        const auto sources = findObjectsOfType<AudioSource>();
        return std::count_if(sources.begin(), sources.end(), [&](const auto& source) {
            return source->isPlaying() && std::ranges::find(clips, source->clip) != clips.end();
        });
    };
    effects.itemTeleported({1, 1}, {9, 2}, false);
    EXPECT_EQ(where("teleport_from"), Vector2(1, 1));
    EXPECT_EQ(where("teleport_to"), Vector2(9, 2));
    EXPECT_EQ(heard(e.soundTeleportFrom), 1);
    EXPECT_EQ(heard(e.soundTeleportTo), 1);
    // The plain teleport has not been stepped or updated away, so the second call uses different
    // places and names to keep the two apart.
    effects.itemTeleported({2, 3}, {8, 5}, true);
    EXPECT_EQ(where("assassin_from"), Vector2(2, 3));
    EXPECT_EQ(where("assassin_to"), Vector2(8, 5));
    EXPECT_EQ(heard(e.soundTeleportFromAssassin), 1);
    EXPECT_EQ(heard(e.soundTeleportToAssassin), 1);
    effects.fireExtinguished({4, 4});
    EXPECT_EQ(where("extinguish"), Vector2(4, 4));
    EXPECT_EQ(heard(e.soundExtinguish), 1);
}

// Touched all along, a zone with a delay of 1 s and a rest of 10 s plays 1 s after the first touch and next 1 s after
// the first touch once its rest is over.
TEST_F(EffectsTest, AnEffectsZonePlaysItsDelayAfterATouchAndRestsBeforeTheNext) {
    const auto zone = spawn(
                          "{EffectsZone2D: {delayBeforeActivate: 1, delayAfterActivate: 10, particles: [Burst]}, "
                          "children: {Burst: {ParticleSystem: {loop: false}}}}")
                          ->getComponent<EffectsZone2D>();
    const auto burst = zone->particles.at(0);
    // The burst may already be playing when it is spawned; stopped here, it can be started only by
    // the zone.
    burst->stop();
    std::vector<int> playedIn;
    // Thirteen seconds hold the plays expected at 1 s and 12 s, but not a third, which could come
    // no sooner than 23 s.
    for (int frame = 1; frame <= 60 * 13; ++frame) {
        zone->onTriggerStay();
        step(1, 1 / 60.f);
        if (burst->isPlaying()) {
            playedIn.push_back(frame);
            // Clearing the particles as well makes isPlaying false at once, so one play is noted
            // in one frame only.
            burst->stop(true, ParticleStopBehavior::StopEmittingAndClear);
        }
    }
    ASSERT_EQ(playedIn.size(), 2u);
    EXPECT_NEAR(playedIn[0], 60, 2);
    // The delay of 1 s, the rest of 10 s and a new delay of 1 s add up to 12 s, which is frame
    // 720. Two frames of slack allow for rounding.
    EXPECT_NEAR(playedIn[1], 60 * 12, 2);
}

// A snapshot zone of a circle with a quarter for its inner distance: nothing from its edge on, half at 2.5 of 4, all
// within 1; a capsule measures from its long axis.
TEST_F(EffectsTest, ASnapshotZoneIsFeltFromItsEdgeInwards) {
    // Builds a zone round the given collider with an inner share of 0.25. The flag chooses between
    // measuring from the centre and measuring from the long axis.
    const auto zoneOf = [&](std::string collider, bool capsule) {
        const auto node = spawn("{" + collider + "}");
        const auto zone = node->addComponent<AudioSnapshotZone2D>();
        zone->customStrength =
            some(AudioSnapshotZone2D::LerpStrength{node->getComponent<Collider2D>(), 0.25f, capsule});
        return zone;
    };
    const auto circle = zoneOf("CircleCollider2D: {radius: 4}", false);
    // With radius 4 the inner distance is 1 and the strength is (4 - x) / 3 between them: at 2.5
    // that is 1.5 / 3 = 0.5. Beyond the edge it stays 0 and within the inner distance it stays 1.
    for (const auto& [x, strength] : {std::pair{5.f, 0.f}, {4, 0}, {2.5f, 0.5f}, {1, 1}, {0, 1}}) {
        EXPECT_NEAR(circle->calcStrength({x, 0}), strength, 1e-4f) << x;
    }
    // 12 by 4: its axis runs from (-4, 0) to (4, 0), and the distance counts in halves of its height.
    const auto capsule = zoneOf("BoxCollider2D: {size: [12, 4]}", true);
    // The point (4, 1) lies 1 from the axis, half of the half height 2, so its strength is (1 -
    // 0.5) / (1 - 0.25) = 2/3. At (-3, 0.5) the share is 0.25, just at the inner distance, which
    // gives 1.
    for (const auto& [at, strength] :
         {std::pair{Vector2(4, 2), 0.f}, {Vector2(6, 0), 0}, {Vector2(4, 1), 2 / 3.f}, {Vector2(-3, 0.5f), 1}}) {
        EXPECT_NEAR(capsule->calcStrength(at), strength, 1e-4f) << toText(at);
    }
}

// From (1, 1) to (2, 2) at speed 1: half way at 0, the far end at a quarter turn, the near end at three quarters.
TEST_F(EffectsTest, ASinusoidSwingsBetweenItsEnds) {
    const auto node = spawn(
        "{QelSinusoidScale: {from: [1, 1], to: [2, 2]}, QelSinusoidColor: {from: ffffff00, spriteRenderer: Sprite}, "
        "children: {Sprite: {SpriteRenderer: {}}}}");
    const auto scale = node->getComponent<QelSinusoidScale>();
    const auto color = node->getComponent<QelSinusoidColor>();
    constexpr float pi = 3.14159265f;
    // The share follows (sin(time) + 1) / 2, so 0 gives 0.5, a quarter turn 1 and three quarters
    // 0. Passing the time in by hand keeps the test free of the clock.
    for (const auto& [time, share] : {std::pair{0.f, 0.5f}, {pi / 2, 1.f}, {3 * pi / 2, 0.f}}) {
        scale->apply(time);
        color->apply(time);
        // The scale runs from 1 to 2 in x and y, so it is 1 plus the share, while z stays 1. The
        // colour starts at alpha 0, so its alpha is the share itself.
        EXPECT_LT((node->transform().localScale() - Vector3(1 + share, 1 + share, 1)).magnitude(), 1e-5f) << time;
        EXPECT_NEAR(color->spriteRenderer->color.a, share, 1e-5f) << time;
    }
}

TEST_F(EffectsTest, ABundleIsHeardWhereItPlays) {
    // Only the sound is set, so play also has to manage with the other parts of the bundle left at
    // their defaults.
    components::Effects bundle;
    bundle.sound = Resources::require<GameplaySoundSimple>("sounds/character/zap");
    bundle.play(FP(0), {1, 1});
    const auto sources = findObjectsOfType<AudioSource>();
    EXPECT_EQ(std::count_if(sources.begin(), sources.end(), [](const auto& s) { return s->isPlaying(); }), 1);
}

// Launches flights with the particle settings of a real ability. The tests recognise a flight by
// its node, which is named soul, so a template with another name would make the counts zero.
class MovingParticlesTest : public EffectsTest {
protected:
    MovingParticles& souls() const {
        return *KestrumDB::findByPath("db/abilities/haunt").as<CharacterAbilityGhostAsset>()->particle.get();
    }
    int flying() const { return activeNodes("soul"); }

    InGameEffectsController effects{config->inGameEffects};
    Handle<Transform> target = spawn("{position: [10, 0]}")->transform();
    std::vector<Vector2> appeared, landed;
    // Flights are launched under this tracker, and disposing it calls off those still on their
    // way.
    DisposableTracker flights;
};

TEST_F(MovingParticlesTest, FlightsCurveHomeToAMovingTargetAndLand) {
    effects.playMovingParticles(
        flights, souls(), {0, 0, 0}, target, 3, [] { return false; }, [&](Vector2 at) { appeared.push_back(at); },
        [&](Vector2 at) { landed.push_back(at); });
    // The particles appear during the call itself: three callbacks and three active nodes before
    // any step.
    EXPECT_EQ(appeared.size(), 3u);
    EXPECT_EQ(flying(), 3);
    // The target drifts 0.01 per frame, so a flight aimed at its first position would miss. The
    // loop ends at the third landing or after 600 frames, whichever comes first.
    for (int i = 0; i < 600 && landed.size() < 3; ++i) {
        target->setPosition(target->position() + Vector3(0.01f, 0, 0));
        step();
    }
    ASSERT_EQ(landed.size(), 3u);
    // Landings are compared with the target's final place although some may have come earlier; the
    // slack of 0.5 takes in the drift between them.
    for (const auto& at : landed) EXPECT_LT((at - target->position().xy()).magnitude(), 0.5f);
    EXPECT_EQ(flying(), 0);
}

TEST_F(MovingParticlesTest, WithoutTurningAFlightGoesStraightAndOneAtItsGoalLandsAtOnce) {
    auto& straight = *create<MovingParticles>();
    straight.template_ = souls().template_;
    straight.speed = souls().speed;
    // A turn rate of zero takes away the homing. Template and speed are those of the real
    // settings, so the nodes are still found as soul.
    straight.turnLerp = AnimationCurve::constant(0);
    // Empty callbacks must be accepted for stopping, appearing and landing alike.
    effects.playMovingParticles(flights, straight, {0, 0, 0}, target, 1, {}, {}, {});
    const auto soul = [] {
        for (const auto& node : findObjectsOfType<Transform>()) {
            if (node->node().activeInHierarchy() && node->node().name() == "soul") return node;
        }
        return Handle<Transform>();
    };
    // The flight starts at the origin, so each position is also its direction from there. An angle
    // near 0 between the two means that it did not bend towards the target at (10, 0).
    const Vector3 first = soul()->position();
    step(10);
    const Vector3 later = soul()->position();
    // Along its random first direction, whatever the target.
    EXPECT_NEAR(Vector2::angle(first.xy(), later.xy()), 0, 0.5f);

    // At speed 100 a goal only 0.1 away is reached within the launch, so the landing is counted
    // without a step. The earlier flight was given no landing callback and cannot add to the
    // count.
    straight.speed = AnimationCurve::constant(100);
    target->setPosition({0.1f, 0, 0});
    effects.playMovingParticles(flights, straight, {0, 0, 0}, target, 1, {}, {},
                                [&](Vector2 at) { landed.push_back(at); });
    EXPECT_EQ(landed.size(), 1u);
}

TEST_F(MovingParticlesTest, AStoppedFlightGoesBackWithoutLanding) {
    // The flights read this variable by reference through their stop callback, so setting it to
    // true reaches those already in the air.
    bool stop = false;
    effects.playMovingParticles(
        flights, souls(), {0, 0, 0}, target, 2, [&] { return stop; }, {}, [&](Vector2 at) { landed.push_back(at); });
    step();
    stop = true;
    step();
    EXPECT_EQ(flying(), 0);

    effects.playMovingParticles(flights, souls(), {0, 0, 0}, target, 2, {}, {},
                                [&](Vector2 at) { landed.push_back(at); });
    EXPECT_EQ(flying(), 2);
    // The second way to stop: the owner drops its flights without any callback. The third, below,
    // takes the target away while a flight is heading for it.
    flights.Dispose();
    step();
    EXPECT_EQ(flying(), 0);

    effects.playMovingParticles(flights, souls(), {0, 0, 0}, target, 1, {}, {},
                                [&](Vector2 at) { landed.push_back(at); });
    destroy(target->node());
    step(2);
    EXPECT_EQ(flying(), 0);
    // One check covers all three ways, because the same list was passed to each launch.
    EXPECT_THAT(landed, testing::IsEmpty());
}

/// The local player's character and another, each with a view.
class KillEffectsTest : public EffectsTest {
protected:
    // The match has to be started first, as the characters come from its frame. The first two
    // found become mine and other, and each gets a view made from its own character template.
    KillEffectsTest() {
        start();
        auto character = f().GetAllCharacters().begin();
        for (auto* instance : {&mine, &other}) {
            const Character& c = *character;
            ++character;
            binding = instantiate(GetKestrumAsset(c.data)->characterTemplate.get());
            instance->binding =
                CharacterView::create(*binding, f(), c, {}, {match->game(), particles, shake, config, camera});
            instance->entityRef = c.entityRef();
        }
        // The local player receives a copy of mine, so this must come after the loop has filled in
        // its view and its entity.
        local.setPlayerControllableEntity(
            some(PlayerControllableEntity{std::make_shared<DetrixCharacterInstance>(mine)}));
    }

    // Counts the opposing team in the current frame, so the number follows when a test moves
    // characters between teams. The character must have a team, since its value is taken
    // unchecked.
    std::int32_t enemies() const {
        const Character& c = *f().GetCharacter(mine.entityRef);
        return f().playersInTeam(TeamExts::enemyTeam(c.team.value()));
    }

    PooledParticlesController particles{BakedParticlesSO::Init(*create<BakedParticlesSO>())};
    CameraShakeController shake{camera->getComponent<CameraShaker>(), 50, {}, tracker};
    Handle<CharacterBinding> binding;
    DetrixCharacterInstance mine, other;
    RemotePlayerData local{QGuid()};
    KillEffectsController backing;
    // This is built while local still has no character; the constructor sets one only afterwards.
    KillEffectsController::Init kills{backing, local};
};

// Those sounds are the watched player's alone: another view's reactions are silent however they are told.
TEST_F(KillEffectsTest, AViewsOwnKillSoundsAreHeardOnlyWhileTheCameraFollowsIt) {
    const auto playing = [] {
        const auto sources = findObjectsOfType<AudioSource>();
        return std::count_if(sources.begin(), sources.end(), [](const auto& source) { return source->isPlaying(); });
    };
    // The reactions are kept as functions so that the same one can be sent to both views, with the
    // camera's view as the only difference.
    const std::vector<std::pair<const char*, std::function<void(const CharacterView&)>>> reactions{
        {"another killed", [](const CharacterView& view) { view.anotherCharacterKilled(); }},
        {"a teammate killed", [](const CharacterView& view) { view.anotherCharacterKilledTeammate(); }},
        {"killed by oneself", [](const CharacterView& view) { view.killedYourself(); }},
        {"killed by another", [](const CharacterView& view) { view.died(true, false, false); }},
    };
    // The fixture's sound system looks at a deployment. This one follows mine, which is what
    // decides whose reactions are heard.
    SoundSystem::create(RxVal<>::a(some(Viewport{ViewportPlayer{std::make_shared<DetrixCharacterInstance>(mine)}})),
                        {});
    for (const auto& [what, react] : reactions) {
        SCOPED_TRACE(what);
        // Sounds of earlier reactions may still be playing, so only the change in the count
        // matters. The loop never steps, so none of them can end in between.
        const auto before = playing();
        react(*other.binding);
        EXPECT_EQ(playing(), before) << "the camera follows another";
        react(*mine.binding);
        EXPECT_EQ(playing(), before + 1);
    }
}

TEST_F(KillEffectsTest, TheBestKillOfAnUpdateIsShownOnce) {
    using Type = KillEffectsController::Init::Type;
    struct Case {
        std::int32_t reincarnation, combo;
        Option<Type> expected;
    };
    const std::int32_t all = enemies();
    // An ace is a combo equal to the number of enemies. With three enemies the triple kill below
    // would be an ace, and with two the double kill would.
    ASSERT_GT(all, 3);
    // A combo of one more than the enemies is no ace, so it shows nothing at reincarnation 4 and
    // Dominating at 5. At 5 with a combo of exactly all, the ace wins over Dominating.
    for (const auto& [reincarnation, combo, expected] :
         {Case{1, 1, None}, Case{2, 2, some(Type::DoubleKill)}, Case{3, 3, some(Type::TripleKill)},
          Case{4, all + 1, None}, Case{5, all + 1, some(Type::Dominating)}, Case{5, all, some(Type::Aced)}}) {
        SCOPED_TRACE(combo);
        kills.onCurrentPlayerKill(f(), reincarnation, combo, mine, other, false, false);
        EXPECT_EQ(kills.pendingEffect().map([](const auto& p) { return p.first; }), expected);
        // The update shows the pending kill and clears it, so each case starts with nothing
        // pending.
        kills.update();
        EXPECT_TRUE(kills.pendingEffect().isNone());
    }
    kills.onCurrentPlayerKill(f(), 2, 2, mine, other, false, false);
    kills.onCurrentPlayerKill(f(), 3, 3, mine, other, false, false);
    // The lower kill comes last on purpose: a later double must not push out the triple that is
    // already waiting.
    kills.onCurrentPlayerKill(f(), 4, 2, mine, other, false, false);
    EXPECT_EQ(kills.pendingEffect().get().first, Type::TripleKill);
    EXPECT_EQ(kills.pendingEffect().get().second, other.binding->position().xy());
    // Killing a teammate, or being killed, shows nothing of its own.
    kills.update();
    // The last two arguments mark these as special: the first is the killing of a teammate, the
    // second the death of the local character.
    kills.onCurrentPlayerKill(f(), 1, 1, mine, other, false, true);
    kills.onCurrentPlayerKill(f(), 1, 1, other, mine, true, false);
    EXPECT_TRUE(kills.pendingEffect().isNone());
}

// Of two kills of one rank the first stays, where its victim fell; against a team of two a double kill is an ace.
TEST_F(KillEffectsTest, TheFirstOfTwoEqualKillsStaysAndADoubleKillOfATeamOfTwoIsAnAce) {
    using Type = KillEffectsController::Init::Type;
    // If both stood on the same spot, the position below could not tell which of the two kills was
    // kept.
    ASSERT_NE(other.binding->position(), mine.binding->position());
    kills.onCurrentPlayerKill(f(), 2, 2, mine, other, false, false);
    // Same rank as the kill before but with mine as the victim, which serves only to give it
    // another position.
    kills.onCurrentPlayerKill(f(), 2, 2, mine, mine, false, false);
    EXPECT_EQ(kills.pendingEffect().get().second, other.binding->position().xy());
    kills.update();

    const NullableTeam own = f().GetCharacter(mine.entityRef)->team;
    // The references are collected first, so that no team changes while the frame's characters are
    // being walked through.
    std::vector<EntityRefCharacter> everyone;
    for (const Character& c : f().GetAllCharacters()) everyone.push_back(c.entityRef());
    int enemiesKept = 0;
    for (const auto ref : everyone) {
        Character& c = *f().GetCharacter(ref);
        // The first two enemies keep their team and any further ones join one's own. With five
        // enemies, the last three would change sides.
        if (!(c.team == own) && ++enemiesKept > 2) c.team = own;
    }
    ASSERT_EQ(enemies(), 2);
    // The combo of 2 gave a double kill above; now it equals the number of enemies, and the ace
    // takes precedence.
    kills.onCurrentPlayerKill(f(), 2, 2, mine, other, false, false);
    EXPECT_EQ(kills.pendingEffect().map([](const auto& p) { return p.first; }), some(Type::Aced));
}

TEST_F(KillEffectsTest, AMessageWithoutItsLabelPlaysTheEffectsAlone) {
    // The message has text but the backing has no label to show it on. The update must still go
    // through and clear the pending kill.
    backing.doubleKill.message = some(std::string("DOUBLE KILL"));
    kills.onCurrentPlayerKill(f(), 2, 2, mine, other, false, false);
    EXPECT_NO_THROW(kills.update());
    EXPECT_TRUE(kills.pendingEffect().isNone());
}

TEST_F(KillEffectsTest, EachMultiKillOfTheMatchShowsItsLabelWithItsBurst) {
    // Takes the settings from the real match template, so the test also fails when a label, a
    // burst or a sound is missing there.
    const auto controller =
        instantiate(Resources::require<SceneNode>("templates/match/game_controller"))->getComponent<GameController>();
    const KillEffectsController& data = controller->killEffectsController;
    ASSERT_TRUE(data.showMessage && data.showMessage->_text);
    // This instance works on the template's settings and shares the local player with the fixture,
    // but keeps its own pending kill.
    KillEffectsController::Init shown{data, local};
    struct Case {
        std::int32_t reincarnation, combo;
        const KillEffectsController::KillEffects* kill;
        std::string label;
    };
    const std::int32_t all = enemies();
    std::vector<Handle<GameplaySoundSimple>> sounds;
    for (const auto& [reincarnation, combo, kill, label] :
         {Case{2, 2, &data.doubleKill, "DOUBLE KILL!"}, Case{3, 3, &data.tripleKill, "TRIPLE KILL!"},
          Case{5, all + 1, &data.dominating, "DOMINATING!"}, Case{2, all, &data.aced, "ACED!"}}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(kill->effects.particlesWORotation && kill->effects.sound);
        sounds.push_back(kill->effects.sound);
        shown.onCurrentPlayerKill(f(), reincarnation, combo, mine, other, false, false);
        shown.update();
        // One frame lets the banner appear before its text and visibility are read.
        step();
        EXPECT_EQ(data.showMessage->_text->text(), label);
        EXPECT_TRUE(data.showMessage->_text->node().activeInHierarchy());
        EXPECT_TRUE(kill->effects.particlesWORotation->isPlaying());
        // The banner pops, holds and goes.
        step(120);
        // The banner must be gone after these two seconds, or the next case could find it active
        // from the one before.
        EXPECT_FALSE(data.showMessage->_text->node().activeInHierarchy());
    }
    // Sorting puts equal handles side by side, which unique needs to find them. It returns the
    // range of surplus elements, so a range that begins at the end means no sound was used twice.
    std::ranges::sort(sounds);
    EXPECT_EQ(std::ranges::unique(sounds).begin(), sounds.end()) << "each kind has its own call";
}

} // namespace
} // namespace game
