/*
 * Checks the database that gives each simulation asset a wrapper and a number, from loading the
 * files to looking assets up by id, guid, reference or link. Numbers must agree with those of a
 * simulation that runs without a window, since ids are how both sides name an asset. Tests on
 * DatabaseTest find the database already filled; those on ProgressionTest start the load
 * themselves or work on single wrappers. The later tests cover what survives a forced reload, what
 * disposal invalidates, and how a faulty file or template is reported.
 */
#include "core/fields/asset_files.h"
#include "core/fields/type_registry.h"
#include "core/support/thrown.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/assets/world_assets.h"
#include "progression/data/database/wrapper_factory.h"
#include "progression/support/progression_test.h"
#include "reactive/futures/future.h"
#include "sim/data/assets.h"
#include "sim/maps/game_content.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Asks Resources anew at each call, so a test can call it again after disposal and get a live
// wrapper.
Handle<RangedWeaponDataAsset> pistol() { return Resources::require<RangedWeaponDataAsset>("db/weapons/pistol"); }

// Builds a wrapper in memory, with no file behind it. The guid is stored as given, so a malformed
// or duplicate one gets as far as the database load.
Handle<AssetBase> looseAsset(std::string name, std::string guid) {
    const auto settings = std::make_shared<ZipLineData>();
    settings->guid = std::move(guid);
    const auto asset = create<AssetOf<ZipLineData>>();
    asset->setName(std::move(name));
    asset->setSettings(settings);
    return asset;
}

TEST_F(DatabaseTest, NumbersTheAssetsAsTheWindowlessSimulationDoes) {
    AssetFiles files(Resources::findAssetsFolder());
    const GameContent windowless(files);
    const auto expected = windowless.catalog().database().all();

    // The extra element is the empty slot at index 0: ids start at 1, so N assets make a list of N
    // + 1. That is why -1, 0 and N + 1 must all find nothing below.
    ASSERT_EQ(KestrumDB::All().size(), expected.size() + 1);
    for (const auto& asset : expected) EXPECT_EQ(KestrumDB::FindAsset(asset->id)->AssetObject().guid, asset->guid);
    for (const int id : {-1, 0, static_cast<int>(expected.size()) + 1}) EXPECT_FALSE(KestrumDB::FindAsset(id));
}

TEST_F(DatabaseTest, SimulationAssetsFindTheirWrappers) {
    const RangedWeaponData& data = pistol()->Settings();
    EXPECT_EQ(GetKestrumAsset(data), pistol());
    EXPECT_EQ(GetKestrumAsset(pistol()->link()), pistol());
    // A reference typed to the wider weapon family must lead to the same wrapper as the exact
    // type.
    EXPECT_EQ(GetKestrumAsset(AssetRefWeaponData(&data)), pistol());
    EXPECT_EQ(GetKestrumAsset(data.item)->name(), "pistol");
    EXPECT_FALSE(GetKestrumAsset(AssetRefRangedWeaponData()));
    // The id is valid but belongs to a weapon. The lookup checks the type as well, so a mob
    // reference comes back empty and not with the wrong asset.
    EXPECT_FALSE(GetKestrumAsset(AssetRefMobData::fromId(data.id)));
}

TEST_F(DatabaseTest, EveryAssetHasTheWrapperOfItsOwnClass) {
    // Every concrete class that files may name has a wrapper, bar the physics shapes and materials.
    for (const RegisteredType* type : TypeRegistry::allOf(typeid(AssetObject))) {
        // Wrappers are paired by name, the class name plus "Asset", so renaming either class alone
        // breaks the pairing.
        const auto* wrapper = WrapperTypes::find(type->name + "Asset");
        if (type->name == "PhysicsMaterial" || type->name == "PolygonCollider") {
            EXPECT_FALSE(wrapper);
            continue;
        }
        ASSERT_TRUE(wrapper) << type->name;
        // A real instance is needed because typeid on a dereferenced object gives its dynamic
        // type, which must be the one the wrapper declares for its settings.
        const auto made = createRegistered<AssetObject>(*type);
        EXPECT_EQ(*wrapper->settings, typeid(*made));
        EXPECT_EQ(&WrapperTypes::of(*made), wrapper);
    }
    for (const auto& asset : KestrumDB::All()) {
        // Skips the empty slot at index 0.
        if (!asset) continue;
        EXPECT_EQ(typeid(*asset), *WrapperTypes::of(asset->AssetObject()).wrapper) << asset->name();
    }
}

TEST_F(DatabaseTest, AFamilyFindsEachOfItsMembers) {
    const auto zero = Resources::require<ImpactDataZeroAsset>("db/impacts/none");
    const ImpactData& impact = zero->Settings();
    // Looking up through the base type returns the family's handle, yet it is the same wrapper
    // that the concrete type finds.
    const Handle<ImpactDataAsset> asFamily = GetKestrumAsset(impact);
    EXPECT_EQ(asFamily, zero);
    EXPECT_EQ(GetKestrumAsset(zero->Settings()), zero);
    // Asking for a sibling class or for an unrelated one under the same id gives nothing, even
    // though the id exists.
    EXPECT_FALSE(KestrumDB::FindAsset<ImpactDataPointAsset>(impact.id));
    EXPECT_FALSE(KestrumDB::FindAsset<ZipLineDataAsset>(impact.id));
}

TEST_F(ProgressionTest, ResetMakesTheWrappedAssetOnceAndKeepsItsIdentity) {
    auto& wrapper = *create<ZipLineDataAsset>();
    wrapper.Reset();
    const std::string guid = wrapper.Settings().guid;
    // Parsing the guid and writing it out again gives the same text, so Reset creates it in
    // canonical form.
    EXPECT_EQ(Guid::parseOrThrow(guid).ToString(), guid);
    const ZipLineData* settings = &wrapper.Settings();
    // A second Reset must neither replace the object nor renew its guid, as other assets may
    // already refer to either.
    wrapper.Reset();
    EXPECT_EQ(&wrapper.Settings(), settings);
    EXPECT_EQ(wrapper.Settings().guid, guid);

    // Settings that exist but lack a guid are completed in place: the guid is filled in and the
    // other fields stay.
    auto unnamed = std::make_shared<ZipLineData>();
    unnamed->name = "kept";
    wrapper.setSettings(unnamed);
    wrapper.Reset();
    EXPECT_EQ(wrapper.Settings().name, "kept");
    EXPECT_FALSE(wrapper.Settings().guid.empty());
}

TEST_F(DatabaseTest, LookupsSayWhatWentWrong) {
    const std::string guid = pistol()->guid.asString();
    // The lookup returns either an error text on the left or the asset on the right; leftOrThrow
    // makes the test fail if an asset is found after all.
    const auto errorOf = [](std::string_view text) { return KestrumDB2::FindAsset<MapAsset>(text).leftOrThrow(); };
    EXPECT_EQ(errorOf(""), "Can't find asset with null or empty guid!");
    // This guid exists but belongs to a weapon, so the message names what was found, unlike the
    // one for an unknown guid.
    EXPECT_THAT(errorOf(guid), HasSubstr("but it was pistol"));
    EXPECT_THAT(errorOf("x"), HasSubstr("MapAsset with guid 'x'!"));
    EXPECT_THAT(THROWN(Exception, KestrumDB2::FindAssetOrThrow<MapAsset>(guid)), HasSubstr("Can't find asset of type"));

    const auto& character = *GameConfigAsset::instance()->tutorial.startingCharacter;
    // A character has a display name but no inventory sprite, so the same guid succeeds in one
    // helper and gives an error in the other.
    EXPECT_EQ(DBUtils::upgradableTokenDisplayName(character.guid).rightOrThrow(), character.displayName);
    EXPECT_EQ(DBUtils::upgradableInventoryIcon(character.guid).leftOrThrow(),
              "Could not find inventory sprite for type CharacterDataAsset");
}

TEST_F(DatabaseTest, AForcedLoadKeepsAddressesAndDropsBadGuids) {
    const auto weapon = pistol();
    const RangedWeaponData* data = &weapon->Settings();
    const int id = data->id;
    const size_t count = KestrumDB::All().size();
    // Of the four additions only this one is kept. The twins are both dropped, since neither can
    // claim the shared guid, and the non-ASCII guid is refused.
    const auto first = looseAsset("first", "!");
    const std::vector<Handle<AssetBase>> added = {first, looseAsset("a", "twin"), looseAsset("b", "twin"),
                                                  looseAsset("foreign", "é")};
    KestrumDB::OnAssetLoad().add([&](auto& assets) { assets.insert(assets.end(), added.begin(), added.end()); });

    // Without the force flag, Init on a loaded database changes nothing, so the additions do not
    // appear yet.
    KestrumDB::Init();
    EXPECT_EQ(KestrumDB::All().size(), count);
    KestrumDB::Init(true);

    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("'foreign' does not have a valid guid"),
                                          HasSubstr("Assets 'a', 'b' share the same guid 'twin'")));
    EXPECT_EQ(KestrumDB::All().size(), count + 1);
    // The asset was appended at the end but becomes number 1, which moves the pistol's id up by
    // one. Ids are therefore not stable across a forced load, while the addresses of the settings
    // are.
    EXPECT_EQ(KestrumDB::FindAsset(1), first);
    EXPECT_EQ(weapon->link().instance(), data);
    EXPECT_EQ(data->id, id + 1);
    EXPECT_EQ(GetKestrumAsset(data), weapon);
}

TEST_F(ProgressionTest, TheDatabaseLoadsAgainAfterDisposal) {
    const auto loaded = KestrumDB::InitAsync();
    // Calling InitAsync fills nothing by itself; the load proceeds as step advances, and the
    // future completes with it.
    EXPECT_TRUE(KestrumDB::All().empty());
    step(2);
    EXPECT_TRUE(loaded.isCompleted());

    const auto old = pistol();
    KestrumDB::Dispose();
    // Disposal destroys the wrappers, so a handle kept from before turns empty and does not point
    // to a stale asset.
    EXPECT_FALSE(old);
    EXPECT_TRUE(AssetDatabase::current().all().empty());
    EXPECT_EQ(pistol()->displayName, "Peashooter");
}

TEST_F(ProgressionTest, ADanglingTemplateStopsTheLoadWithItsFile) {
    Resources::addFile("db/impacts/faulty", "type: ImpactDataZero\ntemplate: templates/nothing");
    // The template is on the second line of the added text, and the error must carry that file and
    // line. The database then stays empty, with no partly loaded content.
    EXPECT_THAT(THROWN(AssetException, KestrumDB::Init()), HasSubstr("db/impacts/faulty.yaml:2"));
    EXPECT_TRUE(KestrumDB::All().empty());
}

TEST_F(ProgressionTest, ADeferredTemplateIsLoadedOnFirstUse) {
    Resources::addFile("templates/broken", "NoSuchComponent:");
    Resources::addFile("templates/sound", "position: [1, 2]");
    Deferred<SceneNode> broken, sound;
    EXPECT_FALSE(sound);
    // Reading the field only notes the path, so the broken file causes no error here. The handle
    // already counts as set, and the failure comes from get(), when the template is first needed.
    broken.readField(AssetNode::parse("templates/broken"), {});
    sound.readField(AssetNode::parse("templates/sound"), {});

    EXPECT_TRUE(broken);
    EXPECT_THROW(broken.get(), AssetException);
    EXPECT_EQ(sound.get(), Resources::require<SceneNode>("templates/sound"));
}

} // namespace
} // namespace game
