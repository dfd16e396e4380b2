#include "game/match/player/player_controller.h"

#include <array>
#include <tuple>

#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/input/local_input.h"
#include "game/match/camera/camera_zones.h"
#include "game/match/camera/crosshair.h"
#include "game/match/camera/vision_system.h"
#include "game/match/player/camera_shake_controller.h"
#include "game/match/support/bot_match_view_test.h"
#include "game/networking/corvex/corvex_catalogue.h"
#include "game/sounds/gameplay_sound.h"
#include "game/sounds/sound_system.h"
#include "game/support/relay_room.h"
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/input/input.h"
#include "platform/engine/text/text.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// What the controller shows through the rest of the match view.
class HeardHud final : public PlayerControllerHud {
public:
    /// Its value and type, and the view for which it shows.
    using Number = std::tuple<std::uint32_t, IndicatorType, const CharacterView*>;
    std::vector<Number> numbers;
    std::vector<std::string> feed;
    std::vector<KilledByUser> killedBy;
    /// For each kill by the shown character, whether the victim was a teammate.
    std::vector<bool> kills;

    void spawnForCharacter(std::uint32_t value, Vector2, IndicatorType type, const CharacterView& shownFor,
                           EntityRefCharacter) override {
        numbers.push_back({value, type, &shownFor});
    }
    void addMessage(const KillMessage& message) override { feed.push_back(message.text); }
    void showKilledBy(const KilledByUser& killer, float) override { killedBy.push_back(killer); }
    void onCurrentPlayerKill(const Frame&, std::int32_t, std::int32_t, const DetrixCharacterInstance&,
                             const DetrixCharacterInstance&, bool, bool victimIsTeammate) override {
        kills.push_back(victimIsTeammate);
    }
};

/// A bot match seen through the player controller, stepped with the engine.
class PlayerControllerTest : public BotMatchViewTest {
protected:
    void play(int steps) {
        for (int i = 0; i < steps; ++i) {
            match->step();
            controller->update(match->game(), EntityRefCharacter::None);
            step(1, 1 / 30.f);
        }
    }

    /// Builds the controller again for the same match, around `input` and showing what it shows through `shown`.
    void restart(PlayerControllerHud& shown, ILocalInput& input) {
        const QGuid id = local->id();
        controller.reset();
        local = std::make_unique<LocalPlayerData>(id, camera, vision, input);
        controller = std::make_unique<PlayerController>(
            match->game(), *local, viewport, PlayerController::VisionParameters{},
            PlayerController::Dependencies{particles, shake, shown, GameConfigAsset::instance(), nullptr, false});
    }

    /// Whether the view shows the marks only its player sees, and those everyone sees.
    static std::array<bool, 2> marksOf(const DetrixCharacterInstance& instance) {
        const CharacterBinding& shown = *instance.binding->binding();
        const auto active = [](const std::vector<Handle<SceneNode>>& group) {
            EXPECT_FALSE(group.empty());
            return !group.empty() && group.front()->activeSelf();
        };
        return std::array{active(shown.uiOnlyForYou), active(shown.uiForEveryone)};
    }
};

TEST_F(PlayerControllerTest, FindsEveryBotAndFollowsTheLocalCharacter) {
    start();
    size_t characters = 0;
    for (const Character& c : f().GetAllCharacters()) characters += c.isBot();
    EXPECT_EQ(controller->getRemotePlayers().size(), characters - 1);
    EXPECT_FALSE(viewport.value().isSome()) << "no view yet";

    spawnAll();
    play(1);
    ASSERT_TRUE(viewport.value().isSome());
    EXPECT_TRUE(controller->isCurrentPlayer(local->id()));
    const Vector3 before = rig->transform().position();
    play(60);
    const Character& hero = *f().GetCharacter(local->character()->entityRef);
    const Vector2 rigAt = rig->transform().position().xy();
    EXPECT_LT(Vector2::distance(rigAt, {hero.transform2D.position.x.asFloat(), hero.transform2D.position.y.asFloat()}),
              8)
        << toText(before);
    EXPECT_LT(rig->transform().position().z, 0);
}

// Each view carries its player's name over the character's head.
TEST_F(PlayerControllerTest, EveryViewShowsItsPlayersName) {
    start();
    spawnAll();
    for (const Character& c : f().GetAllCharacters()) {
        PlayerData* player = nullptr;
        DetrixCharacterInstance* instance = nullptr;
        ASSERT_TRUE(controller->findPlayer(c.entityRef(), player, instance));
        EXPECT_FALSE(c.name(f()).empty());
        EXPECT_EQ(instance->binding->binding()->nameText->text(), c.name(f()));
    }
}

// Another player's aim, sent over the relay room, points that player's view and
// no other.
TEST_F(PlayerControllerTest, AnAimFromTheRelayRoomTurnsOnlyItsSendersView) {
    RelayRoom room;
    start();
    spawnAll();
    const auto& remotes = controller->getRemotePlayers();
    ASSERT_GE(remotes.size(), 2u);
    const auto& sender = remotes[1];
    CorvexLogic::PROP_USER_ID().set(room.other, sender->id());
    const CorvexLogic::PlayerAim aim{200};
    // Sent again in every frame, as a player sends one at every step, for an aim may go before its sender's id.
    room.serveUntil([&] {
        CorvexLogic::EVENT_AIM().raise(room.other, aim);
        return sender->character()->binding->lastAimFromCorvex != 0;
    });
    EXPECT_FLOAT_EQ(sender->character()->binding->lastAimFromCorvex, aim.unpackedAim().asFloat());
    for (const auto& remote : remotes) {
        if (remote == sender) continue;
        EXPECT_EQ(remote->character()->binding->lastAimFromCorvex, 0) << toText(remote->id());
    }
    EXPECT_EQ(local->character()->binding->lastAimFromCorvex, 0);
    controller.reset();
}

// A zoom zone sets the camera's depth, and a camera-move zone takes the camera to its target, the target's depth too,
// from the update after the character enters it, and until the zone goes.
TEST_F(PlayerControllerTest, AZoomOrMoveZoneSetsTheCamerasDepthFromTheNextUpdate) {
    start();
    spawnAll();
    play(30);
    const float normal = rig->transform().position().z;
    struct Case {
        const char* zone;
        const char* component;
        float depth;
    };
    for (const Case& c :
         {Case{"a zoom zone", "CameraZoomOverride2D: {zoom: -40}", -40},
          Case{"a camera-move zone", "CameraMoveZone2D: {target: Target}, children: {Target: {position: [0, 0, -25]}}",
               -25}}) {
        SCOPED_TRACE(c.zone);
        const FPVector2 at = f().GetCharacter(local->character()->entityRef)->transform2D.position;
        const auto zone =
            spawn(format("{{position: [{0}, {1}], CircleCollider2D: {{radius: 40, isTrigger: true}}, {2}}}",
                         at.x.asFloat(), at.y.asFloat(), c.component));
        play(30);
        EXPECT_NEAR(rig->transform().position().z, c.depth, 0.5f) << "from " << normal;
        destroy(*zone);
        play(30);
        EXPECT_NEAR(rig->transform().position().z, normal, 0.5f) << "once it is gone";
    }
}

// A shake of a character's own, as when it is hit or lands, moves the camera only while the camera shows that
// character.
TEST_F(PlayerControllerTest, OnlyTheShownCharactersOwnShakeMovesTheCamera) {
    start();
    spawnAll();
    play(5);
    const CameraShakeParams params{2, 10, 0, 1};
    const Vector3 still = rig->transform().localPosition();
    shake.shakeForPlayer(params, *controller->getRemotePlayers().front()->character()->binding);
    step(3);
    EXPECT_EQ(rig->transform().localPosition(), still) << "another character's";
    shake.shakeForPlayer(params, *local->character()->binding);
    step(3);
    EXPECT_NE(rig->transform().localPosition(), still) << "the shown character's";
}

TEST_F(PlayerControllerTest, ASecondSpawnReplacesTheViewAndADestroyRemovesIt) {
    start();
    spawnAll();
    const Character& hero = *f().GetCharacter(local->character()->entityRef);
    const auto first = local->character()->binding;
    const Handle<SceneNode> firstNode = &first->transform().node();
    controller->onSpawn({hero.data, hero.entityRef()});
    EXPECT_NE(local->character()->binding, first);
    step(1);
    EXPECT_FALSE(firstNode.exists());

    controller->onDestroy({QGuid(12345, 678)});
    EXPECT_TRUE(local->character());
    controller->onDestroy({local->id()});
    EXPECT_FALSE(local->character());
    play(1);
    EXPECT_FALSE(viewport.value().isSome());
    EXPECT_FALSE(controller->showCrosshair().value());
}

// The local character shows its own marks, its team's and everyone's; a
// teammate its team's and everyone's; an enemy only everyone's; a dead
// character none; and a character gone from the frame none either, while its
// view stays.
TEST_F(PlayerControllerTest, EachViewShowsTheMarksOfWhoLooksAtIt) {
    start();
    spawnAll();
    play(1);
    const Character& hero = *f().GetCharacter(local->character()->entityRef);
    ASSERT_TRUE(hero.isAlive());
    EXPECT_EQ(marksOf(*local->character()), (std::array{true, true}));
    DetrixCharacterInstance *mate = nullptr, *enemy = nullptr;
    for (const auto& remote : controller->getRemotePlayers()) {
        DetrixCharacterInstance* instance = remote->character();
        ASSERT_TRUE(instance);
        const Character& c = *f().GetCharacter(instance->entityRef);
        SCOPED_TRACE(toText(c.type));
        if (!c.isAlive() || c.isInGhostMode()) {
            EXPECT_EQ(marksOf(*instance), (std::array{false, false}));
            continue;
        }
        EXPECT_EQ(marksOf(*instance), (std::array{false, true}));
        (equals(c.team, hero.team) ? mate : enemy) = instance;
    }
    ASSERT_TRUE(mate && enemy);
    const_cast<Character*>(f().GetCharacter(mate->entityRef))->spawnState = SpawnState::Dead;
    f().DestroyCharacter(enemy->entityRef);
    controller->update(match->game(), EntityRefCharacter::None);
    EXPECT_EQ(marksOf(*mate), (std::array{false, false}));
    EXPECT_EQ(marksOf(*enemy), (std::array{false, false}));
    EXPECT_TRUE(enemy->binding->binding()) << "the view of a character gone from the frame stays";
}

// A ghost inside a host shows none of its marks, the local one as any other, and shows them again once it leaves.
TEST_F(PlayerControllerTest, AGhostInsideAHostShowsNoMarksUntilItLeaves) {
    start();
    spawnAll();
    play(1);
    const Character& hero = *f().GetCharacter(local->character()->entityRef);
    DetrixCharacterInstance *mate = nullptr, *enemy = nullptr;
    for (const auto& remote : controller->getRemotePlayers()) {
        DetrixCharacterInstance* instance = remote->character();
        const Character* c = instance ? f().GetCharacter(instance->entityRef) : nullptr;
        if (c && c->isAlive() && !c->isInGhostMode()) (equals(c->team, hero.team) ? mate : enemy) = instance;
    }
    ASSERT_TRUE(mate && enemy);
    for (DetrixCharacterInstance* ghost : {local->character(), mate}) {
        const auto shownAlive = marksOf(*ghost);
        ASSERT_TRUE(shownAlive[1]) << "shown before it haunts";
        Character& c = *f().GetCharacter(ghost->entityRef);
        c.ability.insideOfCharacter = enemy->entityRef;
        controller->update(match->game(), EntityRefCharacter::None);
        EXPECT_EQ(marksOf(*ghost), (std::array{false, false})) << "inside";
        c.ability.insideOfCharacter = EntityRefCharacter::None;
        controller->update(match->game(), EntityRefCharacter::None);
        EXPECT_EQ(marksOf(*ghost), shownAlive) << "out again";
    }
}

// The crosshair shows while the local character can act and hides once it is dead; its line runs over the half of the
// way from the barrel that ends at the crosshair.
TEST_F(PlayerControllerTest, TheCrosshairShowsWhileTheLocalCharacterCanActAndItsLineEndsAtIt) {
    start();
    spawnAll();
    play(30);
    Character& hero = *f().GetCharacter(local->character()->entityRef);
    ASSERT_TRUE(hero.canInteract());
    EXPECT_TRUE(controller->showCrosshair().value());
    const auto crosshair = controller->crosshair().value();
    ASSERT_TRUE(crosshair);
    const Handle<Transform> line = local->character()->binding->crosshairLine();
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->node().activeSelf());
    // Placed from the barrel, where the crosshair's own transform stands.
    const Vector2 barrel = crosshair.get().crosshair->transform().position().xy();
    const Vector2 end = crosshair.get().crosshair->position();
    ASSERT_GT(Vector2::distance(barrel, end), 0.5f);
    EXPECT_LT(Vector2::distance(line->position().xy(), (barrel + end) / 2), 0.01f);
    EXPECT_NEAR(line->localScale().y, Vector2::distance(barrel, end) / 2, 0.01f);

    EXPECT_TRUE(crosshair.get().crosshair->things->node().activeSelf());

    hero.spawnState = SpawnState::Dead;
    controller->update(match->game(), EntityRefCharacter::None);
    EXPECT_FALSE(controller->showCrosshair().value());
    EXPECT_FALSE(line->node().activeSelf());
    EXPECT_FALSE(crosshair.get().crosshair->things->node().activeSelf()) << "placed, but without its marks";
}

// The shoot button fills over the wait between and after attacks, from empty as the wait starts to full as it ends;
// no other wait, nor one of no length, shows on it.
TEST_F(PlayerControllerTest, TheWeaponCooldownRunsOverTheWaitsBetweenAndAfterAttacksOnly) {
    start();
    Character c = *f().GetAllCharacters().begin();
    const std::int32_t now = f().NumberGame();
    struct Case {
        WaitType type;
        std::int32_t startedAt, endsAt;
        Option<float> cooldown;
    };
    for (const Case& k :
         {Case{WaitType::BetweenAttacks, now - 10, now + 30, some(0.75f)},
          Case{WaitType::AfterAttacks, now, now + 20, some(1.f)},
          Case{WaitType::AfterAttacks, now - 20, now, some(0.f)},
          Case{WaitType::BeforeAttacks, now - 10, now + 30, None},
          Case{WaitType::AttackFrame, now - 10, now + 30, None}, Case{WaitType::WeaponSwitch, now - 10, now + 30, None},
          Case{WaitType::BetweenAttacks, now, now, None}}) {
        c.waitState = WaitState(WeaponType{}, k.type, k.startedAt, k.endsAt);
        EXPECT_EQ(PlayerController::weaponCooldown(f(), c), k.cooldown) << toText(k.type) << " " << k.startedAt - now;
    }
    c.waitState = None;
    EXPECT_EQ(PlayerController::weaponCooldown(f(), c), None);
}

// The local character's weapon points where its own input last aimed, as the relay brings the others' aims.
TEST_F(PlayerControllerTest, TheLocalViewTakesTheAimOfTheLocalInput) {
    start();
    kestrum::Input::settings().touchSupported = false;
    LocalInputSO::Init input(*create<LocalInputSO>(), LocalInputSO::Args::empty());
    restart(hud, input);
    spawnAll();
    Character& hero = *f().GetCharacter(local->character()->entityRef);
    LocalInputSO::Init::fakeAim() = true;
    for (int i = 0; i < 20 && input.lastAim() == 0; ++i) input.pollInput(match->game(), 0, hero, f(), *local);
    LocalInputSO::Init::fakeAim() = false;
    ASSERT_NE(input.lastAim(), 0);
    controller->update(match->game(), EntityRefCharacter::None);
    EXPECT_FLOAT_EQ(local->character()->binding->lastAimFromCorvex, input.lastAim().asFloat());
    controller.reset();
}

// A respawn tells the camera to jump to the character in the one update that sees the new incarnation, and to ease
// again from the next.
TEST_F(PlayerControllerTest, ARespawnMakesTheCameraJumpOnce) {
    start();
    spawnAll();
    play(2);
    std::vector<bool> resets;
    const auto heard = viewport.asVal().subscribeWithoutEmit(tracker, [&](const Option<Viewport>& shown) {
        if (shown && shown.get().player()) resets.push_back(shown.get().player().get().resetState);
    });
    controller->update(match->game(), EntityRefCharacter::None);
    EXPECT_THAT(resets, IsEmpty()) << "the same incarnation";
    Character& hero = *f().GetCharacter(local->character()->entityRef);
    ++hero.incarnationNumber.number;
    for (int i = 0; i < 3; ++i) controller->update(match->game(), EntityRefCharacter::None);
    EXPECT_THAT(resets, ElementsAre(true, false));
}

// The spawn is heard once as a character starts to spawn, however many updates its spawning lasts, and again at its
// next spawn.
TEST_F(PlayerControllerTest, ASpawnSoundsOnceForEachTimeTheCharacterSpawns) {
    start();
    spawnAll();
    play(2);
    SoundSystem::create(viewport.asVal(), {});
    const auto spawn = Resources::require<GameplaySoundSimple>("sounds/character/spawn");
    const auto heard = [&] {
        const auto sources = findObjectsOfType<AudioSource>();
        return std::count_if(sources.begin(), sources.end(), [&](const auto& source) {
            return source->isPlaying() && std::ranges::find(spawn->clips, source->clip) != spawn->clips.end();
        });
    };
    Character& hero = *f().GetCharacter(local->character()->entityRef);
    ASSERT_EQ(hero.spawnState, SpawnState::Alive);
    std::vector<long> spawns;
    for (const SpawnState state : {SpawnState::Spawning, SpawnState::Spawning, SpawnState::Spawning, SpawnState::Alive,
                                   SpawnState::Spawning, SpawnState::Spawning}) {
        hero.spawnState = state;
        controller->update(match->game(), EntityRefCharacter::None);
        spawns.push_back(heard());
    }
    EXPECT_THAT(spawns, ElementsAre(1, 1, 1, 1, 2, 2));
    SoundSystem::instance().dispose();
}

// A kill is told in the feed by both names and shows the killer to its victim;
// a kill by the shown character plays its kill effects; a death by one's own
// hand, or by nothing, is told as killing oneself and shows the victim itself.
TEST_F(PlayerControllerTest, ADeathIsToldInTheFeedAndShowsItsKillerToTheVictim) {
    HeardHud heard;
    start();
    restart(heard, noOp);
    spawnAll();
    play(1);
    const EntityRefCharacter you = local->character()->entityRef;
    const Character& hero = *f().GetCharacter(you);
    EntityRefCharacter enemy = EntityRefCharacter::None;
    for (const Character& c : f().GetAllCharacters())
        if (c.isEnemyWith(hero)) enemy = c.entityRef();
    ASSERT_NE(enemy, EntityRefCharacter::None);
    const std::string yours = hero.name(f()), theirs = f().GetCharacter(enemy)->name(f());
    using Source = PlayerControllerHud::DeathSource;

    controller->onCharacterDeath({you, KillerData{enemy, None}});
    EXPECT_THAT(heard.feed, ElementsAre(theirs + " killed " + yours + "!"));
    ASSERT_EQ(heard.killedBy.size(), 1u);
    EXPECT_EQ(heard.killedBy[0].userName, theirs);
    EXPECT_EQ(heard.killedBy[0].deadFrom, Source::Enemy);
    EXPECT_TRUE(heard.killedBy[0].isBot);
    EXPECT_THAT(heard.kills, IsEmpty());

    controller->onCharacterDeath({enemy, KillerData{you, None}});
    EXPECT_EQ(heard.feed.back(), yours + " killed " + theirs + "!");
    EXPECT_EQ(heard.killedBy.size(), 1u) << "the victim is not the shown character";
    EXPECT_THAT(heard.kills, ElementsAre(false));

    controller->onCharacterDeath({you, KillerData{you, None}});
    controller->onCharacterDeath({you, {}});
    EXPECT_THAT(heard.feed,
                ElementsAre(testing::_, testing::_, yours + " killed himself!", yours + " killed himself!"));
    ASSERT_EQ(heard.killedBy.size(), 3u);
    for (const auto& screen : {heard.killedBy[1], heard.killedBy[2]}) {
        EXPECT_EQ(screen.userName, yours);
        EXPECT_EQ(screen.deadFrom, Source::Suicide);
    }
    EXPECT_THAT(heard.kills, ElementsAre(false, false));
}

// A damage number shows for the damaged character and, where another character
// did it, for that one too, so that each player sees the numbers of the damage
// it takes and deals; heals, armour and ammunition show their own.
TEST_F(PlayerControllerTest, ANumberShowsForTheDamagedAndForWhoDamagedIt) {
    HeardHud heard;
    start();
    restart(heard, noOp);
    spawnAll();
    play(1);
    const DetrixCharacterInstance& yours = *local->character();
    const DetrixCharacterInstance& theirs = *controller->getRemotePlayers().front()->character();
    const auto by = [](const DetrixCharacterInstance& attacker) {
        return DamageSourceRef::character({attacker.entityRef, DamageSourceRefCharacterType::Ranged, {}});
    };
    using Number = HeardHud::Number;

    controller->onDamageIndicator({theirs.entityRef, by(yours), {30, 5}, true});
    EXPECT_THAT(heard.numbers, ElementsAre(Number{35, IndicatorType::Headshot, theirs.binding.get()},
                                           Number{35, IndicatorType::Headshot, yours.binding.get()}));
    heard.numbers.clear();
    controller->onDamageIndicator({yours.entityRef, by(yours), {10, 0}, false});
    controller->onDamageIndicator({yours.entityRef, DamageSourceRef::environment(), {4, 0}, false});
    EXPECT_THAT(heard.numbers, ElementsAre(Number{10, IndicatorType::HealthLost, yours.binding.get()},
                                           Number{4, IndicatorType::HealthLost, yours.binding.get()}));
    heard.numbers.clear();
    controller->onCharacterHeal({yours.entityRef, 20, HealType::Lifesteal});
    controller->onCharacterGainArmor({theirs.entityRef, 7});
    controller->onAmmoPickup({yours.entityRef, 3});
    EXPECT_THAT(heard.numbers, ElementsAre(Number{20, IndicatorType::HealthGained, yours.binding.get()},
                                           Number{7, IndicatorType::ArmorGet, theirs.binding.get()},
                                           Number{3, IndicatorType::AmmoGet, yours.binding.get()}));
}

TEST_F(PlayerControllerTest, TheTimeTextShowsMinutesAndTheNextWave) {
    start(GameMode::Defender);
    auto label = spawn("{Text: {}}")->getComponent<Text>();
    struct Case {
        std::int32_t seconds;
        bool overtime;
        std::string text;
    };
    for (const Case& c :
         {Case{59, false, " 0:59\n"}, Case{600, false, "10:00\n"}, Case{5, true, "OT 0:05\n"}, Case{-1, false, ""}}) {
        f().Global().gameModeState.defender().nextWaveAt = 0;
        PlayerController::updateTimeText(*label, f(), c.seconds, c.overtime, "OT");
        EXPECT_EQ(label->text(), c.text) << c.seconds;
    }
    // The game clock counts 60ths of a second.
    f().Global().gameModeState.defender().nextWaveAt = f().NumberGame() + 125 * 60;
    PlayerController::updateTimeText(*label, f(), 59, false, "");
    EXPECT_EQ(label->text(), " 0:59\n<size=40%>\nNext wave in:  2:05\n");
}

} // namespace
} // namespace game
