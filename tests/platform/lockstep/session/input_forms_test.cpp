/*
 * Checks how player input is tracked, written to bits and read back, from a single button up to a
 * tick's whole set, and how the provider, the session settings and the frame treat input they
 * cannot accept. Damaged or oversized data must end in a FormatException, while a gap in the ticks
 * or an unknown command is logged and left out.
 */
#include <gmock/gmock.h>

#include "platform/lockstep/session/replay/input_provider.h"
#include "platform/lockstep/support/mutation.h"
#include "platform/lockstep/support/test_game.h"
#include "support/log_capture.h"

namespace lockstep::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Button, TracksPressesAndReleasesByTick) {
    Button button;
    button.update(1, false);
    EXPECT_FALSE(button.isDown() || button.wasPressed() || button.wasReleased());
    button.update(2, true);
    EXPECT_TRUE(button.isDown() && button.wasPressed());
    button.update(3, true);
    EXPECT_TRUE(button.isDown() && !button.wasPressed());
    button.update(4, false);
    EXPECT_TRUE(!button.isDown() && button.wasReleased());
    button.forcePress(4);
    EXPECT_TRUE(button.isDown() && button.wasPressed());
}

TEST(Button, TakesOneBitInInputMode) {
    Button button{3, 5, 9};
    auto writer = BitStream::writer();
    button.Serialize(writer);
    writer.setInputMode(true);
    button.Serialize(writer);
    // The full form takes three numbers of 32 bits, 96 in all, and input mode adds a single bit.
    EXPECT_EQ(writer.position(), 97u);

    auto reader = BitStream::reader(writer.written());
    Button full;
    full.Serialize(reader);
    reader.setInputMode(true);
    // Only the one bit is left to read, so the ticks 3, 5 and 9 cannot come back. A pressed button
    // reads as the fixed values 0, 1, 1.
    button.Serialize(reader);
    EXPECT_EQ(full, (Button{3, 5, 9}));
    EXPECT_EQ(button, (Button{0, 1, 1}));
}

DeterministicTickInputSet sampleSet() {
    auto set = DeterministicTickInputSet::blank(500, 2, 3);
    set.inputs[0] = {InputData(Bytes{1, 2, 3}), InputFlags::Command, std::make_shared<const Bytes>(Bytes{9, 9})};
    set.inputs[1].flags = InputFlags::PlayerNotPresent;
    return set;
}

TEST(TickInputSet, SimpleFormReadsBackAndSurvivesDamage) {
    auto writer = BitStream::writer();
    sampleSet().writeSimple(writer);
    // Tick and player count take 64 bits. Each player then has slot 8, tick 32, length prefix 17,
    // three data bytes 24, an absent message 1 and flags 8, which is 90. The first player's
    // message adds a 16-bit length and two bytes: 64 + 180 + 32 = 276.
    EXPECT_EQ(writer.position(), 64u + 2 * (8 + 32 + 17 + 24 + 1 + 8) + 16 + 16);
    auto intact = BitStream::reader(writer.written());
    EXPECT_EQ(DeterministicTickInputSet::readSimple(intact), sampleSet());

    std::mt19937 random(1);
    int refused = 0;
    for (int round = 0; round < 1000; ++round) {
        // Damage may still give a readable set or raise FormatException; another exception escapes
        // the catch and fails the test. The fixed seed repeats the same damage in each run.
        const auto bytes = mutated(writer.toBytes(), random);
        auto reader = BitStream::reader(bytes);
        try {
            ASSERT_LE(DeterministicTickInputSet::readSimple(reader).playerCount, maxPlayers);
        } catch (const FormatException&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 100);
}

/// The simple form of one tick of two players, with their two inputs given as (slot, data) by hand.
Bytes twoPlayerTick(std::initializer_list<std::pair<std::uint8_t, Bytes>> inputs) {
    auto writer = BitStream::writer();
    writer.write<std::int32_t>(7);
    writer.write<std::int32_t>(2);
    for (const auto& [slot, data] : inputs) {
        writer.write(slot);
        writer.write<std::int32_t>(7);
        writer.writeBytes(data);
        writer.writeBytes({});
        writer.write(InputFlags::Repeatable);
    }
    return writer.toBytes();
}

TEST(TickInputSet, SimpleFormSkipsAForeignSlotAndRefusesALongInput) {
    const auto read = [](const Bytes& bytes) {
        auto reader = BitStream::reader(bytes);
        return DeterministicTickInputSet::readSimple(reader);
    };
    // 2 is the first slot past the two players, maxPlayers - 1 fits the array but nobody plays
    // there, and 255 lies outside it. The record must still be read to its end, or the input for
    // slot 1 after it would come out wrong.
    for (const std::uint8_t foreign : {2, maxPlayers - 1, 255}) {
        const auto set = read(twoPlayerTick({{foreign, {4}}, {1, {5}}}));
        EXPECT_EQ(set.inputs[1].data, InputData(Bytes{5}));
        for (const int slot : {0, 2, maxPlayers - 1}) EXPECT_EQ(set.inputs[slot], DeterministicTickInput{}) << slot;
    }

    EXPECT_EQ(read(twoPlayerTick({{0, {}}, {1, Bytes(maxInputSize, 6)}})).inputs[1].data.size(), maxInputSize);
    EXPECT_THROW(read(twoPlayerTick({{0, {}}, {1, Bytes(maxInputSize + 1, 6)}})), FormatException);
}

TEST(InputProvider, StopsAtAGapOrAForeignSet) {
    const support::LogCapture log;
    const auto blank = [](int tick, int players) { return DeterministicTickInputSet::blank(tick, players, 3); };
    // The jump from 2 to 2'000'000 ends the reading, so the tick 3 behind it is not taken either,
    // although it would follow 2. The set added next has the right tick and fails only by its
    // player count.
    const std::vector sets{blank(1, 2), blank(2, 2), blank(2'000'000, 2), blank(3, 2)};
    InputProvider provider(2, sets);
    EXPECT_FALSE(provider.add(blank(3, 5)));

    EXPECT_EQ(provider.lastTick(), 2);
    EXPECT_EQ(provider.find(2)->tick, 2);
    EXPECT_EQ(provider.find(0), nullptr);
    EXPECT_THAT(log.errors(), ElementsAre(HasSubstr("does not follow 2"), HasSubstr("5 players")));
}

TEST(SessionConfig, ReadsBackAndRefusesSettingsOutOfRange) {
    const auto roundTrip = [](DeterministicSessionConfig config) {
        auto writer = BitStream::writer(1024);
        config.Serialize(writer);
        auto reader = BitStream::reader(writer.written());
        DeterministicSessionConfig read;
        read.Serialize(reader);
        return read;
    };
    const DeterministicSessionConfig config{5, 60, 2, 1, 9, 1, 3, true, true, ThreadPriority::Lowest};
    EXPECT_EQ(roundTrip(config), config);
    // The other settings keep their defaults, so the named one alone causes the refusal. It may
    // come from writing or from reading, as both run inside roundTrip.
    EXPECT_THROW(roundTrip({.PlayerCount = 9}), ArgumentException);
    EXPECT_THROW(roundTrip({.simulationRate = 0}), ArgumentException);
}

TEST(FrameBase, DropsAnUnreadableCommand) {
    const support::LogCapture log;
    TestFrame frame(sizeof(World));
    frame.beginTick(sampleSet(), true, {});
    EXPECT_EQ(frame.GetPlayerCommand(0), nullptr);
    EXPECT_THAT(log.errors(), ElementsAre(HasSubstr("Unknown command type 9")));
    EXPECT_THROW(frame.rawInput(8), IndexOutOfRangeException);
}

} // namespace
} // namespace lockstep::test
