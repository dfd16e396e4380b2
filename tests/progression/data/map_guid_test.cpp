/*
 * Checks that a MapGuid holds a guid together with its canonical text, and that input which is no
 * guid is refused with a message quoting it. When the text comes from an asset, the message also
 * says on which one.
 */
#include "progression/data/map_guid.h"

#include "core/support/thrown.h"
#include "progression/data/assets/world_assets.h"
#include "progression/support/parsed.h"
#include "progression/support/progression_test.h"
#include "sim/data/map/collider_data.h"

namespace game {
namespace {

using testing::HasSubstr;

TEST(MapGuid, KeepsTheCanonicalTextOfItsGuid) {
    const std::string text = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
    const MapGuid lower = MapGuid::fromString(text),
                  upper = MapGuid::fromString("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(lower.asString(), text);
    // Upper-case input comes out in lower case, so spelling affects neither equality nor the hash,
    // and both spellings find the same entry in a hashed container.
    EXPECT_EQ(upper.asString(), text);
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(upper.GetHashCode(), lower.GetHashCode());
    EXPECT_EQ(toText(lower), "MapGuid(guid: " + text + ", asString_: " + text + ")");
    EXPECT_EQ(parsed(MapGuid::parser(), "\"" + text + "\""), lower);

    EXPECT_EQ(THROWN(Exception, MapGuid::fromString("foundry")), "Guid is a string 'foundry' instead of guid!");
    const MapGuid empty(Guid{});
    EXPECT_EQ(empty.asString(), "00000000-0000-0000-0000-000000000000");
    // A default MapGuid differs from one built on an all-zero Guid, so the two are not
    // interchangeable.
    EXPECT_NE(MapGuid(), empty);
}

TEST_F(ProgressionTest, AnAssetWhoseGuidIsNoGuidIsNamedInTheFailure) {
    auto& asset = *create<ZipLineDataAsset>();
    auto settings = std::make_shared<ZipLineData>();
    settings->guid = "foundry";
    asset.setSettings(settings);
    // Only the start is compared, because what follows "on" describes the asset.
    EXPECT_THAT(THROWN(Exception, MapGuid::fromString(asset)),
                testing::StartsWith("Guid is a string 'foundry' instead of guid on "));
}

} // namespace
} // namespace game
