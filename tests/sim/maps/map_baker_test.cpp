/*
 * Bakes small maps from text and checks what comes out or how they are refused. The fixture adds a
 * yard.yaml to the shipped assets, made of a fixed head and the lines that a test brings, builds
 * the whole content and hands out the baked map. A fault surfaces as an AssetException inside that
 * call, so the tests for faults wrap it in a lambda.
 */
#include <gmock/gmock.h>

#include "core/fields/assets_folder.h"
#include "sim/maps/game_content.h"

namespace detrix {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::ThrowsMessage;
using Kind = MapObjectKind;

/// Six lines, so that what a test adds starts in line 7.
constexpr std::string_view yard = R"(extends: maps/_map
title: Yard
theme: foundry
area: [-30, -4, 30, 30]
solids: [[-30, -4, 30, 0]]
spawns: [[0, 0]]
)";

struct MapBaker : testing::Test {
    // The map belongs to the content, and a second call replaces that content, so a reference from
    // an earlier call must not be used any more.
    const BakedMap& bake(const std::string& more) {
        AssetFiles files(locateAssetsFolder());
        files.add("maps/yard.yaml", std::string(yard) + more);
        return *content.emplace(files).findMap("yard");
    }

    std::optional<GameContent> content;
};

TEST_F(MapBaker, TwinsChangeSidesAndNameEachOther) {
    const BakedMap& map = bake(R"(modes: {CaptureTheFlag: {}, Conquest: {}}
outposts: [{base: [0, 0]}]
mirror:
  spawns: [{team: A, at: [-20, 0]}]
  gates: [{team: A, base: [-25, 0]}]
  outposts: [{base: [-10, 0]}]
  launchpads: [{base: [-29, 0], velocity: [5, 20]}]
  platforms: [{name: lift, span: [-9, -6, 9], deltaPosition: [2, 3]}]
  triggers: [{box: [-5, 0, -4, 2], onEnter: [{movingPlatform: {movingPlatformIndex: lift}}]}]
  bodies: [{base: [-3, 0], size: [1, 1], onDestroyEffects: [{movingPlatform: {movingPlatformIndex: lift}}]}]
)");
    const MapExtraData& extras = *map.extras;
    const SpawnPoint& twin = extras.spawnPoints.back();
    EXPECT_EQ(twin.position, FPVector2(20, 0));
    EXPECT_EQ(twin.team, some(Team::B));
    EXPECT_FALSE(twin.isFacingRight);
    EXPECT_EQ(extras.gameModes().captureTheFlag.get().flagB.flagSpawnPoint, FPVector2(25, 1.5_fp));
    EXPECT_EQ(extras.movingPlatforms[1].deltaPosition, FPVector2(-2, 3));
    // Index 0 is the trigger as written and 1 its twin. The name lift in the twin's effect has to
    // lead to platform 1, the lift's twin, and not to platform 0.
    EXPECT_EQ(extras.staticTriggers.data[1].onEnter.effects[0].movingPlatform.movingPlatformIndex, 1);
    EXPECT_EQ(extras.anchorableBodies[1].onDestroyEffects.effects[0].movingPlatform.movingPlatformIndex, 1);

    // A contact names a collider by its index plus 1.
    const auto colliderId = [&](Kind kind, int index) { return map.all(kind)[index].colliderIndex.get() + 1; };
    EXPECT_EQ(extras.launchpads.find(colliderId(Kind::Launchpad, 1))->velocity, some(FPVector2(-5, 20)));
    EXPECT_EQ(extras.staticTriggers.localIndex(colliderId(Kind::Trigger, 1)), some(1));
    // The outpost outside the mirror section has index 0 and the mirrored one at x = -10 has 1, so
    // the twin at x = 10 is 2.
    EXPECT_EQ(extras.gameModes().conquest.get().outposts.find(colliderId(Kind::Outpost, 2))->position,
              FPVector2(10, 1));
    EXPECT_EQ(map.map->staticCollider(colliderId(Kind::Gate, 1)).position.x, FP(25));
}

TEST_F(MapBaker, AStoreyIsWithinAJumpAndTwoAreNotWithoutAStep) {
    const std::string prize = "modes: {Deathmatch: {}}\npickups: [{look: health, at: [0, 9]}]\n";
    // From the ground at 0 a step at 4 leads up to the platform at 8. Without the step a single
    // jump would have to make all 8.
    EXPECT_NO_THROW(bake(prize + "oneWays: [[-3, 3, 8], [4, 8, 4]]"));
    EXPECT_THAT([&] { bake(prize + "oneWays: [[-3, 3, 8]]"); },
                ThrowsMessage<AssetException>(AllOf(HasSubstr("maps/yard.yaml:8"), HasSubstr("cannot be reached"))));
}

TEST_F(MapBaker, RefusesAFaultWithItsLine) {
    std::string sixOutposts = "outposts: [";
    for (int i = 0; i < 6; ++i) sixOutposts += "{base: [0, 0]}, ";
    const std::pair<std::string, std::string> cases[] = {
        {sixOutposts + "]", "at most 5 outposts"},
        {"solid: []", "no such section"},
        {"oneWays: [[3, -3, 4]]", "[left, right, top]"},
        {"avoiders: [{anchorableBodyIndex: nobody}]", "no object is named 'nobody'"},
        {"zones: [{name: pool, box: [0, 0, 1, 1]}]\navoiders: [{anchorableBodyIndex: pool}]", "is a Zone"},
        {"pickups: [{look: health, at: [0, 20]}]", "nowhere to stand"},
        {"modes: {TeamDeathmatch: {}}", "a spawn point for each team"},
        {"modes: {Defender: {}}", "the core"}};
    for (const auto& [text, problem] : cases) {
        const std::string line = format("maps/yard.yaml:{0}", 7 + std::ranges::count(text, '\n'));
        // Goes behind the text so as not to shift the fault's line, and is left out where the text
        // brings its own modes.
        const std::string modes = text.starts_with("modes") ? "" : "\nmodes: {Deathmatch: {}}";
        EXPECT_THAT([&] { bake(text + modes); },
                    ThrowsMessage<AssetException>(AllOf(HasSubstr(line), HasSubstr(problem))));
    }
}

} // namespace
} // namespace detrix
