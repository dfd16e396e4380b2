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

} // namespace
} // namespace corvex
