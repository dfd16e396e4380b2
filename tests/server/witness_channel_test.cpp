/*
 * Tests the channel between a relay's WitnessSender and the server's WitnessListener inside one
 * process. Records built by the real recorder go in at the sender, and the listener passes those
 * it accepts to a callback that stores them in Heard, where the tests count and compare them.
 */
#include "platform/relay/server/witness_channel.h"

#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "server/witness/witness_listener.h"

namespace server::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view secret = "a secret of the relays and the server";

/// A record as the relay's recorder makes it.
corvex::WitnessedMatch sample(std::string room, std::int32_t ticks) {
    // The same room and ticks give an equal record each time, so the tests compare what arrived
    // with a freshly made sample.
    corvex::MatchRecorder recorder(std::move(room), 7);
    recorder.seated("8ac2c6f6-2d3e-4b4f-9d51-1d3a2b7c9e01", 0, 1, 1);
    for (std::int32_t tick = 1; tick <= ticks; ++tick) {
        auto set = lockstep::DeterministicTickInputSet::blank(tick, 2, 4);
        set.inputs[1].flags = lockstep::InputFlags::PlayerNotPresent;
        recorder.fixed(set);
    }
    return recorder.record();
}

// The callback holds a pointer to this object and may run on another thread, hence the mutex. A
// Heard must outlive its listener, so the tests declare it first.
struct Heard {
    std::mutex mutex;
    std::vector<corvex::WitnessedMatch> records;

    std::function<void(const corvex::WitnessedMatch&)> hear() {
        return [this](const corvex::WitnessedMatch& match) {
            const std::lock_guard lock(mutex);
            records.push_back(match);
        };
    }
    std::size_t count() {
        const std::lock_guard lock(mutex);
        return records.size();
    }
};

bool waitFor(const std::function<bool()>& condition) {
    for (const auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(WitnessChannel, ARelayHandsTheServerItsRecordsSignedAndTheLatestOfARoomWaitsWhileTheServerIsAway) {
    Heard heard;
    auto listener = std::make_unique<WitnessListener>("127.0.0.1", 0, std::string(secret), heard.hear());
    // Kept because the second listener must open on the port that the sender already knows.
    const int port = listener->port();
    corvex::WitnessSender sender({"127.0.0.1", std::uint16_t(port)}, std::string(secret));
    sender.send(sample("first", 95));
    ASSERT_TRUE(waitFor([&] { return heard.count() == 1; }));
    EXPECT_EQ(heard.records[0], sample("first", 95));

    // The server restarts: what the relay saw meanwhile reaches it once it is back, the newest of each room.
    listener.reset();
    // Both are sent while nobody listens. The one of 70 ticks replaces the one of 40 for the same
    // room, so the count below goes from 1 to 2 and not to 3.
    sender.send(sample("second", 40));
    sender.send(sample("second", 70));
    std::this_thread::sleep_for(200ms);
    listener = std::make_unique<WitnessListener>("127.0.0.1", port, std::string(secret), heard.hear());
    ASSERT_TRUE(waitFor([&] { return heard.count() == 2; }));
    EXPECT_EQ(heard.records[1], sample("second", 70));
}

TEST(WitnessChannel, ARecordSignedWithAnotherSecretIsNeverTaken) {
    Heard heard;
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear());
    corvex::WitnessSender forger({"127.0.0.1", std::uint16_t(listener.port())}, "a secret that a player guessed");
    forger.send(sample("forged", 95));
    // A refusal gives no event to wait for, so the test allows a fixed time in which a wrongly
    // accepted record would have arrived.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(heard.count(), 0u);
    EXPECT_EQ(forger.taken(), 0u);

    EXPECT_THROW(WitnessListener("127.0.0.1", 0, "short", heard.hear()), ArgumentException)
        << "a secret that can be guessed is refused";
}

} // namespace
} // namespace server::testing
