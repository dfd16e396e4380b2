/*
 * Records who held each player slot of a match and a digest of each slot's inputs for every
 * `stepsPerDigest` ticks, and turns that record into bytes and back. `seated` marks a client as
 * awaited, the join message in a later set given to `fixed` makes the slot its own, and `unseated`
 * notes when it left. `fixed` also gathers the input bytes of each slot until a second is full and
 * then digests them. Slots, pending bytes and awaited seats are parallel vectors that grow
 * together in `slot`.
 */
#include "platform/relay/server/match_witness.h"

#include <algorithm>

#include <openssl/sha.h>

#include "core/errors.h"
#include "platform/lockstep/session/online/protocol.h"

namespace corvex {
namespace {

// Must change with the layout that `encode` writes, since `decode` reads the fields in the same
// order and refuses any other version.
constexpr std::uint8_t recordVersion = 1;
constexpr std::size_t maxRoomNameBytes = 1024;

class Writer {
public:
    void byte(std::uint8_t value) { bytes.push_back(value); }
    // Writes the highest byte first: 258 in 4 bytes becomes 0, 0, 1, 2. Bits above `size` bytes
    // are dropped.
    void number(std::uint64_t value, int size) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(value >> shift));
    }
    // The length goes first, in two bytes, so a text may take 65535 bytes at most.
    void text(std::string_view value) {
        number(value.size(), 2);
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
    lockstep::Bytes bytes;
};

class Reader {
public:
    explicit Reader(lockstep::ByteView bytes) : bytes_(bytes) {}
    std::uint64_t number(std::size_t size) {
        need(size);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes_[at_++];
        return value;
    }
    std::int32_t signed32() { return std::int32_t(std::uint32_t(number(4))); }
    std::string text(std::size_t most) {
        const auto size = std::size_t(number(2));
        if (size > most) fail<FormatException>("A text of {0} bytes is too long.", size);
        need(size);
        std::string value(bytes_.begin() + std::ptrdiff_t(at_), bytes_.begin() + std::ptrdiff_t(at_ + size));
        at_ += size;
        return value;
    }
    // Compares with what is left instead of adding to `at_`, so a huge size cannot wrap around.
    // `at_` moves only after this check and so never passes the end.
    void need(std::size_t size) const {
        if (size > bytes_.size() - at_) fail<FormatException>("The record ends early.");
    }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    lockstep::ByteView bytes_;
    std::size_t at_ = 0;
};

} // namespace

// Each length stands before its bytes, so that data "ab" with message "c" differs from data "a"
// with message "bc". Data of 2 bytes and a message of 3 take 1 + 1 + 2 + 2 + 3 = 9 bytes. Any
// change to this layout changes the digests.
void appendStepBytes(lockstep::Bytes& into, const lockstep::DeterministicTickInput& input) {
    const bool absent = lockstep::hasFlag(input.flags, lockstep::InputFlags::PlayerNotPresent);
    // An absent player's data counts as empty whatever the input holds, while its flags and
    // message still count.
    const lockstep::ByteView data = absent ? lockstep::ByteView() : input.data.bytes();
    into.push_back(std::uint8_t(input.flags));
    into.push_back(std::uint8_t(data.size()));
    into.insert(into.end(), data.begin(), data.end());
    const lockstep::ByteView message = input.messageBytes();
    into.push_back(std::uint8_t(message.size() >> 8));
    into.push_back(std::uint8_t(message.size()));
    into.insert(into.end(), message.begin(), message.end());
}

std::uint64_t digestOf(lockstep::ByteView bytes) {
    std::uint8_t digest[SHA256_DIGEST_LENGTH];
    if (!SHA256(bytes.data(), bytes.size(), digest)) fail("SHA-256 is not available");
    std::uint64_t first8 = 0;
    // Takes the first 8 bytes of the hash as one number, highest byte first, whatever the
    // machine's byte order.
    for (std::size_t k = 0; k < 8; ++k) first8 = first8 << 8 | digest[k];
    return first8;
}

// The end is exclusive, and the slot whose digests stop first decides it: 5 digests from second 0
// and 1 from second 3 give min(5, 4) = 4.
std::int32_t WitnessedMatch::endSecond() const {
    if (slots.empty()) return 1;
    std::int32_t end = INT32_MAX;
    for (const WitnessedSlot& slot : slots) end = std::min(end, slot.firstSecond + std::int32_t(slot.digests.size()));
    return end;
}

lockstep::Bytes WitnessedMatch::encode() const {
    Writer out;
    out.byte(recordVersion);
    out.text(room);
    out.number(instance, 8);
    // Ticks are written as their unsigned bit patterns, which `signed32` turns back, so negative
    // ones survive too.
    out.number(std::uint32_t(lastTick), 4);
    out.byte(std::uint8_t((ended ? 1 : 0) | (truncated ? 2 : 0)));
    out.byte(std::uint8_t(slots.size()));
    for (const WitnessedSlot& slot : slots) {
        out.text(slot.clientId);
        out.number(std::uint32_t(slot.joinedTick), 4);
        out.number(std::uint32_t(slot.rejoinedTick), 4);
        out.number(std::uint32_t(slot.leftTick), 4);
        out.number(std::uint32_t(slot.firstSecond), 4);
        out.number(slot.digests.size(), 4);
        for (const std::uint64_t digest : slot.digests) out.number(digest, 8);
    }
    // Without the move, returning a member of a local object would copy the bytes.
    return std::move(out.bytes);
}

WitnessedMatch WitnessedMatch::decode(lockstep::ByteView bytes) {
    Reader in(bytes);
    if (const auto version = in.number(1); version != recordVersion)
        fail<FormatException>("Unknown record version {0}.", version);
    WitnessedMatch match;
    match.room = in.text(maxRoomNameBytes);
    match.instance = in.number(8);
    match.lastTick = in.signed32();
    const auto flags = in.number(1);
    match.ended = (flags & 1) != 0;
    match.truncated = (flags & 2) != 0;
    const auto slots = std::size_t(in.number(1));
    if (slots > std::size_t(lockstep::maxPlayers)) fail<FormatException>("{0} slots are too many.", slots);
    for (std::size_t i = 0; i < slots; ++i) {
        WitnessedSlot& slot = match.slots.emplace_back();
        slot.clientId = in.text(lockstep::protocol::maxClientIdLength);
        slot.joinedTick = in.signed32();
        slot.rejoinedTick = in.signed32();
        slot.leftTick = in.signed32();
        slot.firstSecond = in.signed32();
        const auto count = std::size_t(in.number(4));
        // Checked against what remains before anything is allocated.
        if (count > MatchRecorder::maxSeconds || count * 8 > in.left())
            fail<FormatException>("{0} digests do not fit.", count);
        slot.digests.reserve(count);
        for (std::size_t k = 0; k < count; ++k) slot.digests.push_back(in.number(8));
    }
    if (in.left() != 0) fail<FormatException>("{0} bytes follow the record.", in.left());
    return match;
}

MatchRecorder::MatchRecorder(std::string room, std::uint64_t instance) {
    record_.room = std::move(room);
    record_.instance = instance;
}

// Gives the slot at `index`, adding all those up to it when it is new. Call it before indexing
// `pending_` or `awaited_`, which it grows as well. The reference holds until a later call adds
// slots.
WitnessedSlot& MatchRecorder::slot(std::size_t index) {
    if (index >= record_.slots.size()) {
        const auto before = record_.slots.size();
        record_.slots.resize(index + 1);
        pending_.resize(index + 1);
        awaited_.resize(index + 1);
        // A slot that appears during the match has digests from its next whole second on; one there from the start
        // from the first, whose steps begin at 1.
        for (auto added = before; added < record_.slots.size(); ++added)
            record_.slots[added].firstSecond = record_.lastTick == 0 ? 0 : record_.lastTick / stepsPerDigest + 1;
    }
    return record_.slots[index];
}

void MatchRecorder::seated(std::string_view clientId, std::size_t firstSlot, std::size_t count, std::int32_t tick) {
    if (std::ranges::find(seatedClients_, clientId) == seatedClients_.end()) seatedClients_.emplace_back(clientId);
    for (std::size_t index = firstSlot; index < firstSlot + count; ++index) {
        WitnessedSlot& held = slot(index);
        if (held.clientId != clientId) {
            // Until its join comes the slot is nobody's: a player who never sent one played no part in the match.
            Awaited& seat = awaited_[index];
            // `awaitedCount_` is the number of seats with a client awaited, so replacing one
            // awaited client by another leaves it alone.
            if (seat.clientId.empty()) ++awaitedCount_;
            seat = {std::string(clientId), tick};
        } else {
            held.rejoinedTick = tick;
            held.leftTick = 0;
        }
    }
    changed_ = true;
}

void MatchRecorder::unseated(std::size_t firstSlot, std::size_t count, std::int32_t tick) {
    for (std::size_t index = firstSlot; index < firstSlot + count; ++index) {
        WitnessedSlot& held = slot(index);
        // A client that leaves before its join leaves no trace in the slot, and an earlier
        // holder's entry stays as it was.
        if (Awaited& seat = awaited_[index]; !seat.clientId.empty()) {
            seat = {};
            --awaitedCount_;
        } else if (!held.clientId.empty()) {
            // At least 1, because a `leftTick` of 0 marks a holder who has not left.
            held.leftTick = std::max(tick, 1);
            changed_ = true;
        }
    }
}

// Gives a slot to its awaited client at the first input that carries a message without the
// `Command` flag. The ticks noted are those of the seating, not that of the set which brought the
// join.
void MatchRecorder::takeJoins(const lockstep::DeterministicTickInputSet& set) {
    for (std::size_t index = 0; index < std::size_t(set.playerCount) && index < awaited_.size(); ++index) {
        Awaited& seat = awaited_[index];
        const lockstep::DeterministicTickInput& input = set.inputs[index];
        if (seat.clientId.empty() || !input.message || lockstep::hasFlag(input.flags, lockstep::InputFlags::Command))
            continue;
        WitnessedSlot& held = record_.slots[index];
        held.clientId = std::move(seat.clientId);
        if (held.joinedTick == 0) held.joinedTick = seat.tick;
        held.rejoinedTick = seat.tick;
        held.leftTick = 0;
        seat = {};
        --awaitedCount_;
        changed_ = true;
    }
}

// Expects the sets in tick order and without gaps: a digest is made only at the tick that closes a
// second, so skipping that tick would run two seconds together.
void MatchRecorder::fixed(const lockstep::DeterministicTickInputSet& set) {
    // Adds new slots before `lastTick` moves on, as their first second is counted from the tick
    // before this set. With 60 steps to a digest, slots added at tick 1 still see 0 and start at
    // second 0, and one added at tick 120 sees 119 and starts at 119 / 60 + 1 = 2, which it gets
    // whole.
    if (set.playerCount > 0) slot(std::size_t(set.playerCount - 1));
    record_.lastTick = set.tick;
    // Comes before the return below, so that joins are still noted once the digests are truncated.
    if (awaitedCount_ > 0) takeJoins(set);
    if (record_.truncated) return;
    for (std::size_t index = 0; index < std::size_t(set.playerCount); ++index)
        appendStepBytes(pending_[index], set.inputs[index]);
    // With 60 steps to a digest, tick 59 closes second 0 after 59 steps, and tick 119 closes
    // second 1 after 60.
    if ((set.tick + 1) % stepsPerDigest != 0) return;
    // Whole seconds, and the first, which ticks from 1 fill.
    const std::int32_t second = set.tick / stepsPerDigest;
    for (std::size_t index = 0; index < record_.slots.size(); ++index) {
        WitnessedSlot& held = record_.slots[index];
        // A slot that already holds `maxSeconds` digests marks the record as truncated, and from
        // the next set on no slot gathers any more.
        if (second >= held.firstSecond && held.digests.size() < maxSeconds)
            held.digests.push_back(digestOf(pending_[index]));
        else if (second >= held.firstSecond)
            record_.truncated = true;
        // Cleared even where no digest was made, so that the part of a second before a late slot's
        // first whole one does not run into its first digest.
        pending_[index].clear();
    }
    changed_ = true;
}

} // namespace corvex
