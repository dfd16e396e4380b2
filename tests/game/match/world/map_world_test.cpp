/*
 * Checks that the views in the map scenes agree with the baked map data. Several tests go through
 * load(), which opens a scene, steps once and gathers the mode objects into a MapWorld; they then
 * compare counts, indices and positions with the map's extras. Two of them switch game modes on a
 * scene already loaded and read which nodes are active. The rest build a component by hand or look
 * at assets and templates without a map. What ties a view to its data is bakedInstanceId, the
 * index in the baked list.
 */
#include "game/match/world/map_world.h"

#include "game/match/loading/game_map_data.h"
#include "game/match/mobs/mob_views.h"
#include "game/match/world/baked_entities.h"
#include "game/match/world/channel_mark.h"
#include "game/match/world/team_components.h"
#include "game/match/world/tutorial.h"
#include "game/support/game_test.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "progression/data/assets/world_assets.h"
#include "sim/data/map/body_data.h"
#include "sim/maps/baked_map.h"
#include "sim/maps/game_content.h"

namespace game {
namespace {

using testing::SizeIs;

class MapWorldTest : public DatabaseTest {
protected:
    // GoogleTest builds a new fixture for each test, so the scenes are defined before any test
    // body calls load().
    MapWorldTest() { defineMapScenes(); }

    /// The map's scene, loaded alone.
    static MapWorld load(const BakedMap& map) {
        SceneManager::loadSceneNow(map.map->scene);
        step();
        const auto data = findObjectOfType<GameMapData>();
        // A scene without GameMapData gives a default MapWorld, so it is the caller's assertions
        // that report the map, and nothing here reads through an empty handle.
        if (!data) return {};
        // The values fill MapWorld by position, so their order has to follow that of its fields.
        // Of the tutorial's data just the outpost is passed on.
        return {data->payloadKestrumData, data->ctfKestrumData,     data->brKestrumData,
                data->cqKestrumData,      data->harvestKestrumData, data->tutorialKestrumData.maybeConquestOutpost};
    }
};

TEST_F(MapWorldTest, EveryMapGetsAViewOfEachModeObjectWithItsIndex) {
    for (const BakedMap& map : KestrumDB::content().maps()) {
        SCOPED_TRACE(map.name);
        const MapWorld world = load(map);
        const auto& modes = map.extras->kestrumConfigureable.gameModes;

        EXPECT_THAT(world.cqKestrumData.outposts, SizeIs(map.all(MapObjectKind::Outpost).size()));
        // The loop runs over the views, not the baked list, so a wrong count above fails that
        // check without reading past the end.
        for (std::size_t i = 0; i < world.cqKestrumData.outposts.size(); ++i)
            EXPECT_EQ(world.cqKestrumData.outposts[i]->bakedInstanceId, static_cast<int>(i));
        if (modes.captureTheFlag.isSome()) {
            ASSERT_TRUE(world.ctfKestrumData.teamA && world.ctfKestrumData.teamB);
            EXPECT_EQ(world.ctfKestrumData.teamA->team, Team::A);
            EXPECT_EQ(world.ctfKestrumData.teamB->team, Team::B);
            EXPECT_EQ(world.brKestrumData.teamB->team, Team::B);
        }
        // Comparing two truth values checks both directions: a map with payload settings needs a
        // cart, and a map without them must not have one.
        EXPECT_EQ(static_cast<bool>(world.payloadKestrumData.payload), modes.payload.isSome());
        if (modes.payload.isSome()) {
            const auto& payload = *world.payloadKestrumData.payload;
            EXPECT_EQ(payload.anchorableBody->bakedInstanceId, modes.payload.get().anchorableBodyIndex);
            // One element lies between each two neighbouring nodes, so a path of 4 nodes has 3
            // elements.
            EXPECT_THAT(payload.pathVisuals->pathElements, SizeIs(modes.payload.get().nodes.size() - 1));
        }
        EXPECT_EQ(static_cast<bool>(world.harvestKestrumData), modes.harvest.isSome());

        // Bodies and platforms move in world space, so they stand at the top of the scene.
        auto bodies = findObjectsOfType<components::AnchorableBody>(true);
        // The search promises no order, so the bodies are sorted by index first. The loop below
        // then proves the indices run from 0 without gap or repeat: 0, 1, 1 would fail at i = 2.
        std::ranges::sort(bodies, {}, [](const auto& body) { return body->bakedInstanceId; });
        // This one has to stop the test, because the loop uses i to index the map's own list of
        // bodies.
        ASSERT_THAT(bodies, SizeIs(map.all(MapObjectKind::Body).size()));
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            EXPECT_EQ(bodies[i]->bakedInstanceId, static_cast<int>(i));
            EXPECT_EQ(bodies[i]->door.isSome(), map.extras->anchorableBodies[i].maybeDoor.isSome()) << i;
            // The registry, keyed by entity type and index, must lead back to this very view and
            // not merely to one with the same number.
            EXPECT_EQ(BakedDetrixEntity::activeEntities().at({EntityTypes::AnchorableBody, static_cast<int>(i)}),
                      Handle<BakedDetrixEntity>(bodies[i]));
        }
        EXPECT_THAT(findObjectsOfType<components::MovingPlatform>(true),
                    SizeIs(map.all(MapObjectKind::Platform).size()));
        EXPECT_THAT(findObjectsOfType<StaticTrigger>(true), SizeIs(map.all(MapObjectKind::Trigger).size()));
        EXPECT_THAT(findObjectsOfType<components::Turret>(true), SizeIs(map.all(MapObjectKind::Turret).size()));
        if (map.name == "tutorial") {
            EXPECT_TRUE(world.tutorialOutpost);
            EXPECT_TRUE(findObjectOfType<GameMapData>()->tutorialKestrumData.hideTeamScoresUI);
        }
    }
}

// The test channel tells with each mark the step of its lesson: a lesson's own arrow that of its step, a target the
// step of the lesson that its entry's view names.
TEST_F(MapWorldTest, EachMarkOfTheTutorialKnowsTheStepOfItsLesson) {
    const BakedMap* map = KestrumDB::content().findMap("tutorial");
    ASSERT_TRUE(map);
    load(*map);
    const auto control = findObjectOfType<TutorialControl>();
    ASSERT_TRUE(control);
    for (std::size_t i = 0; i < control->steps.size(); ++i) {
        ASSERT_TRUE(control->steps[i]) << i;
        const auto marks = control->steps[i]->getComponentsInChildren<ChannelMark>(true);
        // Exactly one arrow for each step; the assertion also guards marks[0] below.
        ASSERT_THAT(marks, SizeIs(1)) << "the arrow of step " << i;
        EXPECT_EQ(marks[0]->step, some(static_cast<std::int32_t>(i)));
    }
    // Counts target marks by step. Since the whole map is compared at the end, a mark that names
    // any other step adds a key and fails the test.
    std::map<std::int32_t, std::int32_t> targetsOfStep;
    for (const auto& body : findObjectsOfType<components::AnchorableBody>(true)) {
        for (const auto& mark : body->getComponentsInChildren<ChannelMark>(true)) {
            ASSERT_TRUE(mark->step.isSome()) << body->node().name();
            ++targetsOfStep[mark->step.get()];
        }
    }
    // The target that holds the shutter shut is the shoot lesson's, the two in the yard are the ability lesson's.
    const auto& steps = map->source.find("modes")->find("Tutorial")->find("steps")->items();
    // Gives the index of the first step whose view names the lesson, or -1 when there is none, so
    // a renamed lesson shows up as a mismatch in the comparison.
    const auto lesson = [&](std::string_view name) {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i].find("view")->find("lesson")->scalar() == name) return static_cast<std::int32_t>(i);
        return -1;
    };
    EXPECT_EQ(targetsOfStep, (std::map<std::int32_t, std::int32_t>{{lesson("shoot"), 1}, {lesson("ability"), 2}}));
}

// A lesson's arrow stands over where the guide waits, at the height of the guide's name plate: it is drawn under the
// plates, so that the name stays readable; it was drawn over them.
TEST_F(MapWorldTest, ALessonsArrowIsDrawnUnderTheNamePlates) {
    // Read from the character template itself, so no character has to be spawned to learn the
    // layer and order of its plate.
    const auto plate =
        Resources::require<SceneNode>("templates/characters/_character")->find("Canvas")->getComponent<Canvas>();
    ASSERT_TRUE(plate);
    for (const char* name : {"tutorial", "sparring"}) {
        SCOPED_TRACE(name);
        load(*KestrumDB::content().findMap(name));
        const auto control = findObjectOfType<TutorialControl>();
        ASSERT_TRUE(control);
        for (const auto& step : control->steps) {
            const auto goal = step->node().find("EndPoint/Goal");
            ASSERT_TRUE(goal) << step->node().name();
            const auto arrow = goal->getComponent<SpriteRenderer>();
            // Sorting orders decide what covers what within one layer, so the layers must match
            // before the lower order means anything.
            EXPECT_EQ(arrow->sortingLayer.value, plate->sortingLayer.value) << step->node().name();
            EXPECT_LT(arrow->sortingOrder, plate->sortingOrder) << step->node().name();
        }
    }
}

TEST_F(MapWorldTest, ATurretThatABodyCarriesRidesOnThatBodysView) {
    const BakedMap* map = KestrumDB::content().findMap("test_range");
    ASSERT_TRUE(map);
    load(*map);
    // Counts the turrets found on a body; without the check at the end, a map with no carried
    // turret would pass without testing the interesting half of the loop.
    int carried = 0;
    for (const auto& turret : findObjectsOfType<components::Turret>(true)) {
        // The view's index picks the turret's baked data, and at() throws if the index lies
        // outside the list.
        const TurretData& data = map->extras->turrets.at(turret->bakedInstanceId);
        const auto body = turret->getComponentInParent<components::AnchorableBody>();
        if (data.maybeAnchorableBodyIndex.isNone()) {
            EXPECT_FALSE(body);
            continue;
        }
        ++carried;
        ASSERT_TRUE(body);
        EXPECT_EQ(body->bakedInstanceId, data.maybeAnchorableBodyIndex.get());
        // The view's root, the arm's parent, stands at the arm's base from the body.
        const Vector3 base = turret->transform().parent()->localPosition();
        // The simulation keeps fixed-point positions and the view floats, so the baked value is
        // converted first and compared with a small tolerance.
        EXPECT_FLOAT_EQ(base.x, data.armBasePosition.x.asFloat());
        EXPECT_FLOAT_EQ(base.y, data.armBasePosition.y.asFloat());
    }
    EXPECT_EQ(carried, 1);
}

TEST_F(MapWorldTest, GatesAndOutpostsShowOnlyInTheirModes) {
    const MapWorld world = load(*KestrumDB::content().findMap("foundry"));
    ASSERT_FALSE(world.cqKestrumData.outposts.empty());
    ASSERT_TRUE(world.ctfKestrumData.teamA);
    // activeInHierarchy is read instead of the node's own flag, so an object hidden through a
    // parent counts as hidden too.
    const auto shown = [&] {
        return std::pair{world.cqKestrumData.outposts.front()->node().activeInHierarchy(),
                         world.ctfKestrumData.teamA->node().activeInHierarchy()};
    };
    // Each pair is outpost, then gate. Capture the flag and bombing run share the gates. The order
    // matters as well: the scene is not reloaded between cases, so going from Conquest to
    // CaptureTheFlag also proves that the outpost is switched off again.
    const std::pair<GameMode, std::pair<bool, bool>> cases[] = {
        {GameMode::Deathmatch, {false, false}},    {GameMode::Conquest, {true, false}},
        {GameMode::CaptureTheFlag, {false, true}}, {GameMode::BombingRun, {false, true}},
        {GameMode::Payload, {false, false}},
    };
    for (const auto& [mode, expected] : cases) {
        TeamComponents::initGameModeEvents(mode, PlayersInTeam::_4);
        EXPECT_EQ(shown(), expected) << toText(mode);
    }
}

TEST_F(MapWorldTest, TheDefendersCoreShowsOnlyInDefender) {
    load(*KestrumDB::content().findMap("bastion"));
    Handle<SceneNode> crystal;
    for (const auto& node : findObjectsOfType<Transform>(true))
        if (node->node().name() == "Crystal") crystal = &node->node();
    ASSERT_TRUE(crystal);
    // Defender comes first, so the second pass has to hide a crystal that was showing, on the same
    // scene.
    for (const auto& [mode, shown] : {std::pair{GameMode::Defender, true}, std::pair{GameMode::Deathmatch, false}}) {
        TeamComponents::initGameModeEvents(mode, PlayersInTeam::_4);
        EXPECT_EQ(crystal->activeInHierarchy(), shown) << toText(mode);
    }
}

TEST_F(MapWorldTest, TheGridExtentIsHalfTheGridInWholeUnits) {
    const auto data = SceneNode::create("Map")->addComponent<GameMapData>();
    data->gridSize = 5;
    data->gridNodeSize = 3;
    // 5 cells of size 3 make 15, and half of that, 7.5, is cut down to 7.
    EXPECT_EQ(data->gridExtent(), 7);
}

TEST_F(MapWorldTest, BodiesMadeDuringTheMatchHaveTheirViews) {
    for (const auto& asset : KestrumDB::AllOf<GameBodyReferenceAsset>()) {
        SCOPED_TRACE(asset->name());
        const Handle<components::AnchorableBody> view = asset->anchorableBody.get();
        ASSERT_TRUE(view);
        const bool hasTurret = asset->Settings().maybeTurret.isSome();
        const auto turret = view->getComponentInChildren<components::Turret>(true);
        // Holds both ways: settings without a turret must not leave one in the view.
        EXPECT_EQ(static_cast<bool>(turret), hasTurret);
        if (turret) {
            // Such a turret has no place in a map's baked list, so it carries this constant where
            // a map turret has its index.
            EXPECT_EQ(turret->bakedInstanceId, components::Turret::DYNAMIC_BODY);
            // A built turret can be shot down, so it shows its health, once.
            EXPECT_TRUE(turret->hpFill);
            EXPECT_FALSE(view->node().find("Turret/HealthCanvas")) << "the body's bar stands for its turret's";
        }
    }
}

TEST_F(MapWorldTest, MapTurretsShowTheirHealth) {
    const auto view = instantiate(Resources::require<SceneNode>("templates/world/turret"));
    const auto turret = view->getComponentInChildren<components::Turret>(true);
    ASSERT_TRUE(turret);
    ASSERT_TRUE(turret->hpFill);
    EXPECT_TRUE(turret->healthBarGrades.container) << "with marks along the bar";
    // A child of the turret's node would turn with it, so the bar has to hang elsewhere in the
    // template.
    EXPECT_FALSE(turret->hpFill->node().isChildOf(turret->node())) << "the bar does not turn with the arm";
}

} // namespace
} // namespace game
