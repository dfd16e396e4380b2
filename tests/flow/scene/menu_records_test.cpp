/*
 * Checks three small value records of the menus by building them by hand, without a scene or a
 * fixture. One pair is compared as equality, hash and text, one state makes a changed copy of
 * itself, and one record goes to bytes and back.
 */
#include "menus/framework/menu_records.h"

#include <gtest/gtest.h>

#include "menus/framework/game_screen_controller.h"

namespace menus {
namespace {

TEST(MenuRecordsTest, KeysAnimationsWithTheSameCountsAreEqual) {
    const PendingKeysToChestAnimation a{ChestKeys{3}, ChestKeys{1}}, b{ChestKeys{3}, ChestKeys{1}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    // The same two counts the other way round, so an equality that ignored which field holds which
    // would be caught.
    EXPECT_NE(a, (PendingKeysToChestAnimation{ChestKeys{1}, ChestKeys{3}}));
    EXPECT_EQ(a.ToString(),
              "PendingKeysToChestAnimation(spinKeysGiven: ChestKeys(keys: 3), poolKeysLost: ChestKeys(keys: 1))");
}

TEST(MenuRecordsTest, AddingToTheCurrentCountKeepsTheRest) {
    // The first field is the count set at the end, the second the current one: adding 3 gives 2 +
    // 3 = 5, and the other 5 stays.
    const RunningQuestRewardsAnimationsState state{5, 2, Future<Unit>::successful(Unit()), nullptr};
    EXPECT_EQ(state.addedToCurrentCount(0), state);
    const auto added = state.addedToCurrentCount(3);
    EXPECT_EQ(added.current, 5u);
    EXPECT_EQ(added.toSetOnEnd, 5u);
    EXPECT_NE(added, state);
}

TEST(MenuRecordsTest, TheSeenSpecialOfferReadsBackWhatWasWritten) {
    // The negative id checks that the sign survives the round trip.
    const SpecialOfferSeenLast seen{DateTime(2026, 12, 29, 0, 0, 0, DateTimeKind::Utc), -7};
    const auto bytes = SpecialOfferSeenLast::rw().toBytes(seen);
    const auto read = SpecialOfferSeenLast::rw().deserialize(bytes, 0).rightOrThrow();
    EXPECT_EQ(read.value, seen);
    EXPECT_EQ(read.bytesRead, static_cast<int>(bytes.size()));
    EXPECT_EQ(bytes.size(), 12u);
    // Stored: the day first, then the id.
    Bytes expected = SerializedRW::dateTime().toBytes(seen.day);
    const Bytes id = SerializedRW::integer().toBytes(seen.id);
    expected.insert(expected.end(), id.begin(), id.end());
    EXPECT_EQ(bytes, expected);
    // Cut short, it fails rather than reading past the end.
    const Bytes cut(bytes.begin(), bytes.end() - 1);
    // The missing byte is the id's last, so the day still reads whole and the failure has to come
    // from the second field.
    EXPECT_TRUE(SpecialOfferSeenLast::rw().deserialize(cut, 0).isLeft());
}

} // namespace
} // namespace menus
