#pragma once

#include "platform/lockstep/session/frame_base.h"

namespace lockstep {

class BitStream;
class DeterministicSession;

/// Clients computed different checksums for one verified tick.
struct ChecksumError {
    struct Entry {
        std::uint8_t client = 0;
        std::uint64_t checksum = 0;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    std::int32_t tick = 0;
    std::vector<Entry> checksums;
};

/// The whole contract between a session and the game that it runs. Everything is called from inside the session's
/// `join`, `update` and `destroy`, on their thread; only `simulate` may run on the background thread instead.
/// Frames are pooled: one that is handed over stays alive as long as the session, but is reused for other ticks.
class IDeterministicGame {
public:
    virtual ~IDeterministicGame() = default;

    /// The first call, from `join`: keep the session, build the rules and register the command types.
    virtual void attach(DeterministicSession& session) = 0;
    /// The bytes that one input takes in input mode.
    virtual std::size_t inputSize() const = 0;
    /// A frame for the pool, which holds at least three.
    virtual std::unique_ptr<FrameBase> createFrame() = 0;
    /// Sets up tick 0 of a match. When starting from a snapshot, `Deserialize` follows.
    virtual void initFrame(FrameBase& frame) = 0;

    /// Writes a local player's input for `tick` to `stream`, which is in input mode; returns `Repeatable` or `None`.
    virtual InputFlags pollInput(std::int32_t tick, int slot, BitStream& stream) = 0;
    /// Runs one step on `frame`, which holds the state before it and the number and inputs of the new tick.
    virtual void simulate(FrameBase& frame) = 0;

    /// The session's frames exist and no step has run yet.
    virtual void onGameStart(FrameBase& /*verified*/, bool /*fromSnapshot*/) {}
    /// After each step, predicted, repeated or verified: the moment to hand out its events.
    virtual void onSimulated(FrameBase&) {}
    /// Once in each update of a running session, after its steps, if any.
    virtual void onUpdateView() {}
    virtual void onInputConfirmed(const DeterministicTickInputSet&) {}
    virtual void onChecksumComputed(std::int32_t /*tick*/, std::uint64_t /*checksum*/) {}
    /// Whether `onChecksumComputed` does anything. A local session computes no checksum that nobody hears.
    virtual bool hearsChecksums() const { return true; }
    /// `frames` are the checksummed frames that the session still holds, oldest first.
    virtual void onChecksumError(const ChecksumError&, std::span<const FrameBase* const> /*frames*/) {}
    virtual void onDestroy() {}
};

} // namespace lockstep
