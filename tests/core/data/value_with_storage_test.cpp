/*
 * Pins down a bounded value that stops at zero and at its limit, how it is parsed, and the
 * equality and text of two small records.
 */
#include "core/data/value_with_storage.h"

#include <gtest/gtest.h>

#include "core/data/caller_data.h"
#include "core/data/typed_key.h"

namespace qel::lib {
namespace {

TEST(ValueWithStorageTest, Saturates) {
    EXPECT_EQ((ValueWithStorage(7, 10) + 5).value, 10u);
    EXPECT_EQ((ValueWithStorage(7, 10) + 2).value, 9u);
    EXPECT_EQ((ValueWithStorage(3, 10) - 5).value, 0u);
    EXPECT_EQ((ValueWithStorage(3, 10) - 2).value, 1u);
    EXPECT_TRUE((ValueWithStorage(7, 10) + 3).isFull());
    EXPECT_FALSE((ValueWithStorage(7, 10) + 2).isFull());
    EXPECT_FLOAT_EQ(ValueWithStorage(5, 10).percentage(), 0.5f);
    // The negative part becomes 0, and 1e20, far beyond 32 bits, becomes the largest unsigned
    // value; neither wraps.
    EXPECT_EQ(ValueWithStorage(Vector2(-1.5f, 1e20f)), ValueWithStorage(0, 0xffffffff));
}

TEST(ValueWithStorageTest, ParsesTheFirstTwoPieces) {
    EXPECT_EQ(ValueWithStorage::parse(" 3 / 10 /x").ToString(), "ValueWithStorage[3 / 10]");
    // Refused in turn: no slash, an empty second piece, a negative number, and a limit one above
    // the unsigned 32-bit maximum.
    for (const char* text : {"3", "3/", "-1/2", "1/4294967296"}) {
        EXPECT_THROW(ValueWithStorage::parse(text), FormatException) << text;
    }
}

TEST(TypedKeyTest, ComparesAndPrintsItsKey) {
    EXPECT_EQ(TypedKey<bool>{"a"}, TypedKey<bool>{"a"});
    EXPECT_EQ(toText(TypedKey<bool>{"a"}), "TypedKey(key: a)");
}

TEST(CallerDataTest, ComparesTextsAndTellsAMissingOneFromAnEmptyOne) {
    const std::string member = "m";
    // The two "m" texts live at different addresses, so equality has to compare characters.
    EXPECT_EQ((CallerData{member.c_str(), "f", 1}), (CallerData{"m", "f", 1}));
    EXPECT_NE((CallerData{"m", nullptr, 1}), (CallerData{"m", "", 1}));
    EXPECT_NE((CallerData{"m", "f", 1}), (CallerData{"m", "f", 2}));
    EXPECT_EQ((CallerData{"m", nullptr, 1}).asString(), "m @ :1");
}

} // namespace
} // namespace qel::lib
