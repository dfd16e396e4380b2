#pragma once

#include <string>
#include <vector>

#include "platform/lockstep/session/tick_input.h"
#include "platform/relay/base.h"

namespace corvex {

/// Steps that one digest covers: a second at the match's rate.
constexpr std::int32_t stepsPerDigest = 30;

/// Writes what a second's digest covers of one step's input of a slot: sizes before contents, so that no two inputs
/// write the same bytes. An absent player's input has no data on the line: each client holds whatever it last had
/// there.
void appendStepBytes(lockstep::Bytes& into, const lockstep::DeterministicTickInput& input);
/// The first 8 bytes of the SHA-256 of `bytes`, big-endian.
std::uint64_t digestOf(lockstep::ByteView bytes);

/// What the relay saw of one slot of a match. A seat counts as taking its slot once its join data is in a fixed tick:
/// one whose holder went before it sent its join, as after a crash at the start, leaves the slot to nobody.
struct WitnessedSlot {
    /// The client id of the seat that took the slot; empty while nobody did.
    std::string clientId;
    /// The first tick that the seat's inputs could fill, when it took the slot; 0 while nobody did.
    std::int32_t joinedTick = 0;
    /// The same when it last took the slot, as a client that comes back does.
    std::int32_t rejoinedTick = 0;
    /// The last tick fixed before its holder went; 0 while it holds the slot.
    std::int32_t leftTick = 0;
    /// Of each whole second from `firstSecond` on, counted from tick 0: the `digestOf` the `appendStepBytes` of its
    /// ticks' inputs of the slot as they were fixed. The first second, 0, holds the ticks from 1, as a match has no
    /// tick 0 on the line.
    std::int32_t firstSecond = 1;
    std::vector<std::uint64_t> digests;

    friend bool operator==(const WitnessedSlot&, const WitnessedSlot&) = default;
};

/// What the relay saw of one hosted match, for the server that credits its reports.
struct WitnessedMatch {
    /// The room's name, which the matchmaker chose.
    std::string room;
    /// Tells apart the rooms that a relay, or another relay, opened under the same name at other times or for other
    /// games or versions: the relay's own random number in the high 32 bits, and the room's number on that relay,
    /// which grows, in the low 32.
    std::uint64_t instance = 0;
    /// The newest tick fixed.
    std::int32_t lastTick = 0;
    /// The room is gone: nothing more will be added.
    bool ended = false;
    /// The record reached its bound: the seconds after its digests were not kept.
    bool truncated = false;
    std::vector<WitnessedSlot> slots;

    /// The seconds that every slot's digests cover, from `firstSecond`.
    std::int32_t endSecond() const;

    /// The byte form of the witness channel, and back; `decode` throws `FormatException` for bytes of no record.
    lockstep::Bytes encode() const;
    static WitnessedMatch decode(lockstep::ByteView bytes);

    friend bool operator==(const WitnessedMatch&, const WitnessedMatch&) = default;
};

/// Receives the records of the matches that a relay hosts: each call holds the whole record so far of one room. Called
/// on the relay's thread.
class IMatchWitness {
public:
    virtual ~IMatchWitness() = default;
    virtual void witness(const WitnessedMatch& match) = 0;
};

/// Keeps the record of one match from the ticks that its arbiter fixes and the seats that its clients take, bounded
/// by `maxSeconds` of digests.
class MatchRecorder {
public:
    /// Ten times the longest match the server starts; 64 bytes a second for a match of eight.
    static constexpr std::size_t maxSeconds = 3600;

    MatchRecorder(std::string room, std::uint64_t instance);

    /// The seat of `clientId` took `count` slots from `firstSlot`; `tick` is the first it may fill. A slot whose join
    /// has not come yet is taken from `tick` once it comes.
    void seated(std::string_view clientId, std::size_t firstSlot, std::size_t count, std::int32_t tick);
    /// The holder of those slots went; `tick` is the last fixed before.
    void unseated(std::size_t firstSlot, std::size_t count, std::int32_t tick);
    /// The next tick, as its arbiter fixed it.
    void fixed(const lockstep::DeterministicTickInputSet& set);
    void end() { record_.ended = true; }

    const WitnessedMatch& record() const { return record_; }
    /// The clients that took a seat, whether their join came or not.
    std::size_t seatedClients() const { return seatedClients_.size(); }
    /// Something was added since the last `taken`.
    bool changed() const { return changed_; }
    void taken() { changed_ = false; }

private:
    /// The seat in a slot whose join has not come; none while its client id is empty.
    struct Awaited {
        std::string clientId;
        std::int32_t tick = 0;
    };

    WitnessedSlot& slot(std::size_t index);
    /// Gives the awaited slots whose join data `set` holds to their seats.
    void takeJoins(const lockstep::DeterministicTickInputSet& set);

    WitnessedMatch record_;
    /// Of each slot: the bytes of the second under way, and the seat whose join it awaits, if any.
    std::vector<lockstep::Bytes> pending_;
    std::vector<Awaited> awaited_;
    std::size_t awaitedCount_ = 0;
    std::vector<std::string> seatedClients_;
    bool changed_ = false;
};

} // namespace corvex
