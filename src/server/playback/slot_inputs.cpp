/*
 * Boils the recorded ticks of a match down to one 64-bit digest for each slot and whole second,
 * and compares such digests between reports. The digests are made slot by slot straight from the
 * ticks; a second pass drops the slots without a join and gives the rest their owners. Seconds are
 * counted from step 0 of the match, not from the start of a report, so recordings that begin at
 * different ticks still line up.
 */
#include "server/playback/slot_inputs.h"

#include "platform/relay/server/match_witness.h"

namespace server {
namespace {

/// The first step that the relay fixes.
constexpr std::int32_t firstFixedStep = 1;

} // namespace

// Compares just the seconds that both hold: with 5 digests from second 3 and 6 from second 0, it
// looks at 3, 4 and 5. Reports that share no second give none, as equal ones do.
Option<std::int32_t> SlotInputs::firstDifference(const SlotInputs& other) const {
    const std::int32_t from = std::max(firstSecond, other.firstSecond);
    const std::int32_t to =
        std::min(firstSecond + std::int32_t(digests.size()), other.firstSecond + std::int32_t(other.digests.size()));
    for (std::int32_t second = from; second < to; ++second) {
        if (digests[std::size_t(second - firstSecond)] != other.digests[std::size_t(second - other.firstSecond)])
            return some(second);
    }
    return None;
}

std::vector<std::uint8_t> SlotInputs::digestBytes() const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digests.size() * 8);
    for (const std::uint64_t digest : digests) {
        for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(digest >> shift));
    }
    return bytes;
}

std::vector<std::uint64_t> SlotInputs::digestsOf(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 8 != 0) fail<FormatException>("{0} bytes are no whole number of digests.", bytes.size());
    std::vector<std::uint64_t> digests;
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        std::uint64_t digest = 0;
        for (std::size_t k = 0; k < 8; ++k) digest = digest << 8 | bytes[i + k];
        digests.push_back(digest);
    }
    return digests;
}

std::vector<SlotInputs> everySlotInputsOf(const ReportedInputs& inputs) {
    std::vector<SlotInputs> slots;
    if (inputs.ticks.empty()) return slots;
    const std::int32_t first = inputs.ticks.front().tick, last = inputs.ticks.back().tick;
    // Whole seconds only: the first and last may hold steps that another report lacks. The match's first second is
    // whole from step 1, as the relay fixes no step 0: a report from the start holds every step of it.
    const std::int32_t firstSecond =
        first <= firstFixedStep ? 0 : (first + SlotInputs::stepsPerDigest - 1) / SlotInputs::stepsPerDigest;
    // `last` is itself recorded, hence the + 1. Were a digest 60 steps, ticks 61 to 239 would give
    // seconds 2 and 3: (61 + 59) / 60 = 2, and the end, 240 / 60 = 4, is not included.
    const std::int32_t endSecond = (last + 1) / SlotInputs::stepsPerDigest;
    std::vector<std::uint8_t> bytes;
    for (std::size_t slot = 0; slot < std::size_t(inputs.ticks.front().playerCount); ++slot) {
        SlotInputs own{{}, firstSecond, {}};
        for (std::int32_t second = firstSecond; second < endSecond; ++second) {
            bytes.clear();
            // Step 0 is left out even when the report has it, so reports from tick 0 and from tick
            // 1 digest second 0 alike. The index `step - first` needs ticks without gaps.
            for (std::int32_t step = std::max(second * SlotInputs::stepsPerDigest, firstFixedStep);
                 step < (second + 1) * SlotInputs::stepsPerDigest; ++step)
                corvex::appendStepBytes(bytes, inputs.ticks[std::size_t(step - first)].inputs[slot]);
            own.digests.push_back(corvex::digestOf(bytes));
        }
        slots.push_back(std::move(own));
    }
    return slots;
}

std::vector<SlotInputs> slotInputsOf(const ReportedInputs& inputs, const std::vector<Option<detrix::QGuid>>& holders) {
    std::vector<SlotInputs> slots = everySlotInputsOf(inputs);
    const std::vector<Option<detrix::RuntimePlayer>> owners = inputs.slotOwners();
    std::vector<SlotInputs> owned;
    // Slots without a join are dropped, so a position in the result need not be the slot's number.
    for (std::size_t slot = 0; slot < slots.size() && slot < owners.size(); ++slot) {
        if (!owners[slot]) continue;
        // A first join may be another's, sent in this one's name.
        slots[slot].owner =
            slot < holders.size() && holders[slot] ? holders[slot].unsafeGet() : owners[slot].unsafeGet().userId;
        owned.push_back(std::move(slots[slot]));
    }
    return owned;
}

} // namespace server
