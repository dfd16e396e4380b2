#include <gtest/gtest.h>

#include "core/errors.h"
#include "platform/relay/server/match_witness.h"

namespace corvex {
namespace {

/// Two slots, one taken again late and left, so that every field holds something of its own.
WitnessedMatch twoSlots() {
    WitnessedMatch match;
    match.room = "room-7";
    match.instance = 0x0102030405060708;
    match.lastTick = 95;
    match.ended = true;
    match.slots = {{"alpha", 1, 1, 0, 1, {11, 12, 0xFFFFFFFFFFFFFFFF}}, {"bravo", 31, 61, 90, 2, {21}}};
    return match;
}

TEST(WitnessRecord, ReadsBackExactlyWhatWasWrittenAndNothingLongerOrShorter) {
    for (const WitnessedMatch& match : {twoSlots(), WitnessedMatch{}}) {
        const lockstep::Bytes bytes = match.encode();
        EXPECT_EQ(WitnessedMatch::decode(bytes), match);
        // Bytes after the record's end, whatever they hold.
        for (const lockstep::Bytes& extra : {lockstep::Bytes{0}, lockstep::Bytes{0xFF}, bytes}) {
            lockstep::Bytes longer = bytes;
            longer.insert(longer.end(), extra.begin(), extra.end());
            EXPECT_THROW(WitnessedMatch::decode(longer), qel::lib::FormatException) << extra.size();
        }
        // Cut inside a number, a text or the digests.
        for (std::size_t size = 0; size < bytes.size(); ++size)
            EXPECT_THROW(WitnessedMatch::decode(lockstep::ByteView(bytes).first(size)), qel::lib::FormatException)
                << size << " of " << bytes.size();
    }
}

/// A seat takes its slot from the tick at which it sat down once its join data comes in a fixed tick, among commands
/// that are none.
TEST(WitnessRecord, ASlotIsTakenWhenItsJoinComesAndLeftToNobodyByAHolderWhoWentBeforeIt) {
    MatchRecorder recorder("room-7", 1);
    const auto fix = [&](std::int32_t tick, int joinOf) {
        auto set = lockstep::DeterministicTickInputSet::blank(tick, 2, 3);
        for (int slot = 0; slot < 2; ++slot) {
            auto& input = set.inputs[slot];
            input.message = std::make_shared<const lockstep::Bytes>(lockstep::Bytes{7});
            if (slot != joinOf) input.flags = lockstep::InputFlags::Command;
        }
        recorder.fixed(set);
    };
    // Alpha sends its join at once; Bravo takes its seat and goes before its join, as after a crash at the start.
    recorder.seated("alpha", 0, 1, 1);
    recorder.seated("bravo", 1, 1, 1);
    for (std::int32_t tick = 1; tick <= 40; ++tick) fix(tick, tick == 3 ? 0 : -1);
    recorder.unseated(1, 1, 40);
    EXPECT_EQ(recorder.record().slots[0], (WitnessedSlot{"alpha", 1, 1, 0, 0, recorder.record().slots[0].digests}));
    EXPECT_EQ(recorder.record().slots[1].clientId, "") << "commands are no join";
    EXPECT_EQ(recorder.record().slots[1].leftTick, 0);

    // Bravo comes back on a new connection and sends its join then: it joined late, at its new seat.
    recorder.seated("bravo", 1, 1, 61);
    for (std::int32_t tick = 41; tick <= 70; ++tick) fix(tick, tick == 65 ? 1 : -1);
    EXPECT_EQ(recorder.record().slots[1].clientId, "bravo");
    EXPECT_EQ(recorder.record().slots[1].joinedTick, 61);
    EXPECT_EQ(recorder.record().slots[1].rejoinedTick, 61);

    // Alpha leaves and comes back from a frame that holds its join, which it does not send again.
    recorder.unseated(0, 1, 70);
    EXPECT_EQ(recorder.record().slots[0].leftTick, 70);
    recorder.seated("alpha", 0, 1, 81);
    EXPECT_EQ(recorder.record().slots[0], (WitnessedSlot{"alpha", 1, 81, 0, 0, recorder.record().slots[0].digests}));
    EXPECT_EQ(recorder.seatedClients(), 2u);
}

/// A slot that appears during the match is digested from its first whole second on, so that a second that it played
/// in part is no one's.
TEST(WitnessRecord, ASlotThatAppearsLateHasDigestsFromItsFirstWholeSecond) {
    struct Case {
        std::int32_t appearsAt, firstSecond;
        std::size_t digests;
    };
    // Seconds of 30 steps: 0 is steps 1 to 29, 1 is 30 to 59, 2 is 60 to 89.
    for (const auto& [appearsAt, firstSecond, digests] :
         {Case{1, 0, 3}, Case{30, 1, 2}, Case{31, 2, 1}, Case{45, 2, 1}, Case{60, 2, 1}}) {
        SCOPED_TRACE(appearsAt);
        MatchRecorder recorder("room-7", 1);
        for (std::int32_t tick = 1; tick < 90; ++tick)
            recorder.fixed(lockstep::DeterministicTickInputSet::blank(tick, tick < appearsAt ? 1 : 2, 3));
        const WitnessedMatch& record = recorder.record();
        ASSERT_EQ(record.slots.size(), 2u);
        EXPECT_EQ(record.slots[0].digests.size(), 3u);
        EXPECT_EQ(record.slots[1].firstSecond, firstSecond);
        EXPECT_EQ(record.slots[1].digests.size(), digests);
        EXPECT_EQ(record.endSecond(), 3);
    }
}

} // namespace
} // namespace corvex
