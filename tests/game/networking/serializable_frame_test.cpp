/*
 * Pins the byte layout of a serialized frame, numbers low byte first: 258 becomes 2, 1, 0, 0, and
 * "é" counts as two bytes.
 */
#include "game/networking/serializable_frame.h"

#include "core/binary/serialized_rw.h"

namespace game {
namespace {

using testing::ElementsAre;

TEST(SerializableFrame, HasTheServersForm) {
    Bytes bytes = SerializableFrame::rw().toBytes({258, {9}, "é"});
    EXPECT_THAT(bytes, ElementsAre(2, 1, 0, 0, 1, 0, 0, 0, 9, 2, 0, 0, 0, 0xC3, 0xA9));
    bytes.pop_back();
    EXPECT_TRUE(SerializableFrame::rw().deserialize(bytes).isLeft());
}

} // namespace
} // namespace game
