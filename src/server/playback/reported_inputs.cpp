/*
 * Unpacks the inputs that a client reported and finds the joins among them. readReportedInputs
 * decodes the base64, inflates it under a size cap and cuts the result into length-prefixed blocks
 * of ticks, whose numbers must run on without a gap. joinsOf and slotOwners both walk those ticks
 * through forEachJoin and differ in which joins they keep.
 */
#include "server/playback/reported_inputs.h"

#include "core/binary/binary_utils.h"
#include "core/binary/gzip.h"
#include "core/exts/encodings.h"
#include "platform/lockstep/stream/bit_stream.h"

namespace server {
namespace {

/// The tick number and the input count.
constexpr std::size_t emptyTickBits = 64;
/// Far beyond the inputs of the longest match of eight players; a small text may inflate to gigabytes.
constexpr std::size_t maxInflatedBytes = 16 << 20;

/// Calls `heard` with the slot and the join of each readable join in the inputs, in order.
template <class Heard>
void forEachJoin(const ReportedInputs& inputs, const Heard& heard) {
    for (const lockstep::DeterministicTickInputSet& set : inputs.ticks) {
        for (int slot = 0; slot < set.playerCount; ++slot) {
            const lockstep::DeterministicTickInput& input = set.inputs[slot];
            const lockstep::ByteView bytes = input.messageBytes();
            // Join data ends in the sender's actor number.
            if (bytes.size() <= sizeof(std::int32_t) || lockstep::hasFlag(input.flags, lockstep::InputFlags::Command))
                continue;
            try {
                // The last four bytes are cut off before parsing: a message of 20 bytes hands over
                // 16. The try also covers the callback, so a FormatException thrown by it would be
                // dropped as well.
                heard(slot, detrix::RuntimePlayer::FromByteArray(bytes.first(bytes.size() - sizeof(std::int32_t))));
            } catch (const FormatException&) {
                // Another's unreadable join data, which the match skips too.
            }
        }
    }
}

} // namespace

std::vector<detrix::RuntimePlayer> ReportedInputs::joinsOf(const detrix::QGuid& userId) const {
    std::vector<detrix::RuntimePlayer> found;
    // The first tick sets the number of slots. A later tick with more players is not refused here,
    // so the callback checks the bounds itself.
    std::vector<bool> seen(ticks.empty() ? 0 : std::size_t(ticks.front().playerCount));
    forEachJoin(*this, [&](int slot, detrix::RuntimePlayer player) {
        // Keeps the user's first join in each slot; a user who joined in two slots is returned
        // twice.
        if (player.userId != userId || std::size_t(slot) >= seen.size() || seen[std::size_t(slot)]) return;
        seen[std::size_t(slot)] = true;
        found.push_back(std::move(player));
    });
    return found;
}

std::vector<Option<detrix::RuntimePlayer>> ReportedInputs::slotOwners() const {
    std::vector<Option<detrix::RuntimePlayer>> owners(ticks.empty() ? 0 : std::size_t(ticks.front().playerCount));
    forEachJoin(*this, [&](int slot, detrix::RuntimePlayer player) {
        // The first readable join takes the slot, whoever sent it, and later ones do not replace
        // it.
        if (std::size_t(slot) < owners.size() && !owners[std::size_t(slot)])
            owners[std::size_t(slot)] = some(std::move(player));
    });
    return owners;
}

ReportedInputs readReportedInputs(std::string_view base64, std::size_t maxTicks) {
    const Bytes packed = Base64::decode(base64);
    Bytes data;
    GZip::Decompressor inflater([&](ByteSpan piece) { data.insert(data.end(), piece.begin(), piece.end()); },
                                maxInflatedBytes);
    try {
        inflater.write(packed);
    } catch (const InvalidDataException& error) {
        fail<FormatException>("The inputs do not inflate: {0}", error.message());
    }
    // Data that merely breaks off need not make the inflater throw, so the end of the stream is
    // checked separately.
    if (!inflater.finished()) fail<FormatException>("The inputs stop before their end.");

    ReportedInputs inputs;
    for (std::size_t offset = 0; offset < data.size();) {
        if (data.size() - offset < sizeof(std::int32_t)) fail<FormatException>("A tick block has no whole length.");
        const std::int32_t size = BinaryUtils::ReadIntBigEndian(data, std::int32_t(offset));
        offset += sizeof(std::int32_t);
        // The size is compared with what remains, so the offset never passes the end: a length of
        // 16 with 10 bytes left is refused. A length of 0 is accepted and adds no ticks.
        if (size < 0 || std::size_t(size) > data.size() - offset)
            fail<FormatException>("A tick block of {0} bytes does not fit in the {1} that remain.", size,
                                  data.size() - offset);
        try {
            // A rest shorter than an empty tick is taken as padding: 67 bits of ticks fill nine
            // bytes and leave 5 bits over.
            for (auto bits = lockstep::BitStream::reader(lockstep::ByteView(data).subspan(offset, std::size_t(size)));
                 bits.bitsLeft() >= emptyTickBits;) {
                if (inputs.ticks.size() == maxTicks) fail<FormatException>("The inputs have over {0} ticks.", maxTicks);
                lockstep::DeterministicTickInputSet set = lockstep::DeterministicTickInputSet::readSimple(bits);
                // The last tick may come from the block before, so the numbering runs on across
                // blocks. The first tick may have any number.
                if (!inputs.ticks.empty() && set.tick != inputs.ticks.back().tick + 1)
                    fail<FormatException>("Tick {0} follows tick {1}.", set.tick, inputs.ticks.back().tick);
                inputs.ticks.push_back(std::move(set));
            }
        } catch (const FormatException&) {
            // Passed on unchanged, so that the handler below does not wrap the messages from above
            // as damage.
            throw;
        } catch (const Exception& error) {
            fail<FormatException>("A tick block is damaged: {0}", error.message());
        }
        offset += std::size_t(size);
    }
    return inputs;
}

} // namespace server
