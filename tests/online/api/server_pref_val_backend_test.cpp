/*
 * Checks how ServerPrefValBackend keeps a player's values on the device and sends changes to the
 * server in batches. Setters and deletions take effect locally at once and collect in a pending
 * batch, and update, called once per frame, hands that batch to the store function when it is due.
 * The tests set the clock by hand and hold the promise behind each batch, so they decide when a
 * timer runs out and whether the server accepted what was sent.
 */
#include "online/api/server_pref_val_backend.h"

#include <gmock/gmock.h>

#include "core/json/json.h"
#include "progression/support/parsed.h"
#include "reactive/futures/promise.h"

namespace online {
namespace {

using Updates = ServerPrefValBackend::ServerUpdates;

const UserId player{QGuid::fromStringAllocatingThrowing("0a1b2c3d-0000-4000-8000-00000000abcd")};

struct ServerPrefsTest : testing::Test {
    /// Quiet period 1 s, longest wait 5 s.
    std::unique_ptr<ServerPrefValBackend> backend(const std::string& stored = R"({"s":{},"i":{},"f":{}})") {
        return std::make_unique<ServerPrefValBackend>(
            player, game::parsed(ServerStoredData::parser(), stored), qel::lib::Duration(1000),
            qel::lib::Duration(5000),
            [this](const Updates& batch) {
                // Stands in for the server: it records the batch and keeps the promise, so the
                // batch stays in flight until the test completes the reply with the same index.
                sent.push_back(batch);
                Promise<bool> reply;
                const auto future = Future<bool>::async(reply);
                replies.push_back(reply);
                return future;
            },
            device, [this] { return clock; });
    }

    // Counts from the clock's starting value, so at(0) is the moment at which the backend was
    // created.
    void at(int millis) { clock = DateTime(0, DateTimeKind::Utc).addMilliseconds(1e9 + millis); }

    std::string json(const Updates& batch) { return Json::Serialize(batch.toJsonObj()); }

    std::shared_ptr<InMemoryDevicePrefsBackend> device = std::make_shared<InMemoryDevicePrefsBackend>();
    DateTime clock = DateTime(0, DateTimeKind::Utc).addMilliseconds(1e9);
    std::vector<Updates> sent;
    std::vector<Promise<bool>> replies;
};

TEST_F(ServerPrefsTest, LoginWritesTheServersValuesUnderThePlayersScopeAndKeepsTheRest) {
    // On the device a name is stored behind the player's id, while the getters of the backend take
    // the bare name. This value was there before login and is not among the server's, so it must
    // survive.
    device->ints[player.asString() + "mine"] = 7;
    const auto prefs = backend(R"({"s":{"name":"x"},"i":{"counter:wins":3},"f":{"volume":0.5}})");
    EXPECT_EQ(device->strings.at(player.asString() + "name"), "x");
    EXPECT_EQ(prefs->getInt("counter:wins", 0), 3);
    EXPECT_EQ(prefs->getFloat("volume", 0), 0.5f);
    EXPECT_EQ(prefs->getInt("mine", 0), 7);
    EXPECT_FALSE(prefs->hasKey("other"));
    prefs->update();
    EXPECT_THAT(sent, testing::IsEmpty());
}

TEST_F(ServerPrefsTest, ChangesThatNeverFallQuietGoAfterTheLongestWait) {
    const auto prefs = backend();
    // Changes come at 0, 500 and so on up to 4500, so the quiet period of 1000 never passes. At
    // 5000 the last change is only 500 old, and the longest wait alone makes the batch due.
    for (int t = 0; t < 5000; t += 500) {
        at(t);
        prefs->setString("s", std::to_string(t));
        prefs->update();
    }
    EXPECT_THAT(sent, testing::IsEmpty());
    at(5000);
    prefs->update();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].stringMap.at("s"), "4500");
}

TEST_F(ServerPrefsTest, SendsOneBatchAfterTheQuietPeriodAndRestartsBothTimersAtTheHandOver) {
    const auto prefs = backend();
    prefs->setInt("a", 1);
    EXPECT_EQ(prefs->getInt("a", 0), 1);
    at(100);
    prefs->setInt("a", 2);
    // The change at 100 restarted the quiet period, so the batch is due at 1100: at 1099 only 999
    // have passed.
    at(1099);
    prefs->update();
    EXPECT_THAT(sent, testing::IsEmpty());
    at(1100);
    prefs->update();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json(sent[0]), R"({"r":[],"a":{"s":{},"i":{"a":2},"f":{}}})");
    replies[0].complete(true);

    // The longest wait counts from the hand-over: a change after it goes on the next frame.
    at(6101);
    prefs->setFloat("f", 1.5f);
    prefs->update();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json(sent[1]), R"({"r":[],"a":{"s":{},"i":{},"f":{"f":1.5}}})");
}

TEST_F(ServerPrefsTest, ANameDeletedAndSetAgainGoesInBothParts) {
    const auto prefs = backend();
    prefs->setString("x", "old");
    prefs->delete_("x");
    EXPECT_FALSE(prefs->hasKey("x"));
    prefs->setString("x", "new");
    // This name was never set here, yet its deletion is sent, since the server may still have it.
    prefs->delete_("gone");
    // Makes the pending batch due at the next update, with no wait for either timer.
    prefs->save();
    prefs->update();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json(sent[0]), R"({"r":["x","gone"],"a":{"s":{"x":"new"},"i":{},"f":{}}})");
}

TEST_F(ServerPrefsTest, MergingAppliesTheNewerDeletionsBeforeItsValues) {
    // older, newer, merged
    const auto batch = [](std::map<std::string, std::int32_t> ints, std::vector<std::string> deleted) {
        Updates updates;
        updates.intMap = std::move(ints);
        updates.deleted = std::move(deleted);
        return updates;
    };
    const std::tuple<Updates, Updates, std::string> cases[] = {
        {batch({{"n", 1}}, {}), batch({{"n", 2}}, {}), R"({"r":[],"a":{"s":{},"i":{"n":2},"f":{}}})"},
        {batch({{"n", 1}}, {}), batch({}, {"n"}), R"({"r":["n"],"a":{"s":{},"i":{},"f":{}}})"},
        // The newer batch deleted and then set the name again: its value stays.
        {batch({{"n", 1}}, {}), batch({{"n", 3}}, {"n"}), R"({"r":["n"],"a":{"s":{},"i":{"n":3},"f":{}}})"},
        {batch({}, {"m"}), batch({{"m", 4}}, {}), R"({"r":["m"],"a":{"s":{},"i":{"m":4},"f":{}}})"},
    };
    // Each case is taken by value because merge changes the older batch in place.
    for (auto [older, newer, merged] : cases) {
        older.merge(newer);
        EXPECT_EQ(json(older), merged);
    }
}

TEST_F(ServerPrefsTest, OnlyOneBatchIsInFlightAndAFailedOneReturnsMerged) {
    const auto prefs = backend();
    prefs->setInt("n", 1);
    prefs->save();
    prefs->update();
    ASSERT_EQ(sent.size(), 1u);

    prefs->setInt("n", 2);
    prefs->setInt("k", 5);
    // Saving makes the new batch due, but it has to wait for the reply to the first one.
    prefs->save();
    prefs->update();
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(prefs->isStoreInFlight());

    // The failed batch held n = 1 and the pending one n = 2 and k = 5. The returned batch counts
    // as the older, so n stays 2.
    replies[0].complete(false);
    EXPECT_EQ(json(prefs->pending()), R"({"r":[],"a":{"s":{},"i":{"k":5,"n":2},"f":{}}})");
    // The timers were not touched by the failure: the batch was due and goes now.
    prefs->update();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].intMap.at("n"), 2);
    replies[1].complete(true);
    EXPECT_TRUE(prefs->pending().isEmpty());
    EXPECT_FALSE(prefs->isStoreInFlight());
}

TEST_F(ServerPrefsTest, SavingWithNothingPendingSendsNothingAndLateRepliesAreHarmless) {
    auto prefs = backend();
    prefs->save();
    prefs->update();
    EXPECT_THAT(sent, testing::IsEmpty());
    prefs->setInt("n", 1);
    prefs->save();
    prefs->update();
    ASSERT_EQ(sent.size(), 1u);
    // The backend is gone while its batch is still in flight, so the failed reply that follows has
    // no pending batch to return to and must not touch the destroyed object.
    prefs.reset();
    replies[0].complete(false);
}

} // namespace
} // namespace online
