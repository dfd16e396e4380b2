/*
 * Checks the object pools and the Disposable wrappers that hand borrowed values back. A value is
 * reset on its way in, so a later borrower gets it clean but with its memory kept, and the keyed
 * pools also file it under a key. Failures while giving back at the end of a scope or in the
 * background are logged, since no caller is there to catch them.
 */
#include <future>
#include <thread>

#include <gmock/gmock.h>

#include "core/pools/collection_pools.h"
#include "support/allocations.h"
#include "support/log_capture.h"

namespace qel::lib {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Pool, LendsTheLastReleasedAndDropsWhatFailsToReset) {
    pools::Pool<int> pool([] { return 0; }, [](int value) { checkIndex(value, 10); });
    pool.Release(1);
    pool.Release(2);
    EXPECT_THROW(pool.Release(99), IndexOutOfRangeException);
    // The braces fix the order of the three calls. 2 went in last and comes out first, and the
    // third borrow finds the pool empty and gets a new 0, as 99 was not kept.
    EXPECT_THAT((std::vector{pool.Borrow(), pool.Borrow(), pool.Borrow()}), ElementsAre(2, 1, 0));
}

TEST(Pool, AWarmBorrowAllocatesNothing) {
    const auto cycle = [] {
        auto list = ListPool<short>::Instance().BorrowDisposable();
        EXPECT_TRUE(list.value().empty());
        list.value().resize(100);
    };
    // The first round pays for the list and its room for 100 items. The second must find both in
    // the pool.
    cycle();
    const support::AllocationCounter allocations;
    cycle();
    EXPECT_EQ(allocations.count(), 0);
}

TEST(Pool, ATextBuilderComesBackEmptyWithItsRoom) {
    auto& pool = StringBuilderPool::Instance();
    std::string text = pool.Borrow();
    text.assign(100, 'x');
    const std::size_t room = text.capacity();
    pool.Release(std::move(text));
    const std::string again = pool.Borrow();
    EXPECT_EQ(again, "");
    // Equal capacity shows that the reset cleared the text without giving up its memory.
    EXPECT_EQ(again.capacity(), room);
}

TEST(KeyedPool, FilesUnderTheKeyThatResetGives) {
    KeyedPoolWithDefaultKey<int, int> pool([](int key) { return -key; }, [](int value) { return value / 10; }, 1);
    // Borrowed under the default key 1 as -1 and changed to 25, it goes back at the end of the
    // statement. Reset gives 25 / 10 = 2, so it is filed under 2 and key 1 stays empty.
    pool.BorrowDisposable().value() = 25;
    EXPECT_EQ(pool.Borrow(), -1);
    EXPECT_EQ(pool.Borrow(2), 25);
    EXPECT_EQ(pool.Borrow(2), -2);

    int asked = 0;
    KeyedPoolWithDefaultKey<int, int> counted([](int key) { return key; }, [](int value) { return value; },
                                              [&asked] { return ++asked; });
    EXPECT_EQ(counted.Borrow(), 1);
    EXPECT_EQ(counted.Borrow(), 2);
    // The default key is asked for again at each borrow without a key, not once for the pool.
    EXPECT_EQ(asked, 2);
}

TEST(CollectionPools, KeepComparersApartAndRecycleNodes) {
    const EqComparerPtr<int> own = std::make_shared<EquatableEqComparer<int>>();
    HashSetPool<int>::Instance().BorrowDisposable(own).value().add(1);
    // The set given back above uses the other comparer, and lending it here would make lookups
    // follow the wrong equality.
    EXPECT_EQ(HashSetPool<int>::Instance().Borrow().comparer(), EqComparer<int>::Default());
    EXPECT_TRUE(HashSetPool<int>::Instance().Borrow(own).empty());
    EXPECT_EQ((DictionaryPool<int, int>::Instance().Borrow(own).comparer()), own);

    LinkedList<int> list{1};
    const auto* node = list.First();
    LinkedListPool<int>::Instance().Release(std::move(list));
    // The pointer is still good because the node went to the node pool with its value reset, and
    // was not freed with the list.
    EXPECT_EQ(node->Value, 0);
    const auto reused = LinkedListNodePool<int>::Instance().Borrow(5);
    EXPECT_EQ(reused.get(), node);
    EXPECT_EQ(reused->Value, 5);
    EXPECT_EQ(LinkedListNodePool<int>::Instance().BorrowDisposable(7).value()->Value, 7);
}

TEST(Disposable, GivesBackOnceAndLogsAFailureAtScopeEnd) {
    int given = 0;
    const auto add = [&](int value) { given += value; };
    const support::LogCapture log;
    {
        auto first = Disposable<int>::Borrow(1, add);
        // The move passes on the duty to give back, so the end of the scope must not add the 1 a
        // second time for the emptied wrapper.
        auto moved = std::move(first);
        EXPECT_EQ(toText(moved), "Disposable(1)");
        moved.Dispose();
        EXPECT_EQ(moved.value(), 0);
        moved.Dispose();
        // Its action throws from a destructor, where an escaping exception would end the program,
        // so it has to be logged.
        const auto failing = Disposable<int>::Borrow(0, [](int) { throw Exception("stuck"); });
    }
    EXPECT_EQ(given, 1);
    EXPECT_THAT(log.errors(), ElementsAre(HasSubstr("stuck")));
    for (const auto& wrapper : {Disposable<>::pooled(10, add), Disposable<>::unpooled(100, add)}) {
        wrapper->Dispose();
        wrapper->Dispose();
    }
    // 1 from above, 10 once and 100 twice: the pooled wrapper ignores its second Dispose, while
    // the unpooled one runs its action each time.
    EXPECT_EQ(given, 211);
}

TEST(DisposalQueue, WorksInOrderOnAnotherThreadPastAFailure) {
    const support::LogCapture log;
    std::vector<int> order;
    // Shared with the actions, because a promise can't be copied and the worker may still be
    // inside set_value when the test goes on.
    const auto done = std::make_shared<std::promise<std::thread::id>>();
    auto disposer = done->get_future();
    for (const int item : {1, 2, 3}) {
        Disposable<int>::Borrow(item, [&order, done](int value) {
            order.push_back(value);
            // Thrown after the value is noted, so 2 appears in the order and 3 must still be
            // worked.
            if (value == 2) throw Exception("second");
            if (value == 3) done->set_value(std::this_thread::get_id());
        }).DisposeInBackground();
    }
    DisposalQueue::Pulse();
    // Waiting for the third item also makes the worker's writes to order visible here, so the
    // vector needs no lock.
    EXPECT_NE(disposer.get(), std::this_thread::get_id());
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
    EXPECT_THAT(log.errors(), ElementsAre(HasSubstr("second")));
}

} // namespace
} // namespace qel::lib
