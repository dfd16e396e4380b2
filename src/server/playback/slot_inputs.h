#pragma once

#include <vector>

#include "platform/relay/server/match_witness.h"
#include "server/playback/reported_inputs.h"

namespace server {

/// The inputs of one player's slot as one report of a match holds them, a digest for each whole second of its steps,
/// so that two reports of the same match can be compared without either kept whole.
struct SlotInputs {
    /// Steps that one digest covers: a second at the match's rate, as the relay digests them.
    static constexpr std::int32_t stepsPerDigest = corvex::stepsPerDigest;

    /// The player whose join the slot holds.
    detrix::QGuid owner;
    /// Of the first whole second that the report holds, counted from step 0.
    std::int32_t firstSecond = 0;
    /// Of each whole second from the first on: the first 8 bytes of the SHA-256 of its steps' inputs of the slot.
    std::vector<std::uint64_t> digests;

    /// The first second that both hold and that differs, counted from step 0; none when they agree.
    Option<std::int32_t> firstDifference(const SlotInputs& other) const;

    /// The digests as stored, 8 bytes big-endian each, and back; `digestsOf` throws `FormatException` for a length
    /// that is no whole number of them.
    std::vector<std::uint8_t> digestBytes() const;
    static std::vector<std::uint64_t> digestsOf(std::span<const std::uint8_t> bytes);
};

/// The inputs of every slot, in the order of the slots, their owners left empty: the digests of each whole second
/// as the relay makes them of the ticks it fixed.
std::vector<SlotInputs> everySlotInputsOf(const ReportedInputs& inputs);
/// The inputs of each slot that a player joined, in the order of the slots, each of the player whom `holders` names for
/// its slot, as the relay saw who took it, or else of the player of the slot's first join: a slot without a join has
/// none.
std::vector<SlotInputs> slotInputsOf(const ReportedInputs& inputs, const std::vector<Option<detrix::QGuid>>& holders);

} // namespace server
