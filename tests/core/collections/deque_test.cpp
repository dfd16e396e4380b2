/*
 * Compares the deque with a plain vector under random edits, then looks at what the vector cannot
 * show: capacity, the release of removed elements, order across the wrap of the ring buffer, and
 * the error texts. Several expectations depend on exact capacities, so a change to the growth rule
 * shows up here first.
 */
#include "core/collections/deque.h"

#include <random>

#include <gmock/gmock.h>

#include "core/support/thrown.h"

namespace qel::lib {
namespace {

using Texts = std::vector<std::string>;

TEST(Deque, AgreesWithAVectorUnderRandomEdits) {
    std::mt19937 random(1);
    Deque<std::string> deque(0);
    Texts model;
    for (int step = 0; step < 2000; ++step) {
        // Runs from 0 to the size itself, so insertion at the very end is included.
        const int at = random() % (model.size() + 1);
        const int count = random() % 4;
        // Insertion stops at 20 elements, so the model never exceeds 19 + 3 = 22 and the edits
        // keep mixing growth with removal.
        if (model.size() < 20 && random() % 2 == 0) {
            Texts added;
            // Each text is unique: `i` stays below 3, so step 5 uses 20 to 22 and step 6 starts at
            // 24. A misplaced element cannot pass for another.
            for (int i = 0; i < count; ++i) added.push_back(toText(step * 4 + i));
            deque.InsertRange(at, added);
            model.insert(model.begin() + at, added.begin(), added.end());
        } else if (!model.empty() && at + count <= countOf(model)) {
            deque.RemoveRange(at, count);
            model.erase(model.begin() + at, model.begin() + at + count);
        }
        ASSERT_EQ(support::items(deque), model);
    }
}

TEST(Deque, GrowsInPowersOfTwoAndLetsGoOfWhatIsRemoved) {
    const auto held = std::make_shared<int>();
    Deque<std::shared_ptr<int>> deque(0);
    EXPECT_TRUE(deque.IsFull());
    deque.AddBack(held);
    // The argument comes from the deque itself while some of these adds make it grow. Five
    // elements then need a capacity of 8.
    for (int i = 0; i < 4; ++i) deque.AddFront(deque[0]);
    EXPECT_EQ(deque.Capacity(), 8);
    deque.RemoveAt(1);
    deque.RemoveBack();
    EXPECT_EQ(deque.RemoveFront(), held);
    // Five copies less three removed leave two, plus `held` itself. A removed slot that kept its
    // pointer would raise the count.
    EXPECT_EQ(held.use_count(), 3);
    deque.Clear();
    EXPECT_EQ(held.use_count(), 1);
}

// Each end gives back what was put there, also once the elements wrap round the end of the buffer and it grows.
TEST(Deque, ServesEachEndAcrossTheWrapAndGrowth) {
    Deque<int> deque;
    for (int i = 0; i < 8; ++i) deque.AddBack(i);
    // The back already holds 0 to 7, so these go in before the start and wrap round in the buffer.
    for (int i = 1; i <= 8; ++i) deque.AddFront(-i);
    ASSERT_EQ(deque.Capacity(), 16);
    // One longer than the deque, so the untouched 0 in front shows that the offset is respected.
    std::vector<int> copied(17);
    deque.CopyTo(copied, 1);
    EXPECT_THAT(copied, testing::ElementsAre(0, -8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7));
    deque.AddBack(8);
    EXPECT_EQ(deque.Capacity(), 32);
    EXPECT_EQ(deque.RemoveFront(), -8);
    EXPECT_EQ(deque.RemoveBack(), 8);
    EXPECT_EQ(deque.RemoveBack(), 7);
    EXPECT_EQ(deque.RemoveFront(), -7);
    EXPECT_EQ(support::items(deque), std::vector({-6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6}));
}

TEST(Deque, ExplainsMisuse) {
    Deque<int> deque(std::vector{1, 2});
    std::vector<int> target(3);
    EXPECT_EQ(THROWN(ArgumentException, Deque<int>(-1)), "capacity: capacity is less than 0.");
    EXPECT_EQ(THROWN(ArgumentException, deque.setCapacity(-1)), "value: Capacity is less than 0.");
    EXPECT_EQ(THROWN(InvalidOperationException, deque.setCapacity(1)),
              "Capacity cannot be set to a value less than Count");
    EXPECT_EQ(THROWN(IndexOutOfRangeException, deque.Insert(3, 0)), "The supplied index is greater than the Count");
    EXPECT_EQ(THROWN(InvalidOperationException, Deque<int>().RemoveRange(0, 0)), "The Deque is empty");
    EXPECT_EQ(THROWN(ArgumentException, deque.CopyTo(target, 2)),
              "Invalid offset (2) or count + (2) for source length 3");
    EXPECT_THROW(deque[-1], IndexOutOfRangeException);
    deque.CopyTo(target, 1);
    EXPECT_THAT(target, testing::ElementsAre(0, 1, 2));
}

TEST(Deque, InsertGrowsBeforeItChecksItsIndex) {
    Deque<int> deque(std::vector{1, 2, 3, 4});
    ASSERT_TRUE(deque.IsFull());
    EXPECT_THROW(deque.Insert(5, 9), IndexOutOfRangeException);
    // The refused insert leaves the elements alone but has already doubled the capacity from 4 to
    // 8.
    EXPECT_EQ(deque.Capacity(), 8);
    EXPECT_EQ(support::items(deque), std::vector({1, 2, 3, 4}));
    // Nine elements would not fit in 8, yet the capacity stays: the range form checks its index
    // before it grows.
    EXPECT_THROW(deque.InsertRange(9, std::vector{9, 9, 9, 9, 9}), IndexOutOfRangeException);
    EXPECT_EQ(deque.Capacity(), 8);
}

} // namespace
} // namespace qel::lib
