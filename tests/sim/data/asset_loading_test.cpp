/*
 * Small asset databases are written as YAML text, loaded into an AssetCatalog and checked for the
 * objects, links, ids and error messages that come out. Most tests go through load(), which adds
 * the files and then installs the catalog; assets are fetched after that. Tests of single values
 * skip the catalog and use read(). Tests that need a catalog build their own, so no assets pass
 * from one to another.
 */
#include <gmock/gmock.h>

#include "core/fields/assets_folder.h"
#include "core/fields/type_registry.h"
#include "sim/data/assets.h"
#include "sim/data/loading/asset_codecs.h"
#include "sim/data/loading/asset_types.h"
#include "support/log_capture.h"

namespace detrix {
namespace {

using testing::HasSubstr;
using Files = std::vector<std::pair<std::string, std::string>>;

// Puts the texts under db/, so a file is called db/weapons/_base when it is extended and in
// messages, while the catalog's own keys leave that prefix out. Exceptions from adding or
// installing reach the caller, which the fault test relies on.
void load(AssetCatalog& catalog, const Files& texts) {
    AssetFiles files;
    for (const auto& [name, text] : texts) files.add("db/" + name, text);
    catalog.addFolder(files);
    catalog.install();
}

TEST(AssetLoading, EveryClassLoadsWithItsDefaults) {
    registerAssetTypes();
    Files files;
    // Taking the classes from the registry covers a newly registered one without touching this
    // test. PolygonCollider is left out because it needs points: the fault table below shows it
    // refused with two, and here it would have none.
    for (const RegisteredType* type : TypeRegistry::allOf(typeid(AssetObject))) {
        if (type->name != "PolygonCollider") files.emplace_back(type->name, "type: " + type->name);
    }
    AssetCatalog catalog;
    load(catalog, files);

    EXPECT_EQ(catalog.get<GameConfig>("GameConfig").playerKillComboTimeout.frames, 240);
    EXPECT_EQ(catalog.get<CharacterAbility>("CharacterAbilityDash")._cooldown.frames, 600);
    EXPECT_EQ(catalog.get<BotData>("BotData").configuration.sqrShootingRange(), 25);
    EXPECT_TRUE(catalog.get<TeamGateData>("TeamGateData").captureTheFlag);
}

TEST(AssetLoading, TheGamesOwnDatabaseLoads) {
    AssetFiles files(locateAssetsFolder());
    AssetCatalog catalog;
    EXPECT_NO_THROW({
        catalog.addFolder(files);
        catalog.install();
    });
}

// Three files end in pistol, and the type a link wants settles which one a bare name means: item
// finds items/pistol, rangedWeapon finds weapons/pistol and projectile c finds shots/pistol.
TEST(AssetLoading, FilesLinkByNameExtendBasesAndKeepTheClientsFields) {
    AssetCatalog catalog;
    load(catalog, {
                      {"weapons/_base", "{type: RangedWeaponData, Settings: {automatic: true, _clipSize: 5}}"},
                      {"weapons/pistol",
                       "{extends: db/weapons/_base, icon: x, Settings: {_clipSize: 9, item: pistol, projectile: {a: "
                       "shots/ray, c: pistol}}}"},
                      {"items/pistol", "{type: ItemTypeDataRangedWeapon, Settings: {rangedWeapon: pistol}}"},
                      {"shots/pistol", "{type: ProjectileAttackData}"},
                      {"shots/ray", "{type: InstantRayAttackData}"},
                  });

    const auto& pistol = catalog.get<RangedWeaponData>("pistol");
    // automatic comes from the base, while _clipSize is 5 there and 9 in the extending file.
    // Settings are thus merged key by key, and the extending file wins.
    EXPECT_TRUE(pistol.automatic);
    EXPECT_EQ(pistol._clipSize, 9);
    EXPECT_EQ(assetCast<ItemTypeDataRangedWeapon>(pistol.item.instance())->rangedWeapon.instance(), &pistol);
    // No b is given, so B falls back to a.
    EXPECT_EQ(pistol.projectile_(ThreeAType::B)->name, "shots/ray");
    EXPECT_EQ(pistol.projectile_(ThreeAType::C)->name, "shots/pistol");
    // Five files make four entries, because the base is not an entry itself.
    EXPECT_EQ(catalog.entries().size(), 4u);
    EXPECT_EQ(catalog.entries().at("weapons/pistol").source.at("icon").scalar(), "x");
}

TEST(AssetLoading, IdsFollowTheGuidsOfFileAndCodeAssetsAlike) {
    AssetCatalog catalog;
    // Made before the load, so that the override in the file can name it and install() numbers it
    // along with the assets from files.
    auto& made = catalog.create<BodyMaterialTypeData>("wood");
    load(catalog,
         {
             {"a",
              "{type: DamageTypeData, guid: ffffffff-0000-0000-0000-000000000000, Settings: {overrides: [[2, wood]]}}"},
             {"b", "{type: DefenderCore, guid: 00000000-0000-0000-0000-000000000000}"},
         });
    // Numbering does not follow the order of the files: b gets 1 although a is listed first, and
    // the asset made in code gets 2.
    EXPECT_EQ(catalog.get<AssetObject>("b").id, 1);
    EXPECT_EQ(AssetRefBodyMaterialTypeData::fromId(2).asset(), &made);
    EXPECT_EQ(catalog.get<DamageTypeData>("a").multiplierFor(&made), 2);
}

template <class T>
T read(std::string_view yaml) {
    return readAsset<T>(AssetNode::parse(yaml));
}

TEST(AssetLoading, ValuesAreWrittenInTheirNaturalUnits) {
    // A bare number counts frames and an s suffix counts seconds of 60 frames, so 0.1s is 6
    // frames.
    EXPECT_EQ(read<DurationRange>("[7, 0.1s]"), DurationRange(7, 6));
    EXPECT_EQ(read<Percentage>("25%"), read<Percentage>("0.25"));
    EXPECT_EQ(read<RotationRange>("[90, 2rad]").radians(), FPRange(FP::piOver2, 2));
    EXPECT_EQ(read<IntRange>("-3"), IntRange(-3));
    EXPECT_EQ(read<Layer>("PLAYER_BACK"), read<Layer>("13"));
    EXPECT_EQ(read<UColor>("0a0b0c"), UColor::rgb(10, 11, 12));
    EXPECT_EQ(toText(read<GameModeBlacklist>("{_2: [Conquest, Deathmatch]}")),
              "GameModeBlacklist[2 - [dm, cq]3 - []4 - []]");
    EXPECT_TRUE(read<GameModeBlacklist>("[Payload]").isBlacklisted(GameMode::Payload, PlayersInTeam::_4));

    GameModeBlacklist threes;
    // One flag is set, so among the pairs of size and mode exactly one may be blacklisted. Going
    // through the whole enum catches a mode that is tied to the wrong flag.
    threes._3.payload = true;
    for (const PlayersInTeam size : {PlayersInTeam::_2, PlayersInTeam::_3, PlayersInTeam::_4}) {
        for (const EnumEntry& mode : enumEntries<GameMode>()) {
            const bool expected = size == PlayersInTeam::_3 && mode.name == "Payload";
            EXPECT_EQ(threes.isBlacklisted(static_cast<GameMode>(mode.value), size), expected)
                << mode.name << " at " << toText(size);
        }
    }
}

TEST(AssetLoading, AnEffectsOneMemberSetsItsType) {
    for (const EnumEntry& type : enumEntries<Effect::Type>()) {
        std::string member(type.name);
        member[0] = static_cast<char>(std::tolower(member[0]));
        EXPECT_EQ(toText(read<Effect>(member + ": {}").type), type.name);
    }
    EXPECT_EQ(read<Effect>("trigger: {setEnabled: Toggle}").trigger.setEnabled.get(), ToggleState::Toggle);
    EXPECT_THROW(read<Effect>("{trigger: {}, delayed: 1}"), AssetException);
}

TEST(AssetLoading, ATeleportBuildsItsBoxOnceAndEachAbilityHasItsTypedLink) {
    registerAssetTypes();
    AssetCatalog catalog;
    load(catalog, {{"blink", "type: CharacterAbilityTeleport\nSettings: {teleportSpotCheckExtents: [0.5, 1.5]}"},
                   {"aura", "type: CharacterAbilityPushAway\nSettings: {range: 3}"}});
    auto& teleport = catalog.get<CharacterAbilityTeleport>("blink");
    // The first shape() call builds the box and keeps it: the later change to 4 by 4 does not
    // show, and the same object comes back. The extents must therefore be final before that call.
    const DynamicShape& box = teleport.shape();
    EXPECT_EQ(box.type, DynamicShapeType::Box);
    EXPECT_EQ(box.extents, FPVector2(0.5_fp, 1.5_fp));
    teleport.teleportSpotCheckExtents = {4, 4};
    EXPECT_EQ(teleport.shape().extents, FPVector2(0.5_fp, 1.5_fp));
    EXPECT_EQ(&teleport.shape(), &box);

    const CharacterAbilityPushAwayLink aura(&catalog.get<CharacterAbilityPushAway>("aura"));
    EXPECT_EQ(aura->range, 3);
    // The guid exists but belongs to a teleport, so following it through a link typed for another
    // ability throws instead of giving a wrongly typed object.
    EXPECT_ANY_THROW(CharacterAbilityPushAwayLink(teleport.guid).instance());
}

TEST(AssetLoading, AnEmptyLinkNamesNothingSilentlyAndAnUnknownOneIsReported) {
    AssetCatalog catalog;
    load(catalog, {{"hero", "type: CharacterData"}});
    const support::LogCapture log;
    EXPECT_EQ(CharacterDataLink().instance(), nullptr);
    EXPECT_EQ(CharacterDataLink(static_cast<const CharacterData*>(nullptr)).instance(), nullptr);
    EXPECT_TRUE(CharacterDataLink(static_cast<const CharacterData*>(nullptr)).guid.empty());
    EXPECT_TRUE(log.errors().empty());
    // A guid that no asset has gives null as an empty link does, but it leaves one error in the
    // log, so a broken link can be told from an intended blank.
    EXPECT_EQ(CharacterDataLink("no-such-guid").instance(), nullptr);
    EXPECT_EQ(log.errors().size(), 1u);

    const CharacterData& hero = catalog.get<CharacterData>("hero");
    EXPECT_EQ(CharacterDataLink(&hero).instance(), &hero);
    EXPECT_EQ(AssetRefCharacterData(static_cast<const CharacterData*>(nullptr)).id, 0);
    const AssetRefCharacterData reference(&hero);
    EXPECT_EQ(reference.asset(), &hero);
    EXPECT_EQ(reference.GetHashCode(), hero.id);
}

// The limits themselves are allowed: 10s is 600 frames, the longest _betweenAttacks, while 5 and
// 1000 are the tops of size and damage. The fault table below goes past such limits.
TEST(AssetLoading, TheEdgesOfARangeAreAllowed) {
    registerAssetTypes();
    AssetCatalog catalog;
    load(catalog,
         {{"gun", "type: RangedWeaponData\nSettings: {_betweenAttacks: 10s, switchCooldown: 0, projectiles: 1}"},
          {"shot", "type: ProjectileAttackData\nSettings: {range: 0.1, size: 5, damage: [0, 1000]}"}});
    EXPECT_EQ(catalog.get<RangedWeaponData>("gun")._betweenAttacks.time.frames, 600);
    EXPECT_EQ(catalog.get<ProjectileAttackData>("shot").damage.to, 1000);
}

TEST(AssetLoading, AFaultNamesItsFile) {
    // Pairs a broken file with a part of the message it must cause. A location reads file, line,
    // then the path inside the file, such as Settings[0][1] for the second value of the first row.
    // Names match by whole path parts, so 'oin' does not find 'coin'.
    const std::pair<const char*, const char*> faults[] = {
        {"type: Sword", "db/bad.yaml:1: type"},
        {"Settings: {}", "db/bad.yaml"},
        {"type: ItemTypeData", "db/bad.yaml:1: type"},
        {"type: MobSpeedArea\nSettings: {speed: 1}", "db/bad.yaml:2: Settings.speed"},
        {"type: MobDataFlyer\nSettings: {stunDuration: 1.5}", "db/bad.yaml:2: Settings.stunDuration"},
        {"type: MobDataFlyer\nSettings: {coinValueOnDeath: 70000}", "db/bad.yaml:2: Settings.coinValueOnDeath"},
        {"type: ItemAttackData\nSettings: {item: gone}",
         "db/bad.yaml:2: Settings.item: there is no ItemTypeData named 'gone'"},
        {"type: ItemAttackData\nSettings: {item: oin}", "there is no ItemTypeData named 'oin'"},
        {"type: ItemAttackData\nSettings: {item: bad}", "'bad' is a ItemAttackData, not a ItemTypeData"},
        {"type: ItemAttackData\nSettings: {item: coin}", "'coin' could be 'x/coin' or 'y/coin'"},
        {"type: RangedWeaponData\nSettings: {projectile: [~, ~]}", "db/bad.yaml:2: Settings.projectile"},
        {"type: ChanceTable\nSettings: [[1, gone]]", "db/bad.yaml:2: Settings[0][1]"},
        {"type: ChanceTable\nSettings: [[1, bad]]", "db/bad.yaml: the table 'bad' contains itself"},
        {"type: PolygonCollider\nSettings: [[0, 0], [1, 1]]", "db/bad.yaml: "},
        {"type: MapExtraData\nSettings: {waypoints: [{connections: [{nodeIndex: 1}]}]}", "db/bad.yaml: "},
        {"type: DefenderCore\nguid: 0-0-0-0-1", "db/bad.yaml:2: guid"},
        // Out of range, in each kind of value: a wait, a pair of ends, a size, a count.
        {"type: RangedWeaponData\nSettings:\n  _betweenAttacks: -5",
         "db/bad.yaml:3: Settings._betweenAttacks: -5 is out of range: allowed are 1 to 10s"},
        {"type: RangedWeaponData\nSettings: {_betweenAttacks: 0}", "Settings._betweenAttacks: 0 is out of range"},
        {"type: RangedWeaponData\nSettings: {_warmUp: 10.5s}", "Settings._warmUp: 10.5s is out of range"},
        {"type: ProjectileAttackData\nSettings: {damage: [-16, 18]}",
         "db/bad.yaml:2: Settings.damage: out of range: allowed are 0 to 1000"},
        {"type: ProjectileAttackData\nSettings: {force: 1000000000}", "Settings.force: 1000000000 is out of range"},
        {"type: ProjectileAttackData\nSettings: {size: -0.2}",
         "Settings.size: -0.2 is out of range: allowed are 0 to 5"},
        {"type: InstantRayAttackData\nSettings: {range: 0}", "Settings.range: 0 is out of range"},
        {"type: MeleeAttackData\nSettings: {force: [0, 9000]}", "Settings.force: out of range"},
        {"type: RangedWeaponData\nSettings: {projectiles: 0}", "Settings.projectiles: 0 is out of range"},
        {"type: DefenderCore\nguid: 00000000-0000-0000-0000-000000000001",
         "db/x/coin.yaml: has the same guid as db/bad.yaml"},
    };
    for (const auto& [text, message] : faults) {
        // The two coin files are present in every case: their shared last name makes 'coin'
        // ambiguous, and the guid of x/coin is the one the last case repeats. They load by
        // themselves, so a fault comes from bad or from its clash with them.
        const Files files{{"bad", text},
                          {"x/coin", "{type: ItemTypeDataCoin, guid: 00000000-0000-0000-0000-000000000001}"},
                          {"y/coin", "type: ItemTypeDataCoin"}};
        EXPECT_THAT(
            [&] {
                AssetCatalog catalog;
                load(catalog, files);
            },
            testing::ThrowsMessage<AssetException>(HasSubstr(message)))
            << text;
    }
}

} // namespace
} // namespace detrix
