/*
 * Drives a RegionPingsManager first over measurements that the test completes by hand and then
 * over a real relay, and pins how Regions compare and travel as JSON. In the fixture the manager's
 * measuring function keeps the promise of each measurement in a vector, so the vector's size tells
 * how many were begun and a test decides when and how one ends. Time moves only through the frames
 * a test steps, and a due measurement begins in the update that follows, or at once when a caller
 * asks and has no success to be given. The last tests need no manager and work on Regions values
 * alone.
 */
#include "online/matchmaking/region_pings_manager.h"

#include <thread>

#include "core/json/json.h"
#include "online/support/online_test.h"
#include "platform/engine/loop/time.h"
#include "platform/relay/support/relay_process.h"
#include "progression/support/parsed.h"

namespace online {
namespace {

using corvex::CloudRegionCode;

/// Each measurement waits for the test to complete it.
class RegionPingsManagerTest : public OnlineTest {
protected:
    // Declared before the manager because the manager's function pushes here: members are
    // destroyed in reverse order, so the vector outlives the function that writes to it.
    std::vector<Promise<RegionPings>> started;
    RegionPingsManager manager{[this](ILog&) {
        Promise<RegionPings> promise;
        const auto future = Future<RegionPings>::async(promise);
        // The stored promise and the returned future share one completion, so completing
        // started[n] ends the measurement that the manager waits for.
        started.push_back(promise);
        return future;
    }};

    static RegionPings pings(std::vector<RegionAndPing> list) { return RegionPings::Right(std::move(list)); }
    static RegionPings failure(std::string text) { return RegionPings::Left({std::move(text)}); }
    // Callers pass at least one entry, as the result is a NonEmpty list.
    static Regions regions(std::vector<RegionAndPing> list) {
        return {NonEmpty<ImmutableArray<RegionAndPing>>::unsafeNew(toImmutableArray(list))};
    }
    /// Real seconds pass with the frames.
    void waitSeconds(float seconds) { step(static_cast<int>(seconds * 10), 0.1f); }
};

// The loop reads the clock instead of counting frames, so time that passed before the test body
// counts too. It ends between 0.9 and about 1.0 seconds, and 0.2 more passes the first second
// whichever it was.
TEST_F(RegionPingsManagerTest, FirstMeasuresOneSecondAfterStartAndRefreshesAfterTwoMinutes) {
    while (Time::realtimeSinceStartup() < 0.9f) {
        manager.update();
        step(1, 0.1f);
    }
    EXPECT_THAT(started, testing::IsEmpty());
    waitSeconds(0.2f);
    manager.update();
    ASSERT_EQ(started.size(), 1u);
    manager.update(); // still running
    // Asking during a measurement gives its pending future and starts no second one.
    EXPECT_FALSE(manager.getOrUpdateRegionPings().isCompleted());
    EXPECT_EQ(started.size(), 1u);

    started[0].complete(pings({{CloudRegionCode::eu, 40}, {CloudRegionCode::us, 120}}));
    EXPECT_EQ(toText(manager.lastRegions().value()),
              toText(some(regions({{CloudRegionCode::eu, 40}, {CloudRegionCode::us, 120}}))));
    // 119 seconds after the result is still too early; with 1.5 more it is 120.5, just past the
    // two minutes.
    waitSeconds(119);
    manager.update();
    EXPECT_EQ(started.size(), 1u);
    waitSeconds(1.5f);
    manager.update();
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(RegionPingsManagerTest, GetReturnsTheRunningMeasurementAndAfterASuccessTheLastValue) {
    // Asking does not wait for the first second or for an update: the measurement starts inside
    // this call.
    const auto first = manager.getOrUpdateRegionPings();
    const auto again = manager.getOrUpdateRegionPings();
    EXPECT_EQ(started.size(), 1u);
    // Both callers hold the same underlying future, so one completion answers both.
    EXPECT_EQ(first.heapFuture(), again.heapFuture());
    started[0].complete(pings({{CloudRegionCode::jp, 7}}));
    EXPECT_EQ(toText(first.value()),
              toText(some(RegionPingsManager::Result::Right(regions({{CloudRegionCode::jp, 7}})))));

    // A later refresh that fails changes nothing for callers.
    waitSeconds(121);
    manager.update();
    ASSERT_EQ(started.size(), 2u);
    started[1].complete(failure("All region pings == timeout!"));
    const auto last = manager.getOrUpdateRegionPings();
    EXPECT_EQ(toText(last.value()),
              toText(some(RegionPingsManager::Result::Right(regions({{CloudRegionCode::jp, 7}})))));
    // The failed refresh does not make the next question measure again, because the earlier
    // success still answers it.
    EXPECT_EQ(started.size(), 2u);
}

// Both rounds use one manager that never has a success, so the second round begins with a failure
// behind it and its question measures at once.
TEST_F(RegionPingsManagerTest, AFailureOrAnEmptyListIsRetriedOneSecondLater) {
    for (const auto& [result, error] : std::vector<std::pair<RegionPings, std::string>>{
             {failure("name server unreachable"), "name server unreachable"},
             {pings({}), "Collect region pings returned empty region list!"}}) {
        const auto future = manager.getOrUpdateRegionPings();
        started.back().complete(result);
        // An empty list arrives as a Right from the measurement but reaches the caller as a Left
        // with its own text, since Regions cannot be empty.
        EXPECT_EQ(future.value(), some(RegionPingsManager::Result::Left({error})));
        EXPECT_EQ(manager.lastRegions().value(), None);
        const auto count = started.size();
        waitSeconds(0.5f);
        manager.update();
        EXPECT_EQ(started.size(), count);
        // 0.5 and 0.6 make 1.1 seconds since the failure, past the one second wait.
        waitSeconds(0.6f);
        manager.update();
        EXPECT_EQ(started.size(), count + 1);
        started.back().complete(failure("again"));
        // With no success yet, asking starts a new measurement at once.
        manager.getOrUpdateRegionPings();
        EXPECT_EQ(started.size(), count + 2);
        // Ends the extra measurement, so that the next round starts one of its own instead of
        // joining this one.
        started.back().complete(failure("again"));
    }
}

TEST_F(RegionPingsManagerTest, RegionsAreEqualByTheirPingsSoAnEqualMeasurementIsNoNews) {
    const auto a = regions({{CloudRegionCode::eu, 40}, {CloudRegionCode::us, 120}});
    EXPECT_EQ(a, regions({{CloudRegionCode::eu, 40}, {CloudRegionCode::us, 120}}));
    EXPECT_EQ(hashOf(a), hashOf(regions({{CloudRegionCode::eu, 40}, {CloudRegionCode::us, 120}})));
    // Order is part of equality: the same two regions listed the other way round are another
    // value.
    EXPECT_NE(a, regions({{CloudRegionCode::us, 120}, {CloudRegionCode::eu, 40}}));
    EXPECT_NE(a, regions({{CloudRegionCode::eu, 41}, {CloudRegionCode::us, 120}}));

    DisposableTracker tracker;
    int told = 0;
    (void)manager.lastRegions().subscribeWithoutEmit(tracker, [&](const Option<Regions>&) { ++told; });
    waitSeconds(1.5f);
    manager.update();
    ASSERT_EQ(started.size(), 1u);
    started[0].complete(pings({{CloudRegionCode::eu, 40}}));
    // Long enough for the two minute refresh, whose equal result must leave the subscriber's count
    // at 1.
    waitSeconds(121);
    manager.update();
    ASSERT_EQ(started.size(), 2u);
    started[1].complete(pings({{CloudRegionCode::eu, 40}}));
    EXPECT_EQ(told, 1) << "the same pings again are not a change";
}

TEST_F(RegionPingsManagerTest, LogsToTheDefaultLoggerOfTheMomentAlsoFromAMeasurementThatOutlivesIt) {
    auto whenMade = std::make_unique<LinesLog>();
    ILog* given = nullptr;
    auto pings = std::make_unique<RegionPingsManager>([&](ILog& log) {
        given = &log;
        // The measurement is finished before the function returns, so no promise has to be kept.
        return Future<RegionPings>::successful(failure("unreachable"));
    });
    // Gone before the first measurement: a manager that held on to the logger of its construction
    // would now refer to a destroyed object.
    whenMade.reset();

    const LinesLog now;
    (void)pings->getOrUpdateRegionPings();
    ASSERT_NE(given, nullptr);
    pings.reset();
    // The logger given to a measurement must work without the manager, because a measurement may
    // end later than the manager does. It keeps the manager's prefix, as the expected line shows.
    given->info("after its manager");
    EXPECT_THAT(now.lines(), testing::IsSupersetOf({testing::EndsWith("]> RegionPingsManager Collecting region pings"),
                                                    testing::EndsWith("]> RegionPingsManager after its manager")}));
}

class BusyMainLoop : public OnlineTest {};

/// Each frame of the menus holds the main loop for half a second, as on a busy machine, while the relay on this
/// machine answers at once: the pings measure the line, shorter than one of those frames, and none runs out. The relay
/// is a process of its own, so that a stall of this one while a ping is on its way, which its frames do not measure
/// either, is not the line's.
TEST_F(BusyMainLoop, RegionPingsMeasureTheLineAndNotTheFrames) {
    // Made before the manager and so destroyed after it, which keeps the relay answering for as
    // long as the manager exists.
    const corvex::test::RelayProcess relay;
    RegionPingsManager manager(corvex::ClientSettings{relay.endpoint()});
    const auto pings = manager.getOrUpdateRegionPings();
    constexpr float frameSeconds = 0.5f;
    // Only a hang reaches the guard.
    for (int frame = 0; frame < 400 && !pings.isCompleted(); ++frame) {
        std::this_thread::sleep_for(std::chrono::duration<float>(frameSeconds));
        // The frame is told the same half second that was really slept, so engine time and wall
        // time agree.
        step(1, frameSeconds);
    }
    ASSERT_TRUE(pings.isCompleted());
    const RegionPingsManager::Result result = pings.value().get();
    ASSERT_TRUE(result.isRight()) << toText(result);
    const auto& regions = result.unsafeGetRight().regions.a();
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].code, CloudRegionCode::eu);
    // A ping that included a whole frame would be at least 500 ms, so staying below that shows the
    // frames were left out.
    EXPECT_LT(regions[0].pingMs, static_cast<int>(frameSeconds * 1000)) << toText(result);
}

TEST(Regions, TheirJsonHasEachRegionOnceInOrder) {
    const auto of = [](std::vector<RegionAndPing> list) {
        return Regions{NonEmpty<ImmutableArray<RegionAndPing>>::unsafeNew(toImmutableArray(list))};
    };
    EXPECT_EQ(Json::Serialize(JsonNode(of({{CloudRegionCode::eu, 40}, {CloudRegionCode::us, 120}}).dataJsonObj())),
              R"({"eu":40,"us":120})");
    // Regions become keys of one object, so a second eu throws instead of replacing the first.
    EXPECT_THROW((void)of({{CloudRegionCode::eu, 40}, {CloudRegionCode::eu, 50}}).dataJsonObj(), ArgumentException);
}

TEST(Regions, TheirJsonReadsBackInItsOrderInAnyCaseAndNeverEmpty) {
    using game::parsed;
    using game::tryParsed;
    const auto of = [](std::vector<RegionAndPing> list) {
        return Regions{NonEmpty<ImmutableArray<RegionAndPing>>::unsafeNew(toImmutableArray(list))};
    };
    const auto read = parsed(Regions::parser(), R"({"us": 120, "EU": 40, "Asia": 7})");
    EXPECT_EQ(read, of({{CloudRegionCode::us, 120}, {CloudRegionCode::eu, 40}, {CloudRegionCode::asia, 7}}));
    EXPECT_EQ(Json::Serialize(JsonNode(read.dataJsonObj())), R"({"us":120,"eu":40,"asia":7})");
    // Refused are an empty object, an unknown region, a ping that is text or a fraction, one
    // region written in two cases, and values that are not an object.
    for (const std::string_view refused :
         {"{}", R"({"mars": 1})", R"({"eu": "40"})", R"({"eu": 1.5})", R"({"eu": 1, "EU": 2})", "[]", "null"}) {
        EXPECT_TRUE(tryParsed(Regions::parser(), refused).isLeft()) << refused;
    }
    EXPECT_EQ(parsed(Regions::optParser(), "null"), None);
    EXPECT_EQ(parsed(Regions::optParser(), R"({"eu": 40})"), some(of({{CloudRegionCode::eu, 40}})));
    // The optional parser takes null for absence, but an empty object is still an error and not
    // None.
    EXPECT_TRUE(tryParsed(Regions::optParser(), "{}").isLeft());
}

} // namespace
} // namespace online
