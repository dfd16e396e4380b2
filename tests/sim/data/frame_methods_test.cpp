/*
 * Runs methods of data assets against a live simulation frame and checks what they read from it
 * and change in it. A shared fixture builds a small asset catalog from YAML, installs it, hangs
 * its map on a runtime configuration and creates a frame over that. A test then typically parses
 * one more record from a line of YAML, calls it with the frame, and looks at global state,
 * entities or the count of signals afterwards. Names in that YAML resolve against the fixture's
 * catalog, so the expected numbers depend on the values given there.
 */
#include <gmock/gmock.h>

#include "sim/data/assets.h"
#include "sim/data/loading/asset_codecs.h"
#include "sim/data/targeting/shooter.h"
#include "sim/data/targeting/targetable_iterator.h"
#include "sim/state/frame.h"
#include "sim/state/frame_context.h"
#include "sim/state/signals/signals.h"

namespace detrix {
namespace {

using testing::ElementsAre;

// Counts the signals that ask for a body and does nothing else, so a request can be seen without a
// body taking up a slot.
struct BodyRequests : SystemBase, ISignalInstantiateGameBody {
    int count = 0;

    void Update(Frame&) override {}
    void InstantiateGameBody(Frame&, const GameBodyReference&, FPVector2, EntityRefCharacter, bool) override {
        ++count;
    }
};

class DataOnFrames : public testing::Test {
protected:
    DataOnFrames() {
        assets.addYaml(R"(
            config: {type: GameConfig}
            extras: {type: MapExtraData, Settings: {kestrumConfigureable: {gameConfig: config}, staticTriggers: {firstColliderIdx: 40}}}
            map: {type: Map, Settings: {userAsset: extras}}
            wood: {type: BodyMaterialTypeData}
            fire: {type: DamageTypeData, Settings: {overrides: [[3, wood], [5, wood]]}}
            gun: {type: RangedWeaponData}
            fist: {type: MeleeWeaponData}
            blade: {type: MeleeWeaponData}
            dash: {type: CharacterAbilityDash, Settings: {_meleeWeapon: blade}}
            hero: {type: CharacterData, Settings: {meleeWeapon: fist, ability: dash}}
            sentry: {type: GameBodyReference, Settings: {maybeTurret: {}}}
            medkit: {type: ItemTypeDataHealth}
        )");
        assets.get<MapExtraData>("extras").turrets.emplace_back();
        assets.install();
        const auto context = std::make_shared<FrameContext>();
        context->runtimeConfig.Map = &assets.get<Map>("map");
        // The system has to be in the context before the frame is built from it and its systems
        // are initialised. The fixture keeps its own shared pointer to read the count later.
        context->addSystem(bodyRequests);
        frame = std::make_unique<Frame>(context);
        frame->InitSystems();
    }

    template <class T>
    T read(std::string_view yaml) {
        return readAsset<T>(AssetNode::parse(yaml), assets.context());
    }

    // The frame owns the character; tests hold several of these references while they create more.
    // Leaving out the argument gives a character without a team.
    Character& addCharacter(NullableTeam team = None) {
        Character& character = *frame->CreateCharacter();
        character.data = &assets.get<CharacterData>("hero");
        character.inventory.ranged.weapon = &assets.get<RangedWeaponData>("gun");
        character.spawnState = SpawnState::Alive;
        character.team = team;
        return character;
    }

    // Declared before the frame and so destroyed after it, since the context and the characters
    // point into the catalog.
    AssetCatalog assets;
    std::shared_ptr<BodyRequests> bodyRequests = std::make_shared<BodyRequests>();
    std::unique_ptr<Frame> frame;
};

TEST_F(DataOnFrames, PointsGoToTheActorAndToThoseOfTheSameTeamOrOfNone) {
    const std::vector characters{&addCharacter(Team::A), &addCharacter(Team::A), &addCharacter(Team::B),
                                 &addCharacter(), &addCharacter()};
    // The actor takes 10 and its one team mate 2. Character 2 is in the other team and characters
    // 3 and 4 have none, so they get nothing here.
    GameConfig::PointsFor{10, 2}.apply(*characters[0], *frame);
    // Having no team counts as a group of its own: 7 for character 3 and 1 for character 4. The
    // scores 10, 2 and 0 from the line above must stay as they are.
    GameConfig::PointsFor{7, 1}.apply(*characters[3], *frame);
    std::vector<FP> scores;
    for (const Character* character : characters) scores.push_back(character->stats(*frame).score);
    EXPECT_THAT(scores, ElementsAre(10, 2, 0, 7, 1));
}

TEST_F(DataOnFrames, ConquestPaysOnMultiplesOfItsRoundedPeriod) {
    const auto paysAt = [&](int period, int clock) {
        frame->Global().runningGameFrameNumber = clock;
        return GameConfig::Conquest{.givePointsEveryXFrames = Duration(period)}.shouldGivePointsThisFrame(*frame);
    };
    // Clock 122 is twice 61, so a period used unrounded would pay at 122 and not at 120. Paying at
    // 120 fits a period of 60.
    EXPECT_TRUE(paysAt(61, 120));
    EXPECT_FALSE(paysAt(61, 122));
    EXPECT_TRUE(paysAt(1, 0));
    // Clock 2 is a multiple of both 1 and 2, so the refusal shows that the period in use is longer
    // than that.
    EXPECT_FALSE(paysAt(1, 2));
}

TEST_F(DataOnFrames, DamageOverTimeFillsThePoolOfAllButTheInvulnerable) {
    const auto burn = read<DamageOverTime>("[30, fire]");
    Health health;
    // Wood is listed twice in the overrides of fire, with 3 and with 5, so the total also tells
    // which entry counts: 4 is 1 without a material plus 3 times 1 for wood.
    burn.apply(*frame, health, nullptr);
    burn.apply(*frame, health, &assets.get<BodyMaterialTypeData>("wood"));
    health.invulnerable = true;
    burn.apply(*frame, health, nullptr);
    EXPECT_EQ(health.damageOverTimePool, 4);
}

TEST_F(DataOnFrames, AnActiveAbilityLendsItsMeleeWeapon) {
    Character& character = addCharacter();
    EXPECT_EQ(character.getMeleeWeapon(*frame)->name, "fist");
    // The flag is the only change between the two reads. The blade comes from the dash asset, the
    // fist from the hero itself.
    character.ability.active = true;
    EXPECT_EQ(character.getMeleeWeapon(*frame)->name, "blade");
}

TEST_F(DataOnFrames, EffectsSwitchTheirOwnBitAndRefuseIndicesOutsideTheFrame) {
    const auto& enabled = frame->Global().staticColliderEnabled;
    frame->Global().staticColliderEnabled.ClearAll();
    // The index counts from the map's firstColliderIdx of 40, so 2 means bit 42 of the global set.
    const auto toggle = read<TriggerEffect>("[2, Toggle]");
    toggle.activate(*frame);
    // A null state leaves the bit as it is, here still set by the toggle before it.
    read<TriggerEffect>("[2, ~]").activate(*frame);
    EXPECT_TRUE(enabled.IsSet(42));
    toggle.activate(*frame);
    EXPECT_FALSE(enabled.IsSet(42));
    // Disabling a clear bit, and further down enabling a set one, must change nothing; that tells
    // both states apart from a toggle.
    read<TriggerEffect>("[2, Disable]").activate(*frame);
    EXPECT_FALSE(enabled.IsSet(42));
    read<TriggerEffect>("[2, Enable]").activate(*frame);
    read<TriggerEffect>("[2, Enable]").activate(*frame);
    EXPECT_TRUE(enabled.IsSet(42));
    read<TriggerEffect>("[2, Disable]").activate(*frame);
    EXPECT_FALSE(enabled.IsSet(42));

    std::uint32_t words[1] = {};
    // The word and the index are valid, so the unknown state alone causes the exception.
    EXPECT_THAT([&] { ToggleStateOption(ToggleState{3}).updateSet(words, 0); },
                testing::Throws<ArgumentOutOfRangeException>(testing::AllOf(
                    testing::Property(&ArgumentOutOfRangeException::paramName, "_value"),
                    testing::Property(&ArgumentOutOfRangeException::what, testing::StrEq("unknown value")))));
    EXPECT_THROW(read<SpawnPointEffect>("[32, Enable]").activate(*frame), IndexOutOfRangeException);
    // Platform 49 is accepted in the next test, which makes 50 the first index outside.
    EXPECT_THROW(read<MovingPlatformEffect>("[ToEnd, 50]").activate(*frame), IndexOutOfRangeException);
}

// A platform effect adds the request that it names to those already made, on the last platform slot as on any.
TEST_F(DataOnFrames, APlatformEffectAddsOnlyTheRequestItNames) {
    struct Case {
        const char* effect;
        bool toStartBefore, toEndBefore, toStart, toEnd;
    };
    const Case cases[] = {
        {"[ToStart, 49]", false, false, true, false}, {"[ToStart, 49]", false, true, true, true},
        {"[ToEnd, 49]", false, false, false, true},   {"[ToEnd, 49]", true, false, true, true},
        {"[ToAny, 49]", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effect << " after " << c.toStartBefore << c.toEndBefore);
        MovingPlatform& platform = frame->Entities().movingPlatforms[49];
        // All cases share slot 49, so both flags are written anew or the result of the previous
        // case would leak in.
        platform.triggeredToStart = c.toStartBefore;
        platform.triggeredToEnd = c.toEndBefore;
        read<MovingPlatformEffect>(c.effect).activate(*frame);
        EXPECT_EQ(platform.triggeredToStart, c.toStart);
        EXPECT_EQ(platform.triggeredToEnd, c.toEnd);
    }
}

TEST_F(DataOnFrames, AnItemSpawnerEffectGivesItsSpawnerTheItemAndOneWithoutAnItemDoesNothing) {
    const ItemSpawnerState& spawner = frame->Global().itemSpawnerState[3];
    read<ItemSpawnerEffect>("[3, ~]").activate(*frame);
    EXPECT_EQ(spawner.spawnItemOverride.asset(), nullptr);
    read<ItemSpawnerEffect>("[3, medkit]").activate(*frame);
    EXPECT_EQ(spawner.spawnItemOverride.asset(), &assets.get<ItemTypeData>("medkit"));
    // The neighbouring spawner shows that the index picks exactly one.
    EXPECT_EQ(frame->Global().itemSpawnerState[2].spawnItemOverride.asset(), nullptr);
}

TEST_F(DataOnFrames, ABodyIsRequestedOnlyWhileEnoughSlotsAreFree) {
    const auto effect = read<InstantiateGameBodyEffect>("{body: sentry, onlySpawnIfXFreeBodiesLeft: 2}");
    // With 70 slots, 68 bodies leave the 2 free ones that the effect asks for and the first call
    // signals. One more body leaves 1, and the second call stays silent.
    for (int i = 0; i < 68; ++i) frame->CreateAnchorableBody();
    effect.activate(*frame);
    frame->CreateAnchorableBody();
    effect.activate(*frame);
    EXPECT_EQ(bodyRequests->count, 1);
}

TEST_F(DataOnFrames, WaypointsRideOnBodiesAndWaitForPlatformsAndWalls) {
    AnchorableBody* body = frame->CreateAnchorableBody();
    // The quarter turn carries the offset (1, 0) to (0, 1), which added to the body's place gives
    // (10, 1).
    body->transform2D = {{10, 0}, FP::piOver2};
    const auto node = read<BotWaypointNode>("{type: Attached, attached: {offset: [1, 0]}}");
    EXPECT_EQ(node.position(*frame), FPVector2(10, 1));

    const auto lift = read<BotWaypointNode::Connection>("enabledCondition: {atEnd: true}");
    MovingPlatform* platform = frame->CreateMovingPlatform();
    // Almost arrived is not at the end: the condition holds at exactly 1.
    platform->unitPosition = 0.99_fp;
    EXPECT_FALSE(lift.isEnabled(*frame));
    platform->unitPosition = 1;
    EXPECT_TRUE(lift.isEnabled(*frame));

    const auto wall = read<BotWaypointNode::Connection>("blockingBodiesIdx: [0]");
    EXPECT_FALSE(wall.isEnabled(*frame));
    // The destroyed body opens the connection it blocked, but takes away the place of the
    // waypoint, which throws instead of answering with an old position. The pointer must not be
    // used after this.
    frame->DestroyAnchorableBody(body);
    EXPECT_TRUE(wall.isEnabled(*frame));
    EXPECT_THAT([&] { node.position(*frame); },
                testing::ThrowsMessage<Exception>(testing::StrEq("Waypoint anchorable body 0 is gone!")));
}

TEST_F(DataOnFrames, ACharacterShootsInItsOwnPlaneWithItsAimMirrored) {
    Character& character = addCharacter();
    character.weaponRotation = 0.3_fp;
    character.dynamicBody.layer = Layers::PLAYER_BACK;
    const Shooter shooter(character, character.inventory.ranged.weapon);
    // Mirroring keeps the height of the aim and turns its horizontal direction round, hence pi
    // minus the angle.
    EXPECT_EQ(shooter.weaponRotation, FP::pi - 0.3_fp);
    EXPECT_EQ(shooter.layer, Layers::BACK);
    // Addresses are compared: a character draws from its own generator, while the turret below
    // draws from the frame's.
    EXPECT_EQ(&shooter.rng(*frame), &character.rng());

    const Shooter turret(EntityRefTurret{}, {}, {}, 0, nullptr);
    EXPECT_TRUE(turret.maybeBody.isNone());
    DynamicBody body;
    const Shooter mounted(EntityRefTurret{}, {}, {}, 0, &body);
    EXPECT_EQ(mounted.maybeBody.get().body, &body);
    EXPECT_EQ(mounted.maybeBody.get().knockbackState, KnockbackState::Standing);
    EXPECT_EQ(mounted.layer, Layers::FRONT);
    EXPECT_EQ(&turret.rng(*frame), &frame->RNG());
}

TEST_F(DataOnFrames, TargetsComeByKindAndATurretWithoutItsBodyIsSkipped) {
    AnchorableBody* body = frame->CreateAnchorableBody();
    body->maybeGameBody = &assets.get<GameBodyReference>("sentry");
    body->health.invulnerable = true;
    // This dynamic turret is never given type data that names a body, so the walk has to pass over
    // it.
    frame->CreateTurret()->type = TurretType::Dynamic;
    // A turret of the map whose body is not there.
    frame->CreateTurret()->type = TurretType::Static;
    Turret* turret = frame->CreateTurret();
    turret->type = TurretType::Dynamic;
    const Mob* mob = frame->CreateMob();
    const Character& character = addCharacter();
    // The second reference makes the character the turret's owner, which is why the two are not
    // enemies below although neither has a team.
    turret->typeData = TurretTypeData{TurretTypeDynamicData{body->entityRef(), character.entityRef()}};

    std::vector<Targetable> targets;
    TargetableIterator walk(*frame, {true, true, true, true});
    while (walk.Next()) targets.push_back(walk.Current());
    EXPECT_FALSE(walk.Next());
    ASSERT_EQ(targets.size(), 4u);
    // Kinds come in a fixed order, character, turret, mob and body, whereas the entities were
    // created in nearly the opposite one.
    EXPECT_EQ(targets[0].entityRef(), character.ref);
    EXPECT_FALSE(targets[0].isEnemyWith(character));
    EXPECT_EQ(targets[1].entityRef(), turret->ref);
    EXPECT_EQ(targets[1].bodyEntityRef(), body->ref);
    EXPECT_TRUE(targets[1].canBeTargeted());
    EXPECT_FALSE(targets[1].isEnemyWith(character));
    // A newcomer without a team is an enemy, unlike the owner. It is created after the walk and so
    // does not affect the four targets.
    EXPECT_TRUE(targets[1].isEnemyWith(addCharacter()));
    EXPECT_EQ(targets[2].entityRef(), mob->ref);
    // The invulnerable body is still listed but cannot be targeted, while the turret standing on
    // that same body can.
    EXPECT_FALSE(targets[3].canBeTargeted());
    EXPECT_FALSE(TargetableIterator(*frame, {}).Next());
}

} // namespace
} // namespace detrix
