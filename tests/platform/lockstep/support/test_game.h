#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/lockstep/session/button.h"
#include "platform/lockstep/session/session.h"
#include "platform/lockstep/stream/crc64.h"

namespace lockstep::test {

struct AddScore : CommandOf<AddScore> {
    std::int32_t amount = 0;

    explicit AddScore(std::int32_t amount = 0) : amount(amount) {}
    void Serialize(BitStream& stream) override { stream.Serialize(amount); }
};

/// Players walk and jump. Every input of every tick leaves a trace, so any disagreement shows in the checksum.
struct World {
    struct Player {
        std::int32_t x;
        Button jump;
        std::int32_t jumps;
        std::int32_t score;
        std::int32_t commands;
        std::int32_t actor;
        std::int32_t absentTicks;
    };

    Player players[maxPlayers];
    std::uint32_t trace;
};

class TestFrame : public FrameBase {
public:
    World world{};

    /// Snapshots are padded to `snapshotSize` bytes.
    explicit TestFrame(std::size_t snapshotSize) : snapshotSize_(snapshotSize) {}

    std::uint64_t CalculateChecksum() const override { return crc64(&world, sizeof world); }
    void CopyFrom(const FrameBase& other) override { world = static_cast<const TestFrame&>(other).world; }
    void Reset() override {}

    Bytes Serialize() const override {
        Bytes bytes(snapshotSize_, 0x5A);
        std::memcpy(bytes.data() + bytes.size() - sizeof world, &world, sizeof world);
        return bytes;
    }
    void Deserialize(ByteView bytes) override {
        if (bytes.size() != snapshotSize_) throw FormatException("Wrong size.");
        std::memcpy(&world, bytes.data() + bytes.size() - sizeof world, sizeof world);
    }

private:
    std::size_t snapshotSize_;
};

inline World& worldOf(FrameBase* frame) { return static_cast<TestFrame*>(frame)->world; }

class TestGame : public IDeterministicGame {
public:
    std::size_t snapshotSize = sizeof(World);
    /// Runs at the end of each step, to plant faults.
    std::function<void(TestFrame&)> afterStep;
    std::function<void()> onView;
    /// Runs as the game starts, with its first frame, as the game's own sends its join data there.
    std::function<void(FrameBase&)> onStart;

    int starts = 0;
    bool startedFromSnapshot = false;
    int verifiedSteps = 0;
    int predictedSteps = 0;
    int views = 0;
    int destroys = 0;
    std::vector<ChecksumError> errors;
    std::vector<std::int32_t> ticksHeldAtError;

    void attach(DeterministicSession& session) override {
        std::vector<std::unique_ptr<Command>> prototypes;
        prototypes.push_back(std::make_unique<AddScore>());
        session.commandSerializer().registerPrototypes(std::move(prototypes));
    }
    std::size_t inputSize() const override { return 3; }
    std::unique_ptr<FrameBase> createFrame() override { return std::make_unique<TestFrame>(snapshotSize); }
    void initFrame(FrameBase& frame) override { worldOf(&frame) = {.trace = 1}; }

    /// Changes every few ticks, at another pace for each slot, so that predictions often fail.
    static std::uint16_t walkAt(std::int32_t tick, int slot) {
        return static_cast<std::uint16_t>(tick / (2 + slot) * 7919 + slot + 1);
    }

    InputFlags pollInput(std::int32_t tick, int slot, BitStream& stream) override {
        stream.write(walkAt(tick, slot));
        Button::fromHeld(tick % 10 >= 5).Serialize(stream);
        return InputFlags::Repeatable;
    }

    void simulate(FrameBase& frame) override {
        auto& world = worldOf(&frame);
        for (int slot = 0; slot < frame.tickInputs().playerCount; ++slot) {
            auto& player = world.players[slot];
            const auto& input = frame.tickInputs().inputs[slot];
            const auto* bytes = input.data.bytes().data();
            player.x += bytes[0] | bytes[1] << 8;
            player.jump.update(frame.Number(), bytes[2] & 1);
            player.jumps += player.jump.wasPressed();
            player.absentTicks += hasFlag(input.flags, InputFlags::PlayerNotPresent);
            if (input.message) takeMessage(frame, slot, player);
            world.trace = world.trace * 31 + static_cast<std::uint32_t>(player.x);
        }
        if (afterStep) afterStep(static_cast<TestFrame&>(frame));
    }

    void onGameStart(FrameBase& frame, bool fromSnapshot) override {
        ++starts;
        startedFromSnapshot = fromSnapshot;
        if (onStart) onStart(frame);
    }
    void onSimulated(FrameBase& frame) override { ++(frame.IsVerified() ? verifiedSteps : predictedSteps); }
    void onUpdateView() override {
        ++views;
        if (onView) onView();
    }
    void onChecksumError(const ChecksumError& error, std::span<const FrameBase* const> frames) override {
        errors.push_back(error);
        for (const auto* frame : frames) ticksHeldAtError.push_back(frame->Number());
    }
    void onDestroy() override { ++destroys; }

private:
    static void takeMessage(const FrameBase& frame, int slot, World::Player& player) {
        if (const auto* command = frame.GetPlayerCommand(slot)) {
            player.score = player.score * 2 + static_cast<const AddScore*>(command)->amount;
            ++player.commands;
        } else if (const auto raw = frame.rawMessage(slot);
                   !hasFlag(frame.inputFlags(slot), InputFlags::Command) && raw.size() >= 4) {
            // Join data ends with the actor number that the arbiter appends; a mangled tick may carry less.
            std::memcpy(&player.actor, raw.last(4).data(), 4);
        }
    }
};

/// A joined session of the test game that records its inputs and checksums.
struct TestClient {
    TestGame game;
    DeterministicSession session;

    TestClient(SessionArgs args, std::string clientId, int localPlayers) : session(game, std::move(args)) {
        session.startRecordingInputs();
        session.startRecordingChecksums();
        session.join(std::move(clientId), localPlayers);
    }

    World& verified() const { return worldOf(session.verifiedFrame()); }
    std::int32_t verifiedTick() const { return session.verifiedFrame() ? session.verifiedFrame()->Number() : 0; }
};

/// Takes a checksum on every tick.
inline SessionArgs argsFor(DeterministicGameMode mode, int playerCount) {
    return {.mode = mode, .config = {.PlayerCount = playerCount, .checksumInterval = 1}};
}

/// The number of ticks that both recorded, or -1 when they differ on one of them.
inline int agreedTicks(const TestClient& a, const TestClient& b) {
    int agreed = 0;
    for (const auto& [tick, checksum] : a.session.recordedChecksums()) {
        const auto other = b.session.recordedChecksums().find(tick);
        if (other == b.session.recordedChecksums().end()) continue;
        if (other->second != checksum) return -1;
        ++agreed;
    }
    return agreed;
}

} // namespace lockstep::test
