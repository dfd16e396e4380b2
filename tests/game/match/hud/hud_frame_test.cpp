/*
 * Checks the match HUD on top of a headless bot match. A test writes scores, health, owners or
 * timers straight into the simulation frame, hands that frame to the HUD code, and reads back the
 * texts, minimap marks and windows. Two clocks run apart: match->step() advances the simulation,
 * while step(n) advances engine frames on which animations and timers play; both count sixty to
 * the second. The HudFrameTest cases drive single helpers and need start() first, the
 * ConnectedHudTest cases build the whole HUD through connect(), and KilledByMobTest needs no
 * match. What a test gives to a DisposableTracker is released by its Dispose() call.
 */
#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/input/local_input.h"
#include "game/match/camera/vision_system.h"
#include "game/match/hud/minimap.h"
#include "game/match/hud/screen_effects.h"
#include "game/match/hud/status_messages.h"
#include "game/match/hud/team_scores.h"
#include "game/match/player/camera_shake_controller.h"
#include "game/match/player/player_controller.h"
#include "game/match/support/bot_match_view_test.h"
#include "platform/engine/animation/camera_shaker.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/item_data.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/widgets/layouts.h"

namespace game {
namespace {

/// The HUD's per-frame helpers over a bot match, with a view for each character.
class HudFrameTest : public BotMatchViewTest {
protected:
    // Hides the base start() so that the characters have their views and the controller has seen
    // the game once before a test body runs. The helpers under test read the local player, so a
    // test that skips this call has no character to work on.
    void start(GameMode mode) {
        BotMatchViewTest::start(mode);
        spawnAll();
        controller->update(match->game(), EntityRefCharacter::None);
    }

    // Looks the character up in the frame by its entity ref on each call instead of keeping a
    // pointer. The result is dereferenced without a check, so start() must have run and the local
    // character must still be in the frame.
    Character& me() const { return *f().GetCharacter(local->character()->entityRef); }
};

TEST_F(HudFrameTest, TeamScoresFollowTheMode) {
    start(GameMode::TeamDeathmatch);
    f().Global().teamAScore = 4;
    // A negative score has to come through as it is: the right side is expected to read -2, not 0.
    f().Global().teamBScore = -2;
    const auto scores = teamScoresOf(f(), me(), GameMode::TeamDeathmatch);
    // ASSERT ends the test here when there are no scores, which keeps the get() calls below from
    // reading an empty option.
    ASSERT_TRUE(scores);
    EXPECT_EQ(scores.get().left, 4);
    EXPECT_EQ(scores.get().right, -2);
    EXPECT_EQ(scores.get().yourTeam, some(me().team.value()));
    // The left side holds team A's score whoever is playing, so the flag depends on the local
    // team: true for a player of team A, false for one of team B.
    EXPECT_EQ(scores.get().yourTeamOnLeft, me().team.value() == Team::A);
    EXPECT_EQ(scores.get().max, f().pointsLimit());

    // Has to follow the checks above, which read the team. From here on the character has none,
    // which empties the team result but not the Deathmatch one below, as that needs no team.
    me().team = NullableTeam();
    EXPECT_FALSE(teamScoresOf(f(), me(), GameMode::TeamDeathmatch)) << "a character without a team";

    me().stats(f()).kills = 7;
    me().stats(f()).deaths = 3;
    // In Deathmatch the two sides are the player's own numbers: kills on the left, deaths on the
    // right, here 7 and 3. The team scores 4 and -2 set earlier must not show through.
    const auto deathmatch = teamScoresOf(f(), me(), GameMode::Deathmatch).get();
    EXPECT_EQ(deathmatch.left, 7);
    EXPECT_EQ(deathmatch.right, 3);
    EXPECT_FALSE(deathmatch.yourTeam);
    EXPECT_FALSE(deathmatch.yourTeamOnLeft);
}

// Defender shows the core's health and the wave under way, counted from one.
TEST_F(HudFrameTest, DefenderScoresAreTheCoresHealthAndTheWaveFromOne) {
    start(GameMode::Defender);
    auto& defender = f().Global().gameModeState.defender();
    for (const auto& [wave, health] : {std::pair{0, 100}, {4, 35}}) {
        // Wave indices start at zero and the display at one: index 0 shows as 1 and index 4 as 5.
        // The core's health is passed on unchanged, 100 and then 35.
        defender.waveIndex = wave;
        defender.coreHP = health;
        const auto scores = teamScoresOf(f(), me(), GameMode::Defender).get();
        EXPECT_EQ(scores.left, health) << wave;
        EXPECT_EQ(scores.right, wave + 1) << wave;
        EXPECT_FALSE(scores.yourTeam) << wave;
    }
}

TEST_F(HudFrameTest, EqualPointsShareTheFirstPlace) {
    start(GameMode::TeamDeathmatch);
    // Everyone has 3 points, so nobody is strictly ahead and the place is 1. A count of those with
    // at least as many points would put the player behind the others.
    for (Character& c : f().GetAllCharacters()) c.stats(f()).score = FP(3);
    EXPECT_EQ(placeOf(f(), me(), true), 1);
    // A teammate with more points comes first; an enemy does not count.
    for (Character& c : f().GetAllCharacters()) {
        // The local player stays at 3 while the others go to 5. Enemies are raised as well, so
        // that a count which wrongly includes them would give a higher place than expected.
        if (c.entityRef() == me().entityRef()) continue;
        c.stats(f()).score = FP(5);
    }
    // Adds up booleans, one for each other character on the local team. With two such teammates,
    // both on 5 points, the expected place is 1 + 2 = 3.
    std::uint8_t teammates = 0;
    for (const Character& c : f().GetAllCharacters())
        teammates += c.team == me().team && c.entityRef() != me().entityRef();
    EXPECT_EQ(placeOf(f(), me(), true), 1 + teammates);
    // The last argument chooses the measure. With false the points are the kills, not the 3 that
    // were written into the score above.
    EXPECT_EQ(pointsOf(f(), me(), false), me().stats(f()).kills) << "kills without teams";
}

TEST_F(HudFrameTest, PlayerRowsAreSortedAndMarkTheLocalPlayer) {
    start(GameMode::TeamDeathmatch);
    // None stands for a match that is still running, so the rows take their points from the frame.
    // The second call passes results and mixes the two sources.
    const auto rows = playersDataOf(f(), *controller, None, GameMode::TeamDeathmatch);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(f().GetAllCharacters().count()));
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const MatchPlayerData& r) { return r.isLocal; }), 1);
    EXPECT_TRUE(
        std::all_of(rows.begin(), rows.end(), [](const MatchPlayerData& r) { return r.characterData.exists(); }));
    // Compares neighbours with "at least", so rows with equal points may stand side by side; only
    // a rise from one row to the next is wrong.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].teamPoints, rows[i].teamPoints);

    // At the match's end the results give the team points of the characters that they list.
    MatchResultsForKestrum results;
    // Results are keyed by the character's type id, and only the local character gets an entry.
    // Its 60000 points are meant to exceed what the others have in the frame, which moves its row
    // to the front.
    results.players.add(me().type.id, {.teamPoints = 60000});
    const auto final = playersDataOf(f(), *controller, some(results), GameMode::TeamDeathmatch);
    ASSERT_EQ(final.size(), rows.size());
    EXPECT_TRUE(final.front().isLocal) << "the most points lead";
    EXPECT_EQ(final.front().teamPoints, 60000);
    // The entry above sets nothing but the points. The row must leave the weapon empty instead of
    // filling it in from the frame.
    EXPECT_FALSE(final.front().weapon) << "no weapon in the results";
    // Drops the local row and keeps the order of the rest. The two lists can then be compared
    // directly, although the local player may have moved from the middle to the front.
    const auto othersPoints = [](const std::vector<MatchPlayerData>& list) {
        std::vector<std::uint32_t> points;
        for (const auto& r : list) {
            if (!r.isLocal) points.push_back(r.teamPoints);
        }
        return points;
    };
    EXPECT_EQ(othersPoints(final), othersPoints(rows)) << "the others keep their own, in the same order";
}

TEST_F(HudFrameTest, PermanentMessageTellsWhatToDo) {
    start(GameMode::Deathmatch);
    // The clock counts sixtieths of a second, so this is 1794 frames or 29.9 s, just before the
    // hint ends. At 30 * 60 = 1800 frames, exactly 30 s, the message is already gone, so the limit
    // itself is excluded.
    f().Global().runningGameFrameNumber = 29 * 60 + 54;
    EXPECT_EQ(StatusMessagesController::permanentMessageFor(f(), me()), some(std::string("Kill enemies to win!")));
    f().Global().runningGameFrameNumber = 30 * 60;
    EXPECT_FALSE(StatusMessagesController::permanentMessageFor(f(), me()));
}

TEST_F(HudFrameTest, HarvestMessagesCompareTheTokens) {
    start(GameMode::Harvest);
    auto& harvest = f().Global().gameModeState.harvest();
    // The bot match decides which team the local player is on. The lambda below uses this to turn
    // "mine" and "theirs" into team A's and team B's counts, so the expectations hold on either
    // side.
    const bool a = me().team.value() == Team::A;
    const auto message = [&](std::uint16_t mine, std::uint16_t theirs) {
        harvest.tokensTeamA = a ? mine : theirs;
        harvest.tokensTeamB = a ? theirs : mine;
        // A missing message becomes an empty text, which differs from the expected ones and fails
        // the comparison instead of reading an empty option.
        return StatusMessagesController::permanentMessageFor(f(), me()).getOrElse("");
    };
    // With no rings on either side the hint is to collect. Otherwise the larger count decides: 3
    // against 1 says hold, 1 against 3 says take.
    EXPECT_EQ(message(0, 0), "Collect rings!");
    EXPECT_EQ(message(3, 1), "Hold collected rings!");
    EXPECT_EQ(message(1, 3), "Take rings from enemy!");
}

TEST_F(HudFrameTest, TeamTextsAreClearedForEachMatch) {
    start(GameMode::TeamDeathmatch);
    GameConfigSections::TeamsData teams;
    teams.yourTeam.textGradient = create<TextGradient>();
    // The gradient's name ends up inside the rich text tag, so two different names show which
    // team's colour was chosen.
    teams.yourTeam.textGradient->setName("ours");
    teams.enemyTeam.textGradient = create<TextGradient>();
    teams.enemyTeam.textGradient->setName("theirs");
    const Team mine = me().team.value();
    const auto node = spawn("{Text: {}}");
    DisposableTracker matchTracker;
    auto first = std::make_unique<StatusMessagesController>(matchTracker, node->getComponent<Text>(), nullptr, nullptr,
                                                            *local, teams, nullptr);
    // teamString() gets a text and a team but no frame. The controller is therefore shown the
    // frame first, from which it can tell whether that team is the local player's.
    first->seeFrame(f());
    EXPECT_EQ(first->teamString("Scored!", some(mine)), "<gradient=\"ours\">Scored!</gradient>");
    // Without a team the text comes back bare, with no gradient tag around it.
    EXPECT_EQ(first->teamString("Plain", None), "Plain");
    EXPECT_EQ(StatusMessagesController::teamTextPool().size(), 2);

    // The next match: the local player is on the other team now.
    me().team = mine == Team::A ? Team::B : Team::A;
    StatusMessagesController second(matchTracker, node->getComponent<Text>(), nullptr, nullptr, *local, teams, nullptr);
    // The pool is static and thus shared by both controllers. The first one is still alive here,
    // so it is the construction of the second that empties the pool. Without that, a text coloured
    // for the old teams could be reused in the new match.
    EXPECT_EQ(StatusMessagesController::teamTextPool().size(), 0);
    second.seeFrame(f());
    // The variable still holds the player's former team, which is now the enemy's. The same text
    // for the same team must therefore change from the "ours" gradient to the "theirs" gradient.
    EXPECT_EQ(second.teamString("Scored!", some(mine)), "<gradient=\"theirs\">Scored!</gradient>");
    matchTracker.Dispose();
}

TEST_F(HudFrameTest, MiniMapMarksEveryone) {
    start(GameMode::TeamDeathmatch);
    const auto hudNode = spawn(R"(
Canvas: {}
children:
  Bounds: {size: [400, 300]}
  Map:
    size: [100, 100]
    Image: {}
    MiniMap: {rectTransform: ., bounds: Bounds, image: ., youMarker: You, enemyMarkerTemplate: Enemy,
              teammateMarkerTemplate: Mate}
    children:
      You: {size: [4, 4], MiniMapMarker: {rectTransform: .}}
      Enemy: {size: [4, 4], MiniMapMarker: {rectTransform: .}}
      Mate: {size: [4, 4], MiniMapMarker: {rectTransform: .}}
)");
    const auto miniMap = hudNode->getComponentInChildren<MiniMap>();
    ASSERT_TRUE(miniMap);
    // The zone of 20 by 10 has to fit into Bounds, 400 by 300, without changing shape. The width
    // allows 400 / 20 = 20 per unit and the height 300 / 10 = 30; the smaller one wins and gives
    // 400 by 200. The map's own size of 100 by 100 does not matter.
    MiniMap::Init init(miniMap, *local, {20, 10}, {}, {0, 0});
    EXPECT_FLOAT_EQ(init.miniMapRect().width, 400);
    EXPECT_FLOAT_EQ(init.miniMapRect().height, 200);

    // Everyone is set alive first, because dead characters get no mark and the count below expects
    // one for each character.
    for (Character& c : f().GetAllCharacters()) c.spawnState = SpawnState::Alive;
    init.update(f());
    const auto you = miniMap->youMarker;
    EXPECT_TRUE(you->isActive());
    const Vector2 at{me().transform2D.position.x.asFloat(), me().transform2D.position.y.asFloat()};
    // The mark must sit where placeOf() puts the character's simulated position, so both sides of
    // the comparison go through the same mapping from world to map.
    EXPECT_EQ(you->activePosition(), init.placeOf(at));
    // The argument true also returns inactive markers, so templates and pooled marks are in this
    // list; the count after it filters them out through isActive().
    const auto markers = miniMap->node().getComponentsInChildren<MiniMapMarker>(true);
    const auto shown = std::count_if(markers.begin(), markers.end(), [](const auto& m) { return m->isActive(); });
    EXPECT_EQ(shown, f().GetAllCharacters().count()) << "one mark each, templates hidden";

    // Dead characters go off the map; the next update releases what the last borrowed.
    for (Character& c : f().GetAllCharacters()) {
        if (c.entityRef() != me().entityRef()) c.spawnState = SpawnState::Dead;
    }
    init.update(f());
    const auto after = miniMap->node().getComponentsInChildren<MiniMapMarker>(true);
    // The one mark left is the local player's own, as everybody else has just been set dead.
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const auto& m) { return m->isActive(); }), 1);
    for (const auto& m : after) {
        if (!m->isActive()) {
            // This covers the templates as well as the released marks: a marker that is not active
            // has to rest at the shared hidden position, not where it was last drawn.
            EXPECT_EQ(m->rectTransform->anchoredPosition(), MiniMapMarker::hiddenPosition);
        }
    }
}

TEST_F(HudFrameTest, MiniMapOutpostsBlinkBetweenTheCapturerAndTheOwner) {
    start(GameMode::Conquest);
    // Each template has a parent of its own, so a mark's kind can be told from the group it sits
    // under. The copies therefore have to be placed beside their template. This map names neither
    // bounds nor an image, and the minimap has to work without them.
    const auto hudNode = spawn(R"(
Canvas: {}
children:
  Map:
    size: [200, 100]
    MiniMap: {rectTransform: ., youMarker: You, conquestOutpostEnemyMarkerTemplate: Enemies/Mark,
              conquestOutpostTeammateMarkerTemplate: Mates/Mark, conquestOutpostNeutralMarkerTemplate: Neutral/Mark}
    children:
      You: {size: [4, 4], MiniMapMarker: {rectTransform: .}}
      Enemies: {children: {Mark: {size: [4, 4], MiniMapMarker: {rectTransform: .}}}}
      Mates: {children: {Mark: {size: [4, 4], MiniMapMarker: {rectTransform: .}}}}
      Neutral: {children: {Mark: {size: [4, 4], MiniMapMarker: {rectTransform: .}}}}
)");
    const auto miniMap = hudNode->getComponentInChildren<MiniMap>();
    MiniMap::Init init(miniMap, *local, {20, 10}, {}, {0, 0});
    const auto* settings = FrameExts::isConquest(f());
    ASSERT_TRUE(settings);
    const std::int32_t outposts = settings->outposts.length();
    // Two outposts get a special state below, so a map with fewer would index past the outposts
    // that exist.
    ASSERT_GE(outposts, 2);
    const Team mine = me().team.value();
    auto& states = f().Global().gameModeState.conquest().outpostsStates;
    // Clears owner and capturer together, which makes the outposts neutral and idle whatever the
    // match has done to them before.
    for (std::int32_t i = 0; i < outposts; ++i) states[i].owner = states[i].beingCapturedBy = NullableTeam();
    // The first is ours and the enemy is taking it; the second is neutral and we are taking it.
    states[0].owner = mine;
    states[0].beingCapturedBy = TeamExts::enemyTeam(mine);
    states[1].beingCapturedBy = mine;
    // Counts the active marks below one group. Inactive ones are fetched too and then filtered
    // out, so the hidden template does not count.
    const auto shownUnder = [&](const char* group) {
        const auto marks = hudNode->find(format("Map/{0}", group))->getComponentsInChildren<MiniMapMarker>(true);
        return std::count_if(marks.begin(), marks.end(), [](const auto& m) { return m->isActive(); });
    };
    // With three outposts, clock 0 shows the first in the enemy's colour, the second in ours and
    // the third neutral: 1, 1, 1. At 30 the first returns to its owner, us, and the second to
    // neutral: 0, 1, 2. Frames 29 and 59 are the last of each half, and 60 starts over.
    struct Case {
        std::int32_t clock;
        long enemies, mates, neutral;
    };
    // Half a second of game time (30 sixtieths) in the capturer's colour, then half in the owner's or neutral.
    for (const Case& c : {Case{0, 1, 1, outposts - 2}, Case{29, 1, 1, outposts - 2}, Case{30, 0, 1, outposts - 1},
                          Case{59, 0, 1, outposts - 1}, Case{60, 1, 1, outposts - 2}}) {
        // The clock is written directly instead of stepping the match, so the outpost states set
        // above stay as they are.
        f().Global().runningGameFrameNumber = c.clock;
        init.update(f());
        EXPECT_EQ(shownUnder("Enemies"), c.enemies) << "at " << c.clock;
        EXPECT_EQ(shownUnder("Mates"), c.mates) << "at " << c.clock;
        EXPECT_EQ(shownUnder("Neutral"), c.neutral) << "at " << c.clock;
    }
}

TEST_F(HudFrameTest, MiniMapShowsThePayloadOnlyWhileItMovesAndBothBasesAlways) {
    start(GameMode::Payload);
    const auto hudNode = spawn(R"(
Canvas: {}
children:
  Map:
    size: [200, 100]
    MiniMap: {rectTransform: ., payloadMarker: Neutral, yourTeamPayload: Ours, enemyTeamPayload: Theirs,
              myBaseMarkers: {default: MyBase}, enemyBaseMarkers: {default: EnemyBase}}
    children:
      Neutral: {size: [4, 4], MiniMapMarker: {rectTransform: .}}
      Ours: {size: [4, 4], MiniMapMarker: {rectTransform: .}}
      Theirs: {size: [4, 4], MiniMapMarker: {rectTransform: .}}
      MyBase: {size: [4, 4], MiniMapMarker: {rectTransform: .}}
      EnemyBase: {size: [4, 4], MiniMapMarker: {rectTransform: .}}
)");
    const auto miniMap = hudNode->getComponentInChildren<MiniMap>();
    MiniMap::Init init(miniMap, *local, {20, 10}, {}, {0, 0});
    const auto* settings = FrameExts::isPayload(f());
    ASSERT_TRUE(settings);
    ASSERT_FALSE(settings->nodes.empty());
    const auto payloadsShown = [&] {
        // Adds three booleans, so the result is the number of payload marks showing. It does not
        // tell which of the three it is, only that no two show at once.
        return miniMap->payloadMarker->isActive() + miniMap->yourTeamPayload->isActive() +
               miniMap->enemyTeamPayload->isActive();
    };
    for (const auto type : {PayloadStateType::Spawning, PayloadStateType::Normal, PayloadStateType::Finished}) {
        // Only the type changes between the rounds. The same minimap must therefore hide the
        // payload again after Normal, and both base marks have to survive each change.
        f().Global().gameModeState.payload().type = type;
        init.update(f());
        EXPECT_EQ(payloadsShown(), type == PayloadStateType::Normal ? 1 : 0) << toText(type);
        EXPECT_TRUE(miniMap->myBaseMarkers.default_->isActive()) << toText(type);
        EXPECT_TRUE(miniMap->enemyBaseMarkers.default_->isActive()) << toText(type);
    }
    // Team A's base is the first node of the track, team B's the last.
    const bool teamA = me().team.value() == Team::A;
    // The expected base follows from the local team, so the check holds for either side: a player
    // of team B has the last node as home.
    const FPVector2 mine = teamA ? settings->nodes.front() : settings->nodes.back();
    EXPECT_EQ(miniMap->myBaseMarkers.default_->activePosition(), init.placeOf({mine.x.asFloat(), mine.y.asFloat()}));
}

TEST_F(HudFrameTest, MiniMapShowsEveryoneAsTeammatesInDefenderAndMobsAsEnemies) {
    start(GameMode::Defender);
    const auto hudNode = spawn(R"(
Canvas: {}
children:
  Map:
    size: [200, 100]
    MiniMap: {rectTransform: ., youMarker: You, enemyMarkerTemplate: Enemies/Mark, teammateMarkerTemplate: Mates/Mark}
    children:
      You: {size: [4, 4], MiniMapMarker: {rectTransform: .}}
      Enemies: {children: {Mark: {size: [4, 4], MiniMapMarker: {rectTransform: .}}}}
      Mates: {children: {Mark: {size: [4, 4], MiniMapMarker: {rectTransform: .}}}}
)");
    const auto miniMap = hudNode->getComponentInChildren<MiniMap>();
    MiniMap::Init init(miniMap, *local, {20, 10}, {}, {0, 0});
    // Counts the characters that should get a teammate's mark. Invisible ones are left out because
    // the minimap does not show them, and the local player has a marker of its own.
    long others = 0;
    for (Character& c : f().GetAllCharacters()) {
        c.spawnState = SpawnState::Alive;
        // Even on another team: Defender has no enemy players.
        c.team = c.entityRef() == me().entityRef() ? Team::A : Team::B;
        if (c.entityRef() != me().entityRef() && !c.isInvisible()) ++others;
    }
    // Without another visible character the count under Mates would be zero and the check would
    // prove nothing.
    ASSERT_GT(others, 0);
    init.update(f());
    const auto shownUnder = [&](const char* group) {
        const auto marks = hudNode->find(format("Map/{0}", group))->getComponentsInChildren<MiniMapMarker>(true);
        return std::count_if(marks.begin(), marks.end(), [](const auto& m) { return m->isActive(); });
    };
    EXPECT_EQ(shownUnder("Mates"), others);
    // The players on team B must add nothing here: the enemy group holds exactly as many marks as
    // the frame has mobs.
    EXPECT_EQ(shownUnder("Enemies"), static_cast<long>(f().GetAllMobs().count()));
}

TEST_F(HudFrameTest, ScreenEffectsShowOnlyTheMostImportantState) {
    start(GameMode::TeamDeathmatch);
    const auto node = spawn("{Canvas: {}, children: {Tint: {Image: {}}}}");
    ScreenEffects effects;
    effects.image = node->getComponentInChildren<Image>();
    // Makes a new one-pixel sprite on each call. The checks compare handles, so each effect needs
    // a sprite of its own to be told apart.
    const auto picture = [] { return create<Sprite>(create<Texture>(1, 1), Rect({0, 0}, {1, 1})); };
    effects.fireEffect.sprite = picture();
    effects.inIceCubeEffect.sprite = picture();
    effects.coldEffect.sprite = picture();
    effects.damagedEffect.sprite = picture();
    DisposableTracker matchTracker;
    ScreenEffects::Init init(effects, matchTracker);
    Character& c = me();
    const std::int32_t fullCube = c.data->effects().coldData.iceCubeHealth;
    // The cube's health is halved below in whole numbers. With a full value of 1 that half would
    // be 0, which means no cube at all.
    ASSERT_GT(fullCube, 1);
    // Keeps the shock state out of the way, so that fire, ice cube and cold are the only states
    // set by the cases.
    c.shockEffectData.longShock = false;

    // The order is fire, then ice cube, then cold. The first case has all three and shows fire;
    // without fire the cube wins over the cold meter of 0.5; without the cube the cold shows; with
    // nothing set the image is switched off.
    struct Case {
        float fire, cold;
        bool inCube;
        Handle<Sprite> shown;
    };
    for (const Case& k :
         {Case{0.5f, 0.5f, true, effects.fireEffect.sprite}, Case{0, 0.5f, true, effects.inIceCubeEffect.sprite},
          Case{0, 0.5f, false, effects.coldEffect.sprite}, Case{0, 0, false, nullptr}}) {
        // Turns the float into fixed point by scaling with the raw value of one, so 0.5 becomes
        // half of rawOne.
        c.fireEffectData.meter = FP::fromRaw(static_cast<std::int64_t>(k.fire * FP::rawOne));
        c.coldEffectData.meter = FP::fromRaw(static_cast<std::int64_t>(k.cold * FP::rawOne));
        // Being in the cube is expressed by its remaining health: above zero the character is
        // inside, at zero it is not.
        c.coldEffectData.iceCubeHealth = k.inCube ? FP(fullCube / 2) : FP();
        init.update(f(), c);
        EXPECT_EQ(effects.image->enabled(), k.shown.exists()) << k.fire << " " << k.cold << " " << k.inCube;
        // When no effect shows, only the enabled flag matters. The image may keep its last sprite,
        // so that is not compared.
        if (k.shown) {
            EXPECT_EQ(effects.image->sprite(), k.shown) << k.fire << " " << k.cold << " " << k.inCube;
        }
    }

    // A hit larger than the health flashes at full strength, for the longest showing, and then the tint goes.
    init.characterDamaged(c, 10 * c.data->health._max);
    EXPECT_FLOAT_EQ(effects.damagedEffect.combinedValue, 1);
    // The last case left both meters and the cube at zero, so no state stands above the damage
    // flash and its sprite can show.
    init.update(f(), c);
    EXPECT_TRUE(effects.image->enabled());
    EXPECT_EQ(effects.image->sprite(), effects.damagedEffect.sprite);
    // Converts the fade's duration to frames at sixty a second. The cast drops a fraction, so two
    // extra frames make sure that the fade is over before the next update looks at it.
    step(static_cast<int>(effects.damagedEffect.durationTo.seconds() * 60) + 2);
    init.update(f(), c);
    EXPECT_FALSE(effects.image->enabled());
    // A hit of a quarter of the health flashes a quarter as strong.
    init.characterDamaged(c, 0.25f * c.data->health._max);
    EXPECT_FLOAT_EQ(effects.damagedEffect.combinedValue, 0.25f);
    matchTracker.Dispose();
}

} // namespace
} // namespace game

#include "game/match/hud/hud_reactions.h"

namespace game {
namespace {

TEST_F(HudFrameTest, ItemViewsComeAndGoWithTheirItems) {
    start(GameMode::TeamDeathmatch);
    // Waits up to 600 ticks, ten seconds of game time, and stops at the first item instead of
    // relying on when the map spawns one.
    for (int i = 0; i < 600 && f().GetAllItems().count() == 0; ++i) match->step();
    ASSERT_GT(f().GetAllItems().count(), 0) << "the map spawns items";
    // A reference into the frame's own storage. The match is not stepped again in this test, so
    // the item stays where it is while the reference is used.
    const Item& item = *f().GetAllItems().begin();
    const auto itemTemplate = spawn("{ItemOnScene: {renderer: .}, SpriteRenderer: {}}")->getComponent<ItemOnScene>();
    DisposableTracker matchTracker;
    StatusMessagesController messages(matchTracker, nullptr, nullptr, nullptr, *local, {}, nullptr);
    HudReactions reactions({}, messages, *controller, itemTemplate, GameConfigAsset::instance());

    // A collect event can arrive for an item that never got a view. It has to be ignored and must
    // leave the list empty.
    reactions.onItemCollected({EntityRefCharacter::None, item.entityRef(), &*item.type});
    EXPECT_TRUE(reactions.items().empty()) << "no view, nothing to release";

    reactions.onItemSpawned({item.entityRef()}, f());
    reactions.onItemSpawned({item.entityRef()}, f());
    ASSERT_EQ(reactions.items().size(), 1u) << "a second spawn of the same item is ignored";
    // The handle is kept past the collection, so that the view can still be inspected once it has
    // left the list: it is deactivated, not destroyed.
    const auto view = reactions.items()[0].second;
    EXPECT_EQ(view->entityRef, item.entityRef());
    EXPECT_FLOAT_EQ(view->transform().position().x, item.transform2D.position.x.asFloat());
    EXPECT_TRUE(view->node().activeSelf());

    reactions.onItemCollected({EntityRefCharacter::None, item.entityRef(), &*item.type});
    EXPECT_TRUE(reactions.items().empty());
    EXPECT_FALSE(view->node().activeSelf()) << "back in the pool";

    // A ref that names no item of the frame. No view is made, and the problem is reported as one
    // warning instead of an exception.
    reactions.onItemSpawned({EntityRefItem{60, 9}}, f());
    EXPECT_TRUE(reactions.items().empty());
    EXPECT_EQ(takeWarnings().size(), 1u) << "an item that is not in the frame";

    matchTracker.Dispose();
}

TEST_F(HudFrameTest, TeamScoredShowsAMessage) {
    start(GameMode::TeamDeathmatch);
    const auto hudNode = spawn(R"(
Canvas: {}
children:
  Messages: {SimpleLayout: {_axis: Vertical}, children: {Message: {extends: templates/hud/status_message}}}
)");
    DisposableTracker matchTracker;
    // Searches inactive nodes too, because the template itself is not meant to be seen.
    const auto messageTemplate = hudNode->getComponentInChildren<StatusMessage>(true);
    StatusMessagesController messages(matchTracker, nullptr, messageTemplate,
                                      RectTransform::of(*hudNode->find("Messages")), *local, {},
                                      hudNode->find("Messages")->getComponent<vrk::SimpleLayout>());
    // The message has to say whether the scoring team is ours, so the controller is shown the
    // frame before the event arrives.
    messages.seeFrame(f());
    HudReactions reactions({}, messages, *controller, nullptr, GameConfigAsset::instance());
    const Team mine = me().team.value();
    reactions.onTeamEvent({TeamEventType::TeamScored, mine, EntityRefCharacter::None}, f(), GameMode::TeamDeathmatch);
    // Without the argument true only active messages are returned. The template is left out and
    // the single result is the new message.
    const auto shown = hudNode->getComponentsInChildren<StatusMessage>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->text->text(), "Your team scored!");
    EXPECT_FALSE(shown[0]->imageOnRight->node().activeSelf()) << "no picture outside the three objective modes";
    // A value outside the known event types must be rejected loudly, unlike the item event for an
    // unknown ref, which only warns.
    EXPECT_THROW(reactions.onTeamEvent({static_cast<TeamEventType>(5), mine, EntityRefCharacter::None}, f(),
                                       GameMode::TeamDeathmatch),
                 ArgumentOutOfRangeException);
    matchTracker.Dispose();
}

} // namespace
} // namespace game

#include "game/character/display/character_display.h"
#include "game/match/hud/killed_by_screen.h"
#include "game/match/hud/match_player_data.h"
#include "game/match/mobs/mob_views.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/world_assets.h"
#include "sim/data/assets/character_data.h"

namespace game {
namespace {

// Needs the content database and a scene but no running match, since the killed-by panel is given
// its data directly.
class KilledByMobTest : public DatabaseTest {};

TEST_F(KilledByMobTest, ShowsACopyOfTheMobWithoutItsHealthBar) {
    const auto hud = spawn("{Canvas: {}, children: {Panel: {extends: templates/hud/killed_by}}}");
    const auto screen = hud->getComponentInChildren<KilledByScreen>(true);
    DisposableTracker matchTracker;
    KilledByScreen::Init killedBy(screen, matchTracker, true, true);
    const auto grub = Resources::require<MobDataAsset>("db/mobs/grub");
    // Shows the same mob twice without hiding the panel in between. The second portrait has to
    // push out the first, or copies would pile up in the container.
    for (int twice = 0; twice < 2; ++twice)
        killedBy.toggleOn(Either<KilledByScreen::UserData, KilledByScreen::MobData>::Right({grub}), 5);
    // One frame passes before the count, so that a removal which takes effect at the frame's end
    // is done.
    step(1);
    const auto mobs = screen->mobContainer->node().getComponentsInChildren<components::Mob>(true);
    ASSERT_EQ(mobs.size(), 1u) << "the last portrait replaces the one before";
    // The canvas has to exist for the next check to mean something: the copy keeps its health
    // bar's canvas but has it switched off.
    ASSERT_TRUE(mobs[0]->canvas);
    EXPECT_FALSE(mobs[0]->canvas->node().activeSelf());
    EXPECT_EQ(screen->username->text(), grub->mobTemplate.get()->node().name());
    EXPECT_EQ(screen->killedByText->text(), "Killed by");
    EXPECT_TRUE(screen->mobContainer->node().activeSelf());
    EXPECT_FALSE(screen->score->node().activeSelf()) << "only for players";
    matchTracker.Dispose();
}

TEST_F(KilledByMobTest, ShowsTheKillingCharacterInThePortrait) {
    const auto hud = spawn("{Canvas: {}, children: {Panel: {extends: templates/hud/killed_by}}}");
    const auto screen = hud->getComponentInChildren<KilledByScreen>(true);
    ASSERT_TRUE(screen->characterDisplay) << "the template gives the panel its portrait";
    DisposableTracker matchTracker;
    KilledByScreen::Init killedBy(screen, matchTracker, true, false);
    KilledByScreen::UserData bot;
    bot.skinData.character = KestrumDB::content().characters().at(0)->guid;
    bot.isBot = true;
    // The level carries the marker for "no difficulty", so the panel must leave the level text
    // empty instead of printing the number behind it.
    bot.level = Level(noBotDifficulty);
    // Left carries a player or bot and Right a mob, as in the test above. The choice decides
    // whether the character display or the mob container is used.
    killedBy.toggleOn(Either<KilledByScreen::UserData, KilledByScreen::MobData>::Left(bot), 5);
    step(1);
    const auto& shown = screen->characterDisplay->currentChar();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown.get().asset, GetKestrumAsset(bot.skinData.character));
    EXPECT_TRUE(shown.get().view->node().activeInHierarchy());
    EXPECT_EQ(screen->level->text(), "") << "a bot without a difficulty shows no level";
    EXPECT_FALSE(screen->mobContainer->node().activeSelf());
    matchTracker.Dispose();
}

} // namespace
} // namespace game

#include "game/match/hud/match_hud.h"
#include "sim/maps/baked_map.h"

namespace game {
namespace {

TEST_F(HudFrameTest, TheMinimapPictureIsDrawnForTheMatchAndGoesWithIt) {
    start(GameMode::TeamDeathmatch);
    const auto window = spawnGameWindow();
    // Declared outside the inner block because the settings keep only a pointer to it; the map has
    // to outlive the HUD that draws from it.
    detrix::BakedMap map;
    detrix::MapObject floor;
    floor.position = {FP(0), FP(-8)};
    floor.extents = {FP(20), FP(1)};
    map.objects.push_back(floor);
    MatchHud::Settings settings;
    settings.mode = GameMode::TeamDeathmatch;
    settings.miniMapZone = {20, 10};
    settings.bakedMap = &map;
    // Also outlives the block, so that the handle can be tested after the HUD and its tracker are
    // gone. A handle to a destroyed object tests false.
    Handle<Sprite> picture;
    {
        DisposableTracker matchTracker;
        MatchHud hud(window, matchTracker, *local, viewport, GameConfigAsset::instance(), settings);
        hud.onUpdateDtx(f());
        picture = window->miniMap->image->sprite();
        ASSERT_TRUE(picture) << "drawn from the colliders";
        EXPECT_EQ(window->miniMap->image->color(), Color::white) << "the picture brings its own background";
        // The minimap keeps the zone's shape, and the picture has the minimap's size.
        const Rect rect = hud.miniMap()->miniMapRect();
        // The zone is 20 by 10, so the ratio must be 2. The small tolerance, like the one of 1 for
        // the picture's width, leaves room for rounding to whole pixels.
        EXPECT_NEAR(rect.width / rect.height, 2, 0.02);
        EXPECT_NEAR(picture->rect().width, rect.width, 1);
        matchTracker.Dispose();
    }
    // Lets a frame pass so that a destruction put off to the frame's end has happened before the
    // handle is tested.
    step(1);
    EXPECT_FALSE(picture) << "a new picture for every match, and none left behind";
}

TEST_F(HudFrameTest, TheMatchHudFollowsTheFrame) {
    start(GameMode::TeamDeathmatch);
    const auto window = spawnGameWindow();
    DisposableTracker matchTracker;
    const auto hud = teamDeathmatchHud(window, matchTracker);
    // The scores stay empty until a frame arrives, so readers of this value have to cope with none
    // at the start.
    EXPECT_FALSE(hud->teamScores().value());

    f().Global().teamAScore = 2;
    f().Global().teamBScore = 1;
    // One second into the match, well inside the first 30 seconds in which the start hint is
    // shown; the text is checked below.
    f().Global().runningGameFrameNumber = 60;
    hud->onUpdateDtx(f());
    hud->onUpdate(&f());
    // The score is followed by the points limit in smaller type. With a limit of 20 the text would
    // read 2<size=70%>/20.
    EXPECT_EQ(window->leftScoreText->text(), format("2<size=70%>/{0}", f().pointsLimit().get()));
    EXPECT_EQ(window->message->text(), "Kill enemies to win!");
    EXPECT_TRUE(window->message->node().activeSelf());
    EXPECT_EQ(hud->position().value(), placeOf(f(), me(), true));

    hud->addMessage({"Bram killed Ivo!", nullptr, nullptr, some(true), None});
    EXPECT_EQ(window->messagesTransform->node().getComponentsInChildren<StatusMessage>().size(), 1u);

    ASSERT_TRUE(hud->miniMap());
    PlayerControllerHud::KilledByUser killer;
    killer.userName = "Bram";
    hud->showKilledBy(killer, 3);
    step(1);
    EXPECT_FALSE(window->miniMap->node().activeInHierarchy()) << "the killed-by panel takes the corner";
    EXPECT_EQ(hud->killedBy()->isHidden().value(), false);
    // The panel was asked for 3 s, which is 180 frames. With the 200 here it is past its time and
    // the minimap must be back.
    step(200);
    EXPECT_TRUE(window->miniMap->node().activeInHierarchy());
    matchTracker.Dispose();
}

} // namespace
} // namespace game

#include "game/match/hud/detrix_stats_display.h"
#include "game/match/hud/match_windows.h"
#include "game/match/world/mode_objects.h"
#include "game/screens/rewards/progress_bars.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/ui/controls/selectable.h"
#include "sim/state/events/event_handlers.h"
#include "toolkit/components/pointer_forwarders.h"

namespace game {
namespace {

/// The HUD with every window of the game controller's template, connected to the bot match.
class ConnectedHudTest : public HudFrameTest {
protected:
    // The common case: the bots play the same mode that the HUD is set up for, with default
    // settings and no tutorial outpost.
    void connect() {
        MatchHud::Settings settings;
        settings.mode = GameMode::TeamDeathmatch;
        connect(GameMode::TeamDeathmatch, settings);
    }

    /// The bots play `played`; the HUD is built with `settings` and shows `tutorialOutpost` when given.
    void connect(GameMode played, const MatchHud::Settings& settings,
                 const ConquestOutpost::Init* tutorialOutpost = nullptr) {
        // The match has to start before the HUD is built, since the HUD receives the local player
        // and later the controller that this call prepares. The mode played here may differ from
        // settings.mode, as in the tutorial test.
        start(played);
        root = spawn(R"(
Canvas: {}
CanvasScaler: {referenceResolution: [1920, 1080]}
MatchHudParts: {finishGameWindow: Scoreboard, settingsUI: Settings, settingsButton: Hud/SettingsButton,
                reconnectingWindow: Reconnecting, detrixStatsDisplay: Stats}
children:
  Hud: {extends: templates/hud/game_window}
  Scoreboard: {extends: templates/hud/scoreboard, active: false}
  Reconnecting: {extends: templates/hud/reconnecting, active: false}
  Settings: {extends: templates/hud/settings_window, active: false}
  Stats: {active: false, DetrixStatsQELDisplay: {text: Label}, children: {Label: {Text: {}}}}
)");
        parts = root->getComponent<MatchHudParts>();
        hud = std::make_unique<MatchHud>(root->find("Hud")->getComponent<GameWindow>(), matchTracker, *local, viewport,
                                         GameConfigAsset::instance(), settings);
        const auto itemTemplate =
            spawn("{ItemOnScene: {renderer: .}, SpriteRenderer: {}}")->getComponent<ItemOnScene>();
        // One integer drives the three screen flags, so at most one of them is true: 0 is the
        // match, 1 the scoreboard, 2 the victory screen. The cast is needed because the match
        // hands out its game as const while the HUD takes a mutable pointer.
        hud->connect({.game = &const_cast<DetrixGame&>(match->game()),
                      .players = controller.get(),
                      .localInput = &input,
                      .parts = parts,
                      .itemTemplate = itemTemplate,
                      .inGame = screen.map([](int s) { return s == 0; }),
                      .scoreboardShown = screen.map([](int s) { return s == 1; }),
                      .victoryShown = screen.map([](int s) { return s == 2; }),
                      .statsOpened = statsOpened,
                      .catchingUpState = catchingUp,
                      .tutorialOutpost = tutorialOutpost});
    }

    bool inputHidden() const { return input.disableUI().activated().value(); }

    // Calls the click handler directly, without a raycast or a real pointer. The node must carry
    // the forwarder, because the component is used unchecked.
    static void click(Handle<SceneNode> node) {
        PointerEventData event;
        node->getComponent<vrk::UIClickForwarder>()->handlePointerClick(event);
    }

    LocalInputSO::LocalInputNoOp input;
    RxRef<int> screen{0};
    RxRef<bool> statsOpened{false};
    // Seconds behind the live match: the worst so far first, then the present value. None means
    // that the game is not catching up.
    RxRef<Option<std::pair<float, float>>> catchingUp;
    Handle<SceneNode> root;
    Handle<MatchHudParts> parts;
    DisposableTracker matchTracker;
    // Declared last so that it is destroyed first. The HUD holds on to the input, the reactive
    // values and the tracker above, which must still exist while it goes away.
    std::unique_ptr<MatchHud> hud;
};

TEST_F(ConnectedHudTest, ItemViewsFollowTheMatchUntilTheHudIsDisposed) {
    connect();
    // Stops as soon as the first view appears, at the latest after 900 ticks or 15 s of game time.
    // No event is raised by hand here, so a view proves that the subscription works.
    for (int i = 0; i < 900 && hud->reactions()->items().empty(); ++i) match->step();
    ASSERT_FALSE(hud->reactions()->items().empty()) << "the spawn events reach the HUD";
    const auto [item, view] = hud->reactions()->items()[0];
    // The view may trail the simulated item, so it gets thirty rounds of update and frame to
    // settle within the tolerance below.
    for (int i = 0; i < 30; ++i) {
        hud->onUpdateDtx(f());
        step(1);
    }
    const Item* simulated = f().GetItem(EntityRefItem(item));
    ASSERT_TRUE(simulated);
    EXPECT_NEAR(view->transform().position().x, simulated->transform2D.position.x.asFloat(), 0.05f);

    // Only Dispose() is called and the object is kept, so the list of views can still be read. The
    // count is taken after it, and 600 more ticks must not change it.
    hud->Dispose();
    const auto seen = hud->reactions()->items().size();
    for (int i = 0; i < 600; ++i) match->step();
    EXPECT_EQ(hud->reactions()->items().size(), seen) << "no event reaches a disposed HUD";
    matchTracker.Dispose();
}

TEST_F(ConnectedHudTest, WindowsOpenAndCloseOverTheMatch) {
    connect();
    // The scoreboard: filled while it is the screen, put away with the match's screen; the HUD gives way to it.
    EXPECT_FALSE(parts->finishGameWindow->node().activeSelf());
    EXPECT_TRUE(hud->window()->node().activeSelf());
    screen.setValue(1);
    // The rows are filled by the per-frame update, not by the change of screen, so one update has
    // to pass before the first row is checked.
    hud->onUpdateDtx(f());
    EXPECT_TRUE(parts->finishGameWindow->node().activeSelf());
    EXPECT_FALSE(hud->window()->node().activeSelf());
    EXPECT_TRUE(parts->finishGameWindow->teamAScoreList->items[0]->node().activeSelf());
    screen.setValue(0);
    EXPECT_FALSE(parts->finishGameWindow->node().activeSelf());

    // A click on the score opens it, one on the scoreboard closes it; the controls give way meanwhile.
    click(hud->window()->statsClickZone);
    EXPECT_TRUE(statsOpened.value());
    EXPECT_TRUE(inputHidden());
    screen.setValue(1);
    hud->onUpdateDtx(f());
    click(Handle<SceneNode>(parts->finishGameWindow->node()));
    EXPECT_FALSE(statsOpened.value());
    EXPECT_FALSE(inputHidden());
    screen.setValue(0);

    // The settings: the button opens them, resume closes them, and so does leaving the match's screen.
    parts->settingsButton->onClick.emit();
    EXPECT_TRUE(parts->settingsUI->node().activeSelf());
    EXPECT_TRUE(inputHidden());
    parts->settingsUI->resume->onClick.emit();
    EXPECT_FALSE(parts->settingsUI->node().activeSelf());
    // Opened by call this time and not closed by hand, so that the change to the victory screen is
    // what closes it. The controls must come back along with it.
    hud->setSettingsOpen(true);
    screen.setValue(2);
    EXPECT_FALSE(parts->settingsUI->node().activeSelf());
    EXPECT_FALSE(inputHidden());

    // Catching up: 6 s behind at worst, 2.4 s behind now.
    catchingUp.setValue(some(std::pair{6.f, 2.4f}));
    EXPECT_TRUE(parts->reconnectingWindow->node().activeSelf());
    EXPECT_EQ(parts->reconnectingWindow->progressBar->text().text(), "60%");
    EXPECT_TRUE(inputHidden());
    catchingUp.setValue(None);
    EXPECT_FALSE(parts->reconnectingWindow->node().activeSelf());

    screen.setValue(0);
    // The switch is global and outlives this test, so it has to be turned on again below or the
    // HUD of later tests would stay hidden.
    DisplaySwitches::showGameUI().setValue(false);
    EXPECT_FALSE(hud->window()->node().activeSelf()) << "the developer switch hides the HUD";
    DisplaySwitches::showGameUI().setValue(true);
    EXPECT_TRUE(hud->window()->node().activeSelf());

    // The end of the match puts the killed-by panel away at once.
    PlayerControllerHud::KilledByUser killer;
    hud->showKilledBy(killer, 5);
    step(1);
    EXPECT_FALSE(hud->killedBy()->isHidden().value());
    screen.setValue(2);
    // Half a second, far less than the 5 s asked for. The panel can therefore only be hidden
    // because the match ended, not because its time ran out.
    step(30);
    EXPECT_TRUE(hud->killedBy()->isHidden().value());
    EXPECT_FALSE(inputHidden());
    screen.setValue(0);

    DisplaySwitches::showDetrixStats().setValue(true);
    EXPECT_TRUE(parts->detrixStatsDisplay->isActive());
    // Puts the global switch back as well as checking that the display goes away again.
    DisplaySwitches::showDetrixStats().setValue(false);
    EXPECT_FALSE(parts->detrixStatsDisplay->isActive());

    hud->setSettingsOpen(true);
    screen.setValue(0);
    // The settings are opened a second time with no explicit close in between. The hold on the
    // controls must not add up, since a single Dispose() has to release it completely.
    hud->setSettingsOpen(true);
    hud->Dispose();
    EXPECT_FALSE(inputHidden()) << "the HUD lets go of the controls";
    matchTracker.Dispose();
}

/// Which conquest bars a tutorial's HUD shows, and whether its outpost's points fly to one.
struct TokenCase {
    // The first two fields are the settings given to the HUD; the last is the expected outcome,
    // true only when the conquest bars are on and the scores around them are not hidden.
    bool conquestBars, teamScoresHidden, flies;
};

class TutorialOutpostTokenTest : public ConnectedHudTest, public testing::WithParamInterface<TokenCase> {};

TEST_P(TutorialOutpostTokenTest, FliesOnlyToABarThatShows) {
    const TokenCase c = GetParam();
    const auto outpostNode = instantiate(Resources::load<SceneNode>("templates/world/outpost"));
    ConquestOutpost::Init outpost(outpostNode->getComponentInChildren<ConquestOutpost>(true), {});
    outpost.update(ConquestOutpost::Owner::YourTeam, 1, true, ConquestOutpost::Owner::NoOne);
    MatchHud::Settings settings;
    settings.mode = GameMode::Tutorial;
    settings.showConquestScoreUI = c.conquestBars;
    settings.hideTeamScores = c.teamScoresHidden;
    settings.mainCamera = rig->getComponent<Camera>();
    // Conquest gives its points every few seconds with the event that the tutorial's outpost raises.
    connect(GameMode::Conquest, settings, &outpost);
    int scored = 0;
    // The subscription lasts as long as this variable, so it must not be a temporary. It is
    // declared after the counter it writes to and is therefore gone before the counter is.
    const EventHandler heard =
        detrix::OnRaisedFromGame<EventGainedConquestScore>([&](const auto&, IDeterministicGame&) { ++scored; });
    // Ends with the first gain, so only one token can be on its way when the count is made; 1800
    // ticks are 30 s.
    for (int i = 0; i < 1800 && scored == 0; ++i) match->step();
    ASSERT_GT(scored, 0) << "points within half a minute";
    step(2);
    const auto window = hud->window();
    int flying = 0;
    // Tokens that are not in use may remain as inactive nodes, so each adds one only while it is
    // active.
    for (const auto& token : window->conquestParticles->node().getComponentsInChildren<RewardParticle>())
        flying += token->node().activeSelf();
    EXPECT_EQ(flying, c.flies ? 1 : 0);
    // The bar may be switched on itself and still be invisible because a parent is hidden. That is
    // the second case, hence the check of the whole hierarchy and not of the node alone.
    EXPECT_EQ(window->conquestScore->activeInHierarchy(), c.flies) << "a token for every bar that shows";
    matchTracker.Dispose();
}

INSTANTIATE_TEST_SUITE_P(
    Bars, TutorialOutpostTokenTest,
    testing::Values(TokenCase{true, false, true}, TokenCase{true, true, false}, TokenCase{false, false, false}),
    [](const testing::TestParamInfo<TokenCase>& info) {
        // The names tell the cases apart in the test's output and have to be unique. Missing
        // conquest bars are looked at first, so that name would win if the scores were hidden too.
        const TokenCase& c = info.param;
        return std::string(!c.conquestBars ? "NoConquestBars" : c.teamScoresHidden ? "TeamScoresHidden" : "BarsShown");
    });

} // namespace
} // namespace game
