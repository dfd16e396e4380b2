/*
 * Checks how effects that name map objects become baked entries that hold plain indices. One way
 * leads through the text of a map, where names are looked up and a wrong entry is refused; the
 * other builds entries in code around pointers to map objects and bakes them one by one. Effects
 * with a delay go into a list of the map's own, and an entry refers to them by their place in it.
 */
#include "sim/maps/simulation_effects.h"

#include <gmock/gmock.h>

#include "core/fields/assets_folder.h"
#include "sim/data/assets.h"
#include "sim/maps/game_content.h"

namespace detrix {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;
using Kind = MapObjectKind;
using Type = Effect::Type;

/// A map with one object of every kind that an effect names.
constexpr std::string_view yard = R"(extends: maps/_map
title: Yard
theme: foundry
area: [-30, -4, 30, 30]
solids: [[-30, -4, 30, 0], {name: wall, box: [10, 0, 11, 5], view: {look: door}}, {name: bare, box: [12, 0, 13, 5]}]
spawns: [[0, 0], {name: spare, at: [5, 0]}]
platforms: [{span: [-9, -6, 9], deltaPosition: [2, 3]}, {name: lift, span: [-5, -2, 9], deltaPosition: [0, 3]}]
bodies: [{box: [2, 0, 3, 1]}, {name: crate, box: [4, 0, 5, 1]}]
pickups: [{name: rack, at: [6, 1]}]
modes: {Deathmatch: {}}
triggers:
  - name: plate
    box: [-1, 0, 1, 1]
)";

struct SimulationEffectsTest : testing::Test {
    // The fixed text breaks off inside its list of triggers, so what a test adds has to go on with
    // that list, indented by two spaces, before it opens another section. The returned reference
    // lasts until the next call, which replaces the content.
    const BakedMap& bake(const std::string& more) {
        AssetFiles files(locateAssetsFolder());
        files.add("maps/yard.yaml", std::string(yard) + more);
        return *content.emplace(files).findMap("yard");
    }

    static const MapObject& named(const BakedMap& map, std::string_view name) { return *map.find(name); }

    std::optional<GameContent> content;
};

TEST_F(SimulationEffectsTest, ATriggerBakesEachEntryWithItsObjectsIndex) {
    const BakedMap& map = bake(R"(  - name: lever
    box: [20, 0, 21, 2]
    onEnter:
      - movingPlatform: {movingPlatformIndex: lift, triggerType: ToEnd}
      - anchorableBody: {bodyIndex: crate, mass: 20, doDamage: 5, destroy: true}
      - staticCollider: {colliderIndex: wall, setEnabled: Toggle}
      - trigger: {triggerIndex: plate, setEnabled: Enable}
      - spawnPoint: {spawnPointIndex: spare, setEnabled: Disable}
      - instantiateGameBody: {body: bodies/crate, position: [1, 2], onlySpawnIfXFreeBodiesLeft: 3}
      - itemSpawner: {itemSpawnerIndex: rack, setItem: items/sniper}
      - delayed: later
delayed:
  - {delay: 2s, effects: [{trigger: {triggerIndex: lever, setEnabled: Disable}}]}
  - {name: later, delay: 1s, effects: [{movingPlatform: {movingPlatformIndex: lift}}]}
)");
    // The plate from the fixed text is trigger 0, so the lever is 1.
    const std::vector<Effect>& baked = map.extras->staticTriggers.data[1].onEnter.effects;
    ASSERT_EQ(baked.size(), 8u);
    const Type types[] = {Type::MovingPlatform, Type::AnchorableBody,      Type::StaticCollider, Type::Trigger,
                          Type::SpawnPoint,     Type::InstantiateGameBody, Type::ItemSpawner,    Type::Delayed};
    for (std::size_t i = 0; i < baked.size(); ++i) EXPECT_EQ(baked[i].type, types[i]) << i;
    // The lift, the crate and the spare spawn stand second in their lists, so the expected 1
    // cannot be mistaken for an index that was left at 0.
    EXPECT_EQ(baked[0].movingPlatform.movingPlatformIndex, 1);
    EXPECT_EQ(baked[0].movingPlatform.triggerType, MovingPlatformTriggerType::ToEnd);
    EXPECT_EQ(baked[1].anchorableBody.bodyIndex, 1);
    EXPECT_EQ(baked[1].anchorableBody.mass, some(FP(20)));
    EXPECT_EQ(baked[1].anchorableBody.doDamage, some(std::uint16_t{5}));
    EXPECT_TRUE(baked[1].anchorableBody.destroy);
    EXPECT_EQ(baked[2].staticCollider.colliderIndex, named(map, "wall").colliderIndex.get());
    EXPECT_EQ(baked[3].trigger.triggerIndex, 0);
    EXPECT_EQ(baked[4].spawnPoint.spawnPointIndex, 1);
    EXPECT_FALSE(baked[5].instantiateGameBody.outOfBodiesIsError);
    EXPECT_EQ(baked[5].instantiateGameBody.onlySpawnIfXFreeBodiesLeft, 3u);
    EXPECT_EQ(baked[6].itemSpawner.itemSpawnerIndex, 0);
    // The group is named here before the text defines it. The first group in the list has no name,
    // so later gets index 1.
    EXPECT_EQ(baked[7].delayed.index, 1);

    const std::vector<DelayedEffects>& delayed = map.extras->delayedEffects;
    ASSERT_EQ(delayed.size(), 2u);
    // Two seconds at 60 frames a second.
    EXPECT_EQ(delayed[0].delay.frames, 120);
    // The two lists refer to each other: the lever names a delayed group, and this group names the
    // lever. Neither can be resolved without the names from the other.
    EXPECT_EQ(delayed[0].effects.effects[0].trigger.triggerIndex, 1);
    EXPECT_EQ(delayed[1].effects.effects[0].movingPlatform.movingPlatformIndex, 1);
}

TEST_F(SimulationEffectsTest, AWrongEntryNamesItsPlace) {
    // Each pair holds a list of effects and a part of the message that it must bring. The first
    // list has sound entries in the wrong order, a trigger before a moving platform; the last puts
    // two kinds into one entry.
    const std::pair<const char*, const char*> faults[] = {
        {"[{trigger: {triggerIndex: plate}}, {movingPlatform: {movingPlatformIndex: lift}}]",
         "effects take effect in the order movingPlatform, anchorableBody"},
        {"[{movingPlatform: {movingPlatformIndex: crate}}]", "'crate' is a Body, which does not fit here"},
        {"[{staticCollider: {colliderIndex: spare}}]", "'spare' is a SpawnPoint, which does not fit here"},
        {"[{trigger: {triggerIndex: gone}}]", "no object is named 'gone'"},
        {"[{teleport: {}}]", "there is no such effect"},
        {"[{trigger: {triggerIndex: plate}, spawnPoint: {spawnPointIndex: spare}}]", "an effect, a map of one kind"},
    };
    for (const auto& [list, message] : faults) {
        // Doubled braces in the format string come out as single ones, while those in the inserted
        // list stay as they are.
        EXPECT_THAT([&] { bake(format("  - {{box: [20, 0, 21, 2], onEnter: {0}}}\n", list)); },
                    ThrowsMessage<AssetException>(HasSubstr(message)))
            << list;
    }
}

TEST_F(SimulationEffectsTest, EntriesBakeAndHintByTheirTargets) {
    const BakedMap& map = bake("");
    const auto target = [&](std::string_view name) { return MapObjectTarget{&named(map, name)}; };

    SimulationEffects::StaticColliderEffect wall{{target("wall")}, ToggleState::Enable};
    EXPECT_EQ(wall.bake().staticCollider.colliderIndex, named(map, "wall").colliderIndex.get());
    EXPECT_EQ(wall.bake().staticCollider.setEnabled, ToggleStateOption(ToggleState::Enable));
    // The wall has a view and brings no hint. The hint does show for bare, a solid without a view,
    // and for an effect without a target.
    EXPECT_FALSE(wall.helpVisible());
    EXPECT_TRUE((SimulationEffects::StaticColliderEffect{{target("bare")}, {}}.helpVisible()));
    EXPECT_TRUE(SimulationEffects::StaticColliderEffect{}.helpVisible());
    // Without a target there is no index to write, so baking throws, although the same empty entry
    // can still be asked for its hint.
    EXPECT_THROW(SimulationEffects::StaticColliderEffect{}.bake(), InvalidOperationException);

    const Effect platform =
        SimulationEffects::MovingPlatformEffect{{target("lift")}, MovingPlatformTriggerType::ToAny}.bake();
    EXPECT_EQ(platform.type, Type::MovingPlatform);
    EXPECT_EQ(platform.movingPlatform.movingPlatformIndex, 1);
    const Effect body = SimulationEffects::AnchorableBodyEffect{{target("crate")}, None, None, some(false)}.bake();
    EXPECT_EQ(body.type, Type::AnchorableBody);
    EXPECT_EQ(body.anchorableBody.bodyIndex, 1);
    // An option set to false has to stay apart from one that is not set, as the two None values
    // are.
    EXPECT_EQ(body.anchorableBody.anchorEnabled, some(false));
    const Effect trigger = SimulationEffects::TriggerEffect{{target("plate")}, ToggleState::Toggle}.bake();
    EXPECT_EQ(trigger.type, Type::Trigger);
    EXPECT_EQ(trigger.trigger.triggerIndex, 0);
}

TEST_F(SimulationEffectsTest, TheBakerTakesNoEffectsOnceItHasBaked) {
    SimulationEffects::EffectsBaker baker;
    // The number returned is the place that the group will have in the map's list, so baking has
    // to keep the order of the calls.
    EXPECT_EQ(baker.add({.delay = Duration(30)}), 0);
    EXPECT_EQ(baker.add({.delay = Duration(60)}), 1);
    MapExtraData data;
    baker.bake(data);
    EXPECT_TRUE(baker.baked());
    ASSERT_EQ(data.delayedEffects.size(), 2u);
    EXPECT_EQ(data.delayedEffects[1].delay.frames, 60);
    // An index handed out now would have no group behind it in the data baked above.
    EXPECT_THAT([&] { baker.add({}); },
                ThrowsMessage<IllegalStateException>(HasSubstr("Can't add more effects after baking into map")));
}

TEST(SimulationEffects, AreEqualWhenTheyShareTheirArrays) {
    const std::vector<SimulationEffects::MovingPlatformEffect> one(1);
    const SimulationEffects some(one);
    const SimulationEffects copy = some;
    EXPECT_EQ(copy, some);
    // Built from the same vector, this object has equal contents but arrays of its own, and so it
    // counts as different. Only the copy shares its arrays.
    EXPECT_NE(SimulationEffects(one), some);
    EXPECT_EQ(copy.GetHashCode(), some.GetHashCode());
    EXPECT_THAT(some.ToString(), testing::StartsWith("SimulationEffects(_movingPlatforms: [MovingPlatformEffect("));
    EXPECT_THAT(some.ToString(), testing::EndsWith("_delayedEffects: [])"));
}

} // namespace
} // namespace detrix
