/*
 * Checks how a database numbers its assets and how links, which hold a guid, and references, which
 * hold an id, find them. Both look in the database installed at the time, so installing another
 * changes their answers until it is destroyed. Assets must be created before install, which
 * assigns the ids and then runs the loaded hooks.
 */
#include "platform/lockstep/assets/asset_database.h"

#include <gmock/gmock.h>

#include "platform/lockstep/assets/asset_link.h"
#include "support/log_capture.h"

namespace lockstep {
namespace {

struct Weapon : AssetObject {};
struct Rifle : Weapon {};
struct Sword final : Weapon {};
struct Rack : AssetObject {
    AssetLink<Weapon> holds;
    int32_t heldId = 0;
    const Weapon* heldById = nullptr;

    // Records what the hook can already see: the other asset's id and a lookup by that id both
    // have to work here.
    void loaded() override {
        heldId = holds->id;
        heldById = AssetRef<Weapon>::fromId(heldId).asset();
    }
};

class Assets : public testing::Test {
protected:
    Assets() {
        // Set before install, because the hook follows this link.
        rack.holds = "rifle";
        database.install();
    }

    AssetDatabase database;
    Rifle& rifle = database.create<Rifle>("rifle");
    Rack& rack = database.create<Rack>("Zrack");
};

TEST_F(Assets, AreNumberedInOrdinalGuidOrderBeforeTheirHooksRun) {
    // Ordinal order puts "Zrack" before "rifle", as capitals have lower codes, although the rifle
    // was created first.
    EXPECT_EQ(rack.id, 1);
    EXPECT_EQ(rack.heldId, 2);
    EXPECT_EQ(rack.heldById, &rifle);
}

TEST_F(Assets, LinksTellEmptyFromUnknownFromWrong) {
    const support::LogCapture log;
    EXPECT_EQ(AssetLink<Weapon>(&rifle).instance(), &rifle);
    EXPECT_EQ(AssetLink<Weapon>().instance(), nullptr);
    EXPECT_THAT(log.errors(), testing::IsEmpty());
    EXPECT_EQ(AssetLink<Weapon>("pike").instance(), nullptr);
    EXPECT_THAT(log.errors(), testing::ElementsAre(testing::HasSubstr("pike")));
    EXPECT_THROW(AssetLink<Weapon>("Zrack").instance(), InvalidCastException);
    EXPECT_THROW(*AssetLink<Weapon>(), NullReferenceException);
}

TEST_F(Assets, ReferencesToNothingOrAnotherClassAreNull) {
    EXPECT_EQ(AssetRef<Weapon>(&rifle).asset(), &rifle);
    EXPECT_EQ(AssetRef<Sword>::fromId(rifle.id).asset(), nullptr);
    // With two assets the ids are 1 and 2, so 3 is just past the end; the rack's id exists but
    // names no weapon.
    for (const int32_t id : {0, -1, 3, rack.id}) {
        EXPECT_EQ(AssetRef<Weapon>::fromId(id).asset(), nullptr);
        EXPECT_THROW(*AssetRef<Weapon>::fromId(id), NullReferenceException);
    }
}

TEST_F(Assets, RefuseBadAdditions) {
    EXPECT_THROW(database.create<Rifle>("late"), InvalidOperationException);
    AssetDatabase other;
    other.create<Rifle>("twin");
    // A guid must be unique across all classes, not just within one.
    EXPECT_THROW(other.create<Rack>("twin"), ArgumentException);
    EXPECT_THROW(other.create<Rack>(""), ArgumentException);
}

TEST_F(Assets, ComeBackWhenALaterDatabaseEnds) {
    {
        AssetDatabase later;
        later.install();
        EXPECT_EQ(AssetRef<Rifle>(&rifle).asset(), nullptr);
    }
    EXPECT_EQ(AssetRef<Rifle>(&rifle).asset(), &rifle);
}

TEST_F(Assets, AResolvedLinkAnswersAsTheInstalledDatabaseWould) {
    AssetLink<Weapon> link("rifle");
    link.resolve(database, rifle);
    EXPECT_EQ(link.instance(), &rifle);
    EXPECT_EQ(link, AssetLink<Weapon>("rifle"));
    {
        AssetDatabase later;
        const Rifle& twin = later.create<Rifle>("rifle");
        later.install();
        // The link was resolved against the first database, yet it must give the twin while the
        // later one is installed.
        EXPECT_EQ(link.instance(), &twin);
    }
    EXPECT_EQ(link.instance(), &rifle);
}

} // namespace
} // namespace lockstep
