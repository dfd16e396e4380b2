#include "game/character/character_view.h"

#include <set>

#include "core/math/color_exts.h"
#include "game/character/animations/character_animator.h"
#include "game/character/appearance.h"
#include "game/character/markers.h"
#include "game/character/objective_indicator.h"
#include "game/character/plates.h"
#include "game/components/items/weapon_item.h"
#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/match/camera/character_camera.h"
#include "game/match/camera/kept_in_sight.h"
#include "game/match/hud/game_window.h"
#include "game/match/player/camera_shake_controller.h"
#include "game/match/player/viewport.h"
#include "game/sounds/gameplay_sound.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/text/text.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/data/assets.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/modes/bombing_run_system.h"
#include "sim/systems/modes/ctf_system.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// A match of bots, each with a view, under a camera that sees the whole map.
class CharacterViewTest : public DatabaseTest {
protected:
    void start(GameMode mode = GameMode::TeamDeathmatch, int seed = 1) {
        for (const auto& view : std::exchange(views, {})) view->destroy();
        const auto pairs = playablePairs(KestrumDB::content());
        const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.second == mode; });
        match = std::make_unique<BotMatch>(KestrumDB::content(), BotMatchSettings{pair->first, mode, seed});
        for (int i = 0; i < 200; ++i) match->step();
        for (const Character& c : f().GetAllCharacters()) {
            binding = instantiate(GetKestrumAsset(c.data)->characterTemplate.get());
            views.push_back(
                CharacterView::create(*binding, f(), c, {}, {match->game(), particles, shake, config, camera}));
            hero = c;
        }
    }

    void play(int steps) {
        for (int i = 0; i < steps; ++i) {
            match->step();
            auto view = views.begin();
            for (const Character& c : f().GetAllCharacters()) (*view++)->update(f(), c, hero, {});
            particles.update();
            step(1, 1 / 30.f);
        }
    }

    const Frame& f() const { return match->frame(); }
    CharacterView& view() const { return *views.back(); }
    SkeletonAnimation& body() const { return *binding->getComponentInChildren<SkeletonAnimation>(); }
    void show(const Character& you) { view().update(f(), hero, you, {.respawnedOrTeleported = true}); }
    /// The hero shown alive, with no ability running, and the view of the weapon it holds.
    Handle<RangedWeaponItem> showAlive() {
        hero.spawnState = SpawnState::Alive;
        hero.ability.active = false;
        show(hero);
        return view().lastRangedWeapon().item;
    }

    Handle<GameConfigAsset> config = GameConfigAsset::instance();
    Handle<Camera> camera = spawn("{position: [0, 0, -300], Camera: {}, CameraShaker: {}}")->getComponent<Camera>();
    PooledParticlesController particles{BakedParticlesSO::Init(*create<BakedParticlesSO>())};
    CameraShakeController shake{camera->getComponent<CameraShaker>(), 50, {}, tracker};
    std::unique_ptr<BotMatch> match;
    std::vector<std::shared_ptr<CharacterView>> views;
    /// The last view's, and a copy of its character for the test to change.
    Handle<CharacterBinding> binding;
    Character hero;
};

TEST_F(CharacterViewTest, FollowsItsCharacterThroughEachModeWithMarkers) {
    int seed = 0;
    for (const auto mode :
         {GameMode::Deathmatch, GameMode::BombingRun, GameMode::CaptureTheFlag, GameMode::Payload, GameMode::Harvest}) {
        start(mode, ++seed);
        play(300);
        const auto position = f().GetCharacter(hero.entityRef())->transform2D.position;
        EXPECT_NEAR(view().centerPosition().x, position.x.asFloat(), 2) << toText(mode);
        EXPECT_NEAR(view().centerPosition().y, position.y.asFloat(), 2) << toText(mode);
    }
}

// The first rule that holds decides: frozen over dead, dead over hanging, hanging over the zip line, the zip line over
// a slide, and on the ground the way it moves.
TEST_F(CharacterViewTest, TheAnimationStateIsTheFirstThatHolds) {
    start();
    using State = CharacterAnimationsBinding::State;
    struct Case {
        const char* what;
        void (*set)(Character&);
        MovementType movement;
        State state;
    };
    const Case cases[] = {
        {"frozen and dead",
         [](Character& c) { c.coldEffectData.iceCubeHealth = FP(1), c.spawnState = SpawnState::Dead; },
         MovementType::Still, State::Frozen},
        {"dead on a ledge", [](Character& c) { c.spawnState = SpawnState::Dead, c.ledgeState = LedgeState::Left; },
         MovementType::Still, State::Dead},
        {"on a ledge and a line", [](Character& c) { c.ledgeState = LedgeState::Left, c.zipLineId = 1; },
         MovementType::Still, State::Hanging},
        {"on a line and sliding", [](Character& c) { c.zipLineId = 1, c.wallSlideState = WallSlideState::SlidingDown; },
         MovementType::Left, State::ZipLine},
        {"sliding on the ground",
         [](Character& c) { c.wallSlideState = WallSlideState::SlidingDown, c.jumpState = JumpState::Grounded; },
         MovementType::Left, State::WallSlide},
        {"running", [](Character& c) { c.jumpState = JumpState::Grounded; }, MovementType::Right, State::Run},
        {"turning on the spot", [](Character& c) { c.jumpState = JumpState::Grounded; }, MovementType::FaceLeft,
         State::Idle},
    };
    for (const auto& c : cases) {
        Character character = hero;
        character.spawnState = SpawnState::Alive;
        character.coldEffectData.iceCubeHealth = FP(0);
        character.ledgeState = LedgeState::None;
        character.zipLineId = 0;
        character.wallSlideState = WallSlideState::None;
        c.set(character);
        EXPECT_EQ((Appearance{*binding, f(), character}.animationState(c.movement)), c.state) << c.what;
    }
}

TEST_F(CharacterViewTest, ACharacterFacingLeftIsShownMirrored) {
    start();
    play(2);
    for (const bool right : {true, false, true}) {
        hero.isFacingRight = right;
        showAlive();
        EXPECT_EQ(binding->transformToScale->localScale().x, right ? 1 : -1) << (right ? "right" : "left");
    }
}

// Team deathmatch counts no score of a character's own: its badge stays hidden.
TEST_F(CharacterViewTest, WithoutAScoreTheBadgeIsHidden) {
    start();
    play(2);
    showAlive();
    EXPECT_FALSE(binding->score->activeSelf());
}

TEST_F(CharacterViewTest, EveryCharacterCanShowEveryEventAndItsAbility) {
    start();
    for (const auto& asset : config->charactersData.characters) {
        hero.data = &asset->Settings();
        binding = instantiate(asset->characterTemplate.get());
        views.push_back(
            CharacterView::create(*binding, f(), hero, {}, {match->game(), particles, shake, config, camera}));
        for (const auto& effect : enumEntries<CharacterEffectType>())
            view().onEffect(CharacterEffectType(effect.value));
        for (const auto& action : enumEntries<CharacterAction>())
            view().simpleCharacterAction(hero, CharacterAction(action.value));
        for (const bool active : {true, false}) {
            hero.ability = {active, f().NumberGame() + 60};
            show(hero);
            view().onAbility(hero, active);
            view().weaponWait(WaitType::AfterAttacks, *hero.getMeleeWeapon(f()), hero, hero.techs(f()));
            EXPECT_NE(body().state().current(CharacterAnimationsBinding::TRACK_SHOOTING), nullptr);
            step();
        }
    }
}

TEST_F(CharacterViewTest, AWeaponAnimationLastsItsWaitAndAWaitOfZeroPlaysNothing) {
    start();
    play(2);
    RangedWeaponData weapon;
    const auto& oneShot = body().state().current(CharacterAnimationsBinding::TRACK_SHOOTING);
    view().weaponWait(WaitType::WeaponSwitch, weapon, hero, hero.techs(f()));
    EXPECT_EQ(oneShot, nullptr);

    weapon.switchCooldown.time = detrix::Duration(15);
    view().weaponWait(WaitType::WeaponSwitch, weapon, hero, hero.techs(f()));
    step(4, 0.1f);
    EXPECT_NE(oneShot, nullptr);
    step(2, 0.1f);
    EXPECT_EQ(oneShot, nullptr);
}

// In capture the flag, while both flags stand at home and the character carries neither, no arrow points at its own
// flag or at where to bring a flag home.
TEST_F(CharacterViewTest, WhileBothFlagsAreHomeNoArrowPointsAtTheOwnFlagOrHome) {
    start(GameMode::CaptureTheFlag);
    const auto* settings = FrameExts::isCaptureTheFlag(f());
    ASSERT_TRUE(settings);
    const auto flags = GameModeCTFSystem::ctfState(f(), *settings);
    ASSERT_EQ(flags.flagA.flagOwner, CTFState::FlagOwner::SpawnPoint);
    ASSERT_EQ(flags.flagB.flagOwner, CTFState::FlagOwner::SpawnPoint);
    ASSERT_TRUE(hero.team.isSome());
    show(hero);
    EXPECT_FALSE(binding->myFlagIndicator->renderer->enabled());
    EXPECT_FALSE(binding->targetIndicator->renderer->enabled());
}

// The ball's carrier is pointed at the other team's gate, in the target's colour.
TEST_F(CharacterViewTest, TheBallsCarrierIsPointedAtTheOtherTeamsGate) {
    start(GameMode::BombingRun);
    const auto* settings = FrameExts::isBombingRun(f());
    ASSERT_TRUE(settings);
    // A guard against a hang: bots pick the ball up well within it.
    for (int i = 0; i < 20000 && !GameModeBombingRunSystem::ballState(f(), *settings).character; ++i) match->step();
    const Character* carrier = GameModeBombingRunSystem::ballState(f(), *settings).character;
    ASSERT_TRUE(carrier && carrier->team.isSome());
    auto view = views.begin();
    for (const Character& c : f().GetAllCharacters()) {
        if (c.entityRef() == carrier->entityRef()) break;
        ++view;
    }
    ASSERT_NE(view, views.end());
    (*view)->update(f(), *carrier, *carrier, {.respawnedOrTeleported = true});
    const auto& arrow = *(*view)->binding()->targetIndicator;
    const auto angleTo = [&](FPVector2 gate) {
        const Vector2 delta = toVector2(gate) - arrow.transform().position().xy();
        return std::atan2(delta.y, delta.x) * math::rad2Deg;
    };
    const bool teamA = carrier->team.value() == Team::A;
    const float theirs = angleTo(teamA ? settings->teamBGate : settings->teamAGate);
    const float ours = angleTo(teamA ? settings->teamAGate : settings->teamBGate);
    // Degrees apart, either way round.
    const auto apart = [](float a, float b) { return std::abs(std::remainder(a - b, 360.f)); };
    ASSERT_GT(apart(theirs, ours), 10);
    EXPECT_LT(apart(arrow.transform().localEulerAngles().z, theirs), 1);
    EXPECT_EQ(arrow.renderer->color, (*view)->binding()->targetColor);
}

// A ready gun that points shows its laser in the enemy's colour to the character's enemies and in the friend's to
// everyone else, itself too; a weapon in a wait, one without a pointer and one that fires rays show none.
TEST_F(CharacterViewTest, AReadyPointerShowsTheEnemysLaserToEnemiesAndTheFriendsToTheRest) {
    start();
    const auto weapon = [](std::string_view name) {
        return KestrumDB::findByPath("db/weapons/" + std::string(name)).as<RangedWeaponDataAsset>();
    };
    // The shipped pointers are on guns that fire rays.
    const auto pistol = weapon("pistol"), sniper = weapon("sniper"), rockets = weapon("rocket_launcher");
    ASSERT_TRUE(pistol && sniper && rockets && sniper->showLaserPointer && !rockets->showLaserPointer);
    pistol->showLaserPointer = true;
    hero.spawnState = SpawnState::Alive;
    hero.waitState = None;
    if (hero.isTargetingOppositeDirection(f().input(hero))) hero.isFacingRight = !hero.isFacingRight;
    // Each laser as shown: on, and stretched out from the gun.
    const auto lasers = [&](const Character& you, const RangedWeaponDataAsset& held) {
        const std::array laser{binding->laserPointerEnemy, binding->laserPointerTeammate};
        for (const auto& node : laser) node->transform().setLocalScale({0, 1, 1});
        updateLaserPointer(*binding, f(), you, hero, held, view().position().xy(), FP());
        const auto shown = [](const auto& node) { return node->activeSelf() && node->transform().localScale().x > 0; };
        return std::array{shown(laser[0]), shown(laser[1])};
    };
    int enemies = 0;
    for (const Character& you : f().GetAllCharacters()) {
        const bool enemy = you.isEnemyWith(hero);
        enemies += enemy;
        EXPECT_EQ(lasers(you, *pistol), (std::array{enemy, !enemy})) << toText(you.type);
        EXPECT_EQ(lasers(you, *sniper), (std::array{false, false}));
        EXPECT_EQ(lasers(you, *rockets), (std::array{false, false}));
    }
    EXPECT_GT(enemies, 0);
    hero.waitState = WaitState(WeaponType::Ranged, WaitType::BetweenAttacks, 0, 10);
    EXPECT_EQ(lasers(hero, *pistol), (std::array{false, false})) << "in a wait";
    pistol->showLaserPointer = false;
}

TEST_F(CharacterViewTest, AnInvisibleCharacterIsHiddenFromEnemiesAndFaintToFriends) {
    start();
    play(2);
    hero.data = &KestrumDB::findByPath("db/characters/hush").as<CharacterDataAsset>()->Settings();
    hero.spawnState = SpawnState::Alive;
    hero.ability = {true, f().NumberGame() + 60};
    hero.team = Team::A;
    show(hero);
    EXPECT_FLOAT_EQ(body().skeleton().color.a, 0.2f);
    EXPECT_TRUE(binding->uiToHideInvisible.front()->activeSelf());

    Character enemy = *f().GetAllCharacters().begin();
    enemy.team = Team::B;
    show(enemy);
    EXPECT_EQ(body().skeleton().color.a, 0);
    EXPECT_EQ(binding->teamGlow->color.a, 0);
    EXPECT_FALSE(binding->uiToHideInvisible.front()->activeSelf());
}

TEST_F(CharacterViewTest, TheGlowTakesItsShapeBySide) {
    start();
    play(2);
    ASSERT_TRUE(binding->teamGlowFriend && binding->teamGlowEnemy);
    ASSERT_NE(binding->teamGlowFriend, binding->teamGlowEnemy);
    hero.spawnState = SpawnState::Alive;
    hero.team = Team::A;
    Character other = *f().GetAllCharacters().begin();
    other.team = Team::B;
    show(other);
    EXPECT_EQ(binding->teamGlow->sprite, binding->teamGlowEnemy);
    other.team = Team::A;
    show(other);
    EXPECT_EQ(binding->teamGlow->sprite, binding->teamGlowFriend);
    // Without teams, even one who shares no team is an enemy.
    other.team = {};
    hero.team = {};
    show(other);
    EXPECT_EQ(binding->teamGlow->sprite, binding->teamGlowEnemy);
}

// Characters who stand close: their names stood over each other and mixed, as "Bot 1t 2", and once the names rose
// clear, their health bars still merged into one. The plate (name, bars and badge) of the view made later rises clear
// above the other, which keeps its place, and comes back down once they stand apart.
TEST_F(CharacterViewTest, ThePlatesOfCharactersWhoStandCloseStayApart) {
    start();
    play(1);
    ASSERT_GE(views.size(), 3u);
    const auto bindingOf = [this](std::size_t i) {
        return views[i]->transform().node().getComponent<CharacterBinding>();
    };
    const auto plateAt = [&](std::size_t i) { return plateOf(*bindingOf(i))->anchoredPosition(); };
    for (std::size_t i = 0; i < views.size(); ++i) {
        views[i]->setName(format("Bot {0}", i + 1));
        views[i]->showUI(false, false, true);
        views[i]->transform().setLocalPosition({100.f * static_cast<float>(i), 0, 0});
    }
    struct Case {
        Vector2 second, third;
    };
    // Where the second and the third stand, the first at the origin: on one spot, a step apart, on a step above it.
    for (const auto& c : {Case{{0, 0}, {200, 0}}, Case{{0.4f, 0}, {200, 0}}, Case{{-0.9f, 0.2f}, {200, 0}},
                          Case{{0, 0}, {0.3f, 0}}, Case{{0.5f, 0}, {-0.5f, 0.1f}}, Case{{1.2f, 0}, {200, 0}}}) {
        SCOPED_TRACE(format("second at {0}, third at {1}", c.second.ToString(), c.third.ToString()));
        views[0]->transform().setLocalPosition({0, 0, 0});
        views[1]->transform().setLocalPosition({c.second, 0});
        views[2]->transform().setLocalPosition({c.third, 0});
        step();
        std::vector<Rect> plates;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto name = shownName(*bindingOf(i));
            const auto plate = shownPlate(*bindingOf(i));
            ASSERT_TRUE(name && plate) << i;
            // The bars are under the name, and the plate holds both.
            EXPECT_GT(plate.get().height, name.get().height * 1.5f) << i;
            for (const Rect& other : plates)
                EXPECT_FALSE(plate.get().overlaps(other)) << i << " " << plate.get().ToString();
            plates.push_back(plate.get());
        }
        EXPECT_EQ(plateAt(0), bindingOf(0)->plateHome());
    }
    views[1]->transform().setLocalPosition({30, 0, 0});
    views[2]->transform().setLocalPosition({60, 0, 0});
    step();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(plateAt(i), bindingOf(i)->plateHome()) << i;
}

// Two plates read as two only with room between them: about a space side by side and a tenth of a name's height
// above each other, on whichever side of the other a plate stands. Each case sets the second plate half that room
// from the first, beside it or over or under it.
TEST_F(CharacterViewTest, ClosePlatesKeepTheirSpacingOnEverySide) {
    start();
    play(1);
    ASSERT_GE(views.size(), 2u);
    const auto bindingOf = [this](std::size_t i) {
        return views[i]->transform().node().getComponent<CharacterBinding>();
    };
    for (std::size_t i = 0; i < views.size(); ++i) {
        views[i]->setName(format("Bot {0}", i + 1));
        views[i]->showUI(false, false, true);
        views[i]->transform().setLocalPosition({100.f * static_cast<float>(i), 0, 0});
    }
    step();
    // Each plate's box from its character's place, while none covers another.
    std::vector<Rect> fromCharacter;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto plate = shownPlate(*bindingOf(i));
        ASSERT_TRUE(plate) << i;
        const Vector2 at = views[i]->transform().localPosition().xy();
        fromCharacter.push_back({plate.get().position() - at, plate.get().size()});
    }
    const auto name = shownName(*bindingOf(1));
    ASSERT_TRUE(name);
    const float space = 0.3f * name.get().height, gap = 0.1f * name.get().height;
    const Rect first = fromCharacter[0], second = fromCharacter[1];

    struct Case {
        const char* where;
        /// Where the second plate's lower left corner stands, the first character at the origin.
        Vector2 corner;
    };
    const Case cases[] = {
        {"right", {first.xMax() + space / 2, first.y}},
        {"left", {first.x - second.width - space / 2, first.y}},
        {"over", {first.x, first.yMax() + gap / 2}},
        {"under", {first.x, first.y - second.height - gap / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        views[0]->transform().setLocalPosition({0, 0, 0});
        views[1]->transform().setLocalPosition({c.corner - second.position(), 0});
        step();
        const Rect a = shownPlate(*bindingOf(0)).get(), b = shownPlate(*bindingOf(1)).get();
        const float apart = std::max(b.x - a.xMax(), a.x - b.xMax()), above = std::max(b.y - a.yMax(), a.y - b.yMax());
        // A hundredth of the room for rounding.
        EXPECT_TRUE(apart >= space * 0.99f || above >= gap * 0.99f)
            << a.ToString() << " and " << b.ToString() << ": " << apart << " apart, " << above << " above";
        // Far apart again between cases, so that each starts from plates at home.
        views[1]->transform().setLocalPosition({100, 0, 0});
        step();
    }
}

// The camera eases what the player must see out from under the on-screen controls: besides the followed character,
// every other character's plate, a name under a control counting as much as a body, and its body.
TEST_F(CharacterViewTest, EveryOtherCharactersPlateAndBodyAreKeptInSight) {
    start();
    play(1);
    ASSERT_GE(views.size(), 3u);
    std::vector<Handle<CharacterBinding>> bindings;
    for (std::size_t i = 0; i < views.size(); ++i) {
        bindings.push_back(views[i]->transform().node().getComponent<CharacterBinding>());
        views[i]->setName(format("Bot {0}", i + 1));
        views[i]->showUI(false, false, true);
        views[i]->transform().setLocalPosition({10.f * static_cast<float>(i), 0, 0});
    }
    step();
    const CharacterBinding& followed = *bindings[1];
    const std::vector<Rect> kept = KeptInSight::shownBesides(&followed);
    const auto keeps = [&](Rect rect) { return std::ranges::count(kept, rect) == 1; };
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const auto plate = shownPlate(*bindings[i]);
        const auto body = bindings[i]->shownBody();
        ASSERT_TRUE(plate && body) << i;
        const bool other = i != 1;
        EXPECT_EQ(keeps(plate.get()), other) << i << " " << plate.get().ToString();
        EXPECT_EQ(keeps(body.get()), other) << i << " " << body.get().ToString();
    }
}

// Eight characters walking together: a plate set beside the stack stood exactly the room's width from a plate above it,
// and the rounding of where they stood made it cover that one in one frame and not in the next, so that it hopped to
// the side and back. Every plate stays below the top display, on the picture and clear of the others, and none comes
// back in one frame to where it stood the frame before.
TEST_F(CharacterViewTest, PlatesOfEightWalkingTogetherStayPutBelowTheTopDisplay) {
    start();
    play(1);
    ASSERT_GE(views.size(), 8u);
    const auto rig = instantiate(Resources::require<SceneNode>("templates/match/camera_rig"));
    CharacterCamera::Init following(rig->getComponent<CharacterCamera>());
    const auto world = following.camera();
    const auto canvas = spawn("{Canvas: {}, CanvasScaler: {referenceResolution: [1920, 1080]}}");
    const auto window =
        instantiate(Resources::require<SceneNode>("templates/hud/game_window"), canvas)->getComponent<GameWindow>();
    window->message->setText("Kill enemies to win!");
    setPlateRoom([&]() -> Option<Rect> { return some(window->roomUnderTopDisplay(*world)); });
    tracker.track([] { setPlateRoom({}); });
    const auto plateNode = [this](std::size_t i) {
        return plateOf(*views[i]->transform().node().getComponent<CharacterBinding>());
    };
    for (std::size_t i = 0; i < 8; ++i) {
        views[i]->setName(format("Bot {0}", i + 1));
        views[i]->showUI(false, false, true);
    }
    const Character followed = *f().GetAllCharacters().begin();
    // A fifth of a unit apart, walking a thirtieth of a unit a frame.
    const auto walk = [&](int frame) {
        for (std::size_t i = 0; i < 8; ++i)
            views[i]->transform().setLocalPosition({0.2f * static_cast<float>(i) + 0.03f * frame, 0, 0});
    };
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}) {
        Screen::setWindowSize(width, height);
        walk(0);
        following.updateForCharacter(*views[0], followed, f(), true);
        step(2);
        const Option<float> top = window->topDisplayBottom();
        ASSERT_TRUE(top);
        std::vector<Rect> plates;
        for (std::size_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(format("{0}x{1}, plate {2}", width, height, i));
            const auto plate = shownPlate(*views[i]->transform().node().getComponent<CharacterBinding>());
            ASSERT_TRUE(plate);
            const Rect shown = Rect::minMax(world->worldToScreenPoint({plate.get().min(), 0}).xy(),
                                            world->worldToScreenPoint({plate.get().max(), 0}).xy());
            EXPECT_LE(shown.yMax(), top.get()) << shown.ToString();
            EXPECT_GE(shown.x, 0) << shown.ToString();
            EXPECT_LE(shown.xMax(), static_cast<float>(width)) << shown.ToString();
            for (const Rect& other : plates) EXPECT_FALSE(plate.get().overlaps(other)) << plate.get().ToString();
            plates.push_back(plate.get());
        }
        // Each plate's places, a new one whenever it moves.
        std::vector<std::vector<Vector2>> places(8);
        for (int frame = 1; frame <= 60; ++frame) {
            walk(frame);
            step(1);
            for (std::size_t i = 0; i < 8; ++i) {
                const Vector2 now = plateNode(i)->anchoredPosition();
                auto& seen = places[i];
                if (!seen.empty() && (now - seen.back()).magnitude() < 0.01f) continue;
                if (seen.size() >= 2) {
                    EXPECT_GT((now - seen[seen.size() - 2]).magnitude(), 0.01f)
                        << width << "x" << height << ", plate " << i << " at frame " << frame << " went back from "
                        << seen.back().ToString() << " to " << now.ToString();
                }
                seen.push_back(now);
            }
        }
    }
}

// Four characters together at 1280x720: their stacked plates climbed into the top of the picture, one behind the
// clock's box and one under the mode's message. Under the match's camera, following the first of them, and the match's
// HUD, every plate now stays below the top display, clear of the others, at every window shape; a plate that has no
// room above stands beside the others, and one over a character who stands under the display comes down under it.
TEST_F(CharacterViewTest, StackedPlatesStayBelowTheTopDisplayAtEveryWindowShape) {
    start();
    play(1);
    ASSERT_GE(views.size(), 4u);
    const auto rig = instantiate(Resources::require<SceneNode>("templates/match/camera_rig"));
    CharacterCamera::Init following(rig->getComponent<CharacterCamera>());
    const auto world = following.camera();
    const auto canvas = spawn("{Canvas: {}, CanvasScaler: {referenceResolution: [1920, 1080]}}");
    const auto window =
        instantiate(Resources::require<SceneNode>("templates/hud/game_window"), canvas)->getComponent<GameWindow>();
    window->message->setText("Kill enemies to win!");
    setPlateRoom([&]() -> Option<Rect> { return some(window->roomUnderTopDisplay(*world)); });
    tracker.track([] { setPlateRoom({}); });
    const auto bindingOf = [this](std::size_t i) {
        return views[i]->transform().node().getComponent<CharacterBinding>();
    };
    for (std::size_t i = 0; i < views.size(); ++i) {
        views[i]->setName(format("Bot {0}", i + 1));
        views[i]->showUI(false, false, true);
        views[i]->transform().setLocalPosition({100.f * static_cast<float>(i), 0, 0});
    }
    const Character followed = *f().GetAllCharacters().begin();
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}) {
        Screen::setWindowSize(width, height);
        for (std::size_t i = 0; i < 4; ++i)
            views[i]->transform().setLocalPosition({0.2f * static_cast<float>(i), 0, 0});
        following.updateForCharacter(*views[0], followed, f(), true);
        step(2);
        const Option<float> top = window->topDisplayBottom();
        ASSERT_TRUE(top) << "the clock and the message show";
        std::vector<Rect> plates;
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(format("{0}x{1}, plate {2}", width, height, i));
            const auto plate = shownPlate(*bindingOf(i));
            ASSERT_TRUE(plate);
            const Rect shown = Rect::minMax(world->worldToScreenPoint({plate.get().min(), 0}).xy(),
                                            world->worldToScreenPoint({plate.get().max(), 0}).xy());
            EXPECT_LE(shown.yMax(), top.get()) << shown.ToString() << " under the top display's edge";
            EXPECT_GE(shown.x, 0) << shown.ToString();
            EXPECT_LE(shown.xMax(), static_cast<float>(width)) << shown.ToString();
            for (const Rect& other : plates) EXPECT_FALSE(plate.get().overlaps(other)) << plate.get().ToString();
            plates.push_back(plate.get());
        }
        // One standing high, under the top display, over the others: its plate comes down under the display too.
        views[3]->transform().setLocalPosition({1, window->roomUnderTopDisplay(*world).yMax() - 1.5f, 0});
        step(2);
        const auto high = shownPlate(*bindingOf(3));
        ASSERT_TRUE(high);
        EXPECT_LE(world->worldToScreenPoint({high.get().max(), 0}).y, top.get()) << width << "x" << height;
        // Apart again, each stands at its own place.
        for (std::size_t i = 0; i < 4; ++i)
            views[i]->transform().setLocalPosition({30.f * static_cast<float>(i), 0, 0});
        step();
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(plateOf(*bindingOf(i))->anchoredPosition(), bindingOf(i)->plateHome());
    }
}

// The easing measures only the characters that can show near the view: one that stands far past it is left out, and
// one beside its edge, whose plate may reach in, is kept.
TEST_F(CharacterViewTest, OnlyCharactersNearTheViewAreMeasuredForTheEasing) {
    start();
    play(1);
    ASSERT_GE(views.size(), 3u);
    std::vector<Handle<CharacterBinding>> bindings;
    for (std::size_t i = 0; i < 3; ++i) {
        bindings.push_back(views[i]->transform().node().getComponent<CharacterBinding>());
        views[i]->setName(format("Bot {0}", i + 1));
        views[i]->showUI(false, false, true);
    }
    for (std::size_t i = 3; i < views.size(); ++i) views[i]->transform().setLocalPosition({500, 500, 0});
    const Rect view = Rect::minMax({-10, -5}, {10, 5});
    // The followed in the middle, one just past the right edge, one far beyond it.
    views[0]->transform().setLocalPosition({0, 0, 0});
    views[1]->transform().setLocalPosition({12, -6, 0});
    views[2]->transform().setLocalPosition({60, 0, 0});
    step();
    const auto kept = KeptInSight::shownBesides(bindings[0].get(), some(view));
    const auto keeps = [&](std::size_t i) {
        return std::ranges::count(kept, bindings[i]->shownBody().get()) == 1 &&
               std::ranges::count(kept, shownPlate(*bindings[i]).get()) == 1;
    };
    EXPECT_TRUE(keeps(1)) << "beside the edge";
    EXPECT_FALSE(keeps(2)) << "far beyond it";
    EXPECT_EQ(std::ranges::count(KeptInSight::shownBesides(bindings[0].get()), bindings[2]->shownBody().get()), 1)
        << "without a view, every one";
}

// The camera asks every frame where each body shows, and searching each view's nodes for its skeletons cost a tenth
// of the frame: they are found once. A body turned off takes no room, and one destroyed and another put in its place,
// as a new body is, shows where the new one stands.
TEST_F(CharacterViewTest, TheShownBodyIsTheOneUnderTheViewNowAndOnlyWhileItIsOn) {
    start();
    play(1);
    const auto first = binding->getComponentInChildren<SkeletonAnimation>();
    ASSERT_TRUE(first && binding->shownBody());
    const Rect before = binding->shownBody().get();

    first->node().setActive(false);
    EXPECT_FALSE(binding->shownBody()) << "off";
    first->node().setActive(true);
    EXPECT_EQ(binding->shownBody(), some(before));

    // A copy of it three units to the right, in place of it.
    const auto copy =
        instantiate(Handle<SceneNode>(first->node()), Handle<SceneNode>(first->transform().parent()->node()));
    copy->transform().setPosition(first->transform().position() + Vector3(3, 0, 0));
    destroy(first->node());
    step();
    ASSERT_FALSE(first);
    const auto after = binding->shownBody();
    ASSERT_TRUE(after);
    EXPECT_NEAR(after.get().center().x, before.center().x + 3, 0.5f) << after.get().ToString();
    EXPECT_NEAR(after.get().width, before.width, 0.5f);
}

// A character's name and glow take your team's colour when it is on your side and the enemy's when it is not.
TEST_F(CharacterViewTest, TheNameAndTheGlowTakeTheColourOfTheSide) {
    start();
    int teammates = 0, enemies = 0;
    for (const Character& you : f().GetAllCharacters()) {
        SCOPED_TRACE(toText(you.type));
        show(you);
        const bool mate = equals(you.team, hero.team);
        (mate ? teammates : enemies) += 1;
        const Color side = ColorExts::withAlpha(mate ? binding->yourTeamColor : binding->enemyTeamColor, 1);
        EXPECT_EQ(ColorExts::withAlpha(binding->teamGlow->color, 1), side);
        EXPECT_EQ(ColorExts::withAlpha(binding->nameText->color(), 1), side);
    }
    EXPECT_GT(teammates, 0);
    EXPECT_GT(enemies, 0);
}

// A character's weapon shows while it is alive and goes with its death.
TEST_F(CharacterViewTest, TheWeaponShowsOnlyWhileTheCharacterIsAlive) {
    start();
    const auto weapon = showAlive();
    ASSERT_TRUE(weapon);
    EXPECT_TRUE(weapon->node().activeSelf());
    hero.spawnState = SpawnState::Dead;
    show(hero);
    EXPECT_FALSE(weapon->node().activeSelf());
}

TEST_F(CharacterViewTest, BarsShowOverhealAndAPartlyFilledBullet) {
    start();
    step();
    binding->updateBars({150, 100}, {0, 100}, CharacterBars::Relation::Enemy);
    EXPECT_FLOAT_EQ(binding->hpFill->fillAmount(), 1);
    EXPECT_FLOAT_EQ(binding->overhealthFill->fillAmount(), 1 / 3.f);

    binding->showAmmo({16, 30});
    const auto bullets = binding->bulletContainer->getComponentsInChildren<UIAmmoBullet>();
    ASSERT_EQ(bullets.size(), 12u);
    EXPECT_FLOAT_EQ(bullets[5]->fill->fillAmount(), 1);
    EXPECT_NEAR(bullets[6]->fill->fillAmount(), 0.4f, 1e-5);
    binding->showAmmo({0, 0});
    EXPECT_TRUE(binding->bulletContainer->getComponentsInChildren<UIAmmoBullet>().empty());
}

// The own health bar is steady from half on, pulses toward the middle colour below half and toward the low colour
// below 30%.
TEST_F(CharacterViewTest, TheOwnHealthBarPulsesBelowHalfAndMoreBelowThirtyPercent) {
    start();
    step();
    for (const auto& [hp, pulses] : {std::pair{60, false}, {45, true}, {30, true}, {20, true}}) {
        std::set<std::tuple<float, float, float>> seen;
        for (int frame = 0; frame < 12; ++frame) {
            binding->updateBars({hp, 100}, {0, 100}, CharacterBars::Relation::You);
            const Color c = binding->hpFill->color();
            seen.insert({std::round(c.r * 100), std::round(c.g * 100), std::round(c.b * 100)});
            step(1, 0.017f);
        }
        EXPECT_EQ(seen.size() > 1, pulses) << hp;
    }
}

TEST_F(CharacterViewTest, TheArmourBarUnfoldsWithArmourAndFoldsAwayWithout) {
    start();
    const auto armor = binding->armor;
    EXPECT_FALSE(armor->activeSelf());
    binding->updateBars({100, 100}, {40, 100}, CharacterBars::Relation::Enemy);
    step();
    EXPECT_TRUE(armor->activeSelf());
    EXPECT_LT(armor->transform().localScale().y, 1);
    step(12);
    EXPECT_FLOAT_EQ(armor->transform().localScale().y, 1);
    EXPECT_FLOAT_EQ(binding->armorFill->fillAmount(), 0.4f);

    binding->updateBars({100, 100}, {0, 100}, CharacterBars::Relation::Enemy);
    step(3);
    EXPECT_TRUE(armor->activeSelf());
    step(12);
    EXPECT_FALSE(armor->activeSelf());
}

// A hit tints the character, its weapon too, in the getting-hit colour for the hit's cooldown, and then lets go.
TEST_F(CharacterViewTest, AHitTintsTheCharacterForItsCooldown) {
    start();
    const auto weapon = showAlive();
    ASSERT_TRUE(weapon);
    const Color before = weapon->renderer->color;
    const auto& hit = config->charactersData.gettingHitData;
    ASSERT_NE(ColorExts::withAlpha(before, 1), ColorExts::withAlpha(hit.color, 1));
    view().damage(true);
    show(hero);
    EXPECT_EQ(ColorExts::withAlpha(weapon->renderer->color, 1), ColorExts::withAlpha(hit.color, 1));
    step(1, hit.cooldown.seconds() + 0.01f);
    show(hero);
    EXPECT_EQ(weapon->renderer->color, before);
    // A death's tint goes over a hit's.
    view().damage(true);
    hero.spawnState = SpawnState::Dead;
    hero.diedInFrame = f().NumberGame();
    show(hero);
    EXPECT_NE(ColorExts::withAlpha(body().skeleton().color, 1), ColorExts::withAlpha(hit.color, 1));
}

TEST_F(CharacterViewTest, DamageOverTimeGetsFeedbackOncePerTimeout) {
    start();
    EXPECT_FALSE(view().isDamageDOTTimeOuted());
    EXPECT_TRUE(view().isDamageDOTTimeOuted());
    step(1, config->charactersData.timeoutDOT.seconds() + 0.01f);
    EXPECT_FALSE(view().isDamageDOTTimeOuted());
}

// A death is heard as another's by whoever does not play the dead character, as a defeat by its own player when
// someone else killed it, and not at all by its own player when it killed itself (the kill's own sound says so).
TEST_F(CharacterViewTest, ADeathSoundsAsAnothersOrAsTheOwnDefeatOfItsPlayer) {
    start();
    const auto& b = *binding;
    const auto youDied = b.youDied.as<GameplaySoundSimple>();
    ASSERT_TRUE(b.othersDied && youDied);
    const auto heard = [](const GameplaySoundSimple& sound) {
        const auto sources = findObjectsOfType<AudioSource>();
        return std::count_if(sources.begin(), sources.end(), [&](const auto& source) {
            return source->isPlaying() && std::ranges::find(sound.clips, source->clip) != sound.clips.end();
        });
    };
    const auto yours = std::make_shared<DetrixCharacterInstance>();
    yours->binding = views.back();
    yours->entityRef = hero.entityRef();
    struct Case {
        const char* who;
        bool yourCharacter, killedByYou;
        long others, defeat;
    };
    for (const Case& c :
         {Case{"a spectator", false, false, 1, 0}, Case{"its player, killed by another", true, false, 0, 1},
          Case{"its player, by its own hand", true, true, 0, 0}}) {
        for (const auto& source : findObjectsOfType<AudioSource>()) source->stop();
        const Viewport shown = c.yourCharacter ? Viewport{ViewportPlayer{yours}}
                                               : Viewport{ViewportDeployment{view().position().xy(), None}};
        SoundSystem::create(RxVal<>::a(some(shown)), {});
        view().died(c.yourCharacter, false, c.killedByYou);
        EXPECT_EQ(heard(*b.othersDied), c.others) << c.who;
        EXPECT_EQ(heard(*youDied), c.defeat) << c.who;
    }
    SoundSystem::instance().dispose();
}

TEST_F(CharacterViewTest, MayBeDestroyedInTheMiddleOfASwing) {
    start();
    view().weaponWait(WaitType::AfterAttacks, *hero.getMeleeWeapon(f()), hero, hero.techs(f()));
    view().destroy();
    step(10, 0.1f);
    particles.update();
    EXPECT_EQ(view().position(), Vector3());
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Character transform was destroyed")));
}

} // namespace
} // namespace game
