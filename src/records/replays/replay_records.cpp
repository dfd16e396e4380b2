/*
 * Turns the bytes after a replay's header into lists of ticks and statistics, and writes the tick
 * blocks of such a stream. The reader walks the data once with one shared offset, which each
 * record moves past its own body, so a wrong size would misplace all that follows. A format
 * failure keeps the records read before it and turns into a text in the result.
 */
#include "records/replays/replay_records.h"

#include <algorithm>

#include "core/binary/binary_utils.h"
#include "platform/lockstep/stream/bit_stream.h"

namespace qel::replays::ReplayRecorder {
namespace {

/// The tick number and the input count.
constexpr std::size_t emptyTickBits = 64;

/// Grows `stream` by `count` bytes and gives them.
std::span<std::uint8_t> extend(Bytes& stream, std::size_t count) {
    stream.resize(stream.size() + count);
    return std::span(stream).last(count);
}

class RecordReader {
public:
    explicit RecordReader(ByteSpan data) : data_(data) {}

    // With `onlyTicks` no tag byte is taken and each record is a tick block. The loop needs at
    // least two bytes, so a lone last byte is left unread without an error. The signed size
    // matters: for empty data the bound is -1 and the loop does not start.
    Records read(bool onlyTicks) && {
        try {
            while (offset_ < std::ssize(data_) - 1) readRecord(onlyTicks ? Tag::Tick : Tag{data_[offset_++]});
        } catch (const Exception& error) {
            records_.maybeError = some(format("Data ended abruptly at offset {0}: {1}", offset_, error));
        }
        return std::move(records_);
    }

private:
    void readRecord(Tag tag) {
        switch (tag) {
            case Tag::Update: return readStatistics(records_.updates);
            case Tag::EverySecond: return readStatistics(records_.updatesEverySecond);
            case Tag::Tick: return readTickBlock();
        }
        fail<FormatException>("Unknown discriminator '{0}'", tag);
    }

    template <class Data>
    void readStatistics(std::vector<WithFrame<Data>>& list) {
        const auto [data, size] = Data::readFrom(data_, offset_);
        offset_ += size;
        // Statistics carry no frame number in the stream. They get the tick of the last input set
        // read before them, or 0 ahead of the first, so the order of records matters.
        list.push_back({records_.inputSets.empty() ? 0 : records_.inputSets.back().tick, data});
    }

    void readTickBlock() {
        const std::int32_t size = BinaryUtils::ReadIntBigEndian(data_, offset_);
        offset_ += 4;
        const auto left = std::ssize(data_) - offset_;
        if (size < 0 || size > left || left == 0) {
            fail<FormatException>("A tick block of {0} bytes does not fit in the {1} that remain.", size, left);
        }
        // One block may hold several ticks. Fewer than 64 remaining bits cannot hold even an empty
        // tick and are skipped as padding.
        for (auto bits = BitStream::reader(data_.subspan(offset_, size)); bits.bitsLeft() >= emptyTickBits;) {
            if (records_.inputSets.size() == maxReplayTicks) fail<FormatException>("The replay has too many ticks.");
            records_.inputSets.push_back(DeterministicTickInputSet::readSimple(bits));
        }
        offset_ += size;
    }

    ByteSpan data_;
    int offset_ = 0;
    Records records_;
};

} // namespace

std::uint8_t UpdateData::encodeResolutionFactor(float factor) {
    // A factor of 0.5 gives 127.5 and is stored as 128; a factor of 1.2 gives 306 and is held at
    // 255.
    return saturatingCast<std::uint8_t>(roundHalfEven(factor * 255));
}

std::pair<UpdateData, int> UpdateData::readFrom(ByteSpan bytes, int offset) {
    const auto at = [&](std::int64_t index) { return bytes[checkIndex(offset + index, bytes.size())]; };
    // The stream holds fps before ping, the reverse of the struct's order.
    return {{.ping = at(1), .fps = at(0), .resolutionFactorEncoded = at(2)}, 3};
}

std::pair<UpdateEverySecondData, int> UpdateEverySecondData::readFrom(ByteSpan bytes, int offset) {
    const auto at = [&](int index) { return BinaryUtils::ReadUShortBigEndian(bytes, offset + 2 * index); };
    return {{at(0), at(1), at(2)}, 6};
}

void appendTickBlock(Bytes& stream, const DeterministicTickInputSet& inputs) {
    auto bits = BitStream::writer();
    inputs.writeSimple(bits);
    const ByteSpan block = bits.written();
    BinaryUtils::WriteIntBigEndian(extend(stream, 4), static_cast<std::int32_t>(block.size()), 0);
    stream.insert(stream.end(), block.begin(), block.end());
}

Records deserialize(ByteSpan data, bool onlyTicks) { return RecordReader(data).read(onlyTicks); }

} // namespace qel::replays::ReplayRecorder
