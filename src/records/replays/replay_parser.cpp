/*
 * Unpacks a recorded game and serves it for playback. parseReplay decompresses the bytes, reads
 * the match header and then the records; the input sets go into ReplayRunData and the per-frame
 * updates into a ReplayDataProvider. The provider keeps a cursor into each of its lists, so frames
 * must be asked for in rising order.
 */
#include "records/replays/replay_parser.h"

#include <algorithm>

#include "core/binary/gzip.h"
#include "core/binary/serializer.h"
#include "core/collections/list_exts.h"

namespace qel::replays {

using namespace ReplayRecorder;

namespace {

// Gives the first record at or after `frameNo`. With records at 10 and 20, frame 5 gives the one
// at 10, frame 11 the one at 20, and frame 21 `afterLast`. `index` never moves back.
template <class Data>
Data advanceTo(std::int32_t frameNo, const std::vector<WithFrame<Data>>& records, std::size_t& index, Data afterLast) {
    while (index < records.size() && records[index].frameNo < frameNo) ++index;
    return index < records.size() ? records[index].data : afterLast;
}

} // namespace

ReplayDataProvider::ReplayDataProvider(std::vector<UpdateDataWithFrame> updates,
                                       std::vector<SecondsUpdateDataWithFrame> updatesEverySecond)
    : updates_(std::move(updates)), updatesEverySecond_(std::move(updatesEverySecond)) {
    // advanceTo stops at the first record that is not too early, so it needs sorted lists. The
    // stable sort keeps recording order within a frame, and the first of equals is the one served.
    std::ranges::stable_sort(updates_, {}, &UpdateDataWithFrame::frameNo);
    std::ranges::stable_sort(updatesEverySecond_, {}, &SecondsUpdateDataWithFrame::frameNo);
}

std::pair<UpdateData, UpdateEverySecondData> ReplayDataProvider::forFrame(std::int32_t frameNo) {
    return {advanceTo(frameNo, updates_, currentIdx_, {.fps = 255}),
            advanceTo(frameNo, updatesEverySecond_, currentIdxSeconds_, {})};
}

namespace ReplayParser {

std::int32_t ReplayRunData::numberOfFrames() const {
    return matchStart.sessionConfig.rollbackWindow + static_cast<std::int32_t>(inputSets.size());
}

std::shared_ptr<InputProvider> ReplayRunData::createInputProvider() const {
    const int playerCount = matchStart.sessionConfig.PlayerCount;
    auto provider = std::make_shared<InputProvider>(playerCount);
    for (const DeterministicTickInputSet& recorded : inputSets) {
        DeterministicTickInputSet set{recorded.tick, playerCount};
        std::copy_n(recorded.inputs, playerCount, set.inputs);
        // The first set the provider refuses ends the copying, and the later ones are left out.
        if (!provider->add(set)) break;
    }
    return provider;
}

Either<std::string, Parsed> parseReplay(ByteSpan bytesGzipped) {
    try {
        const auto [bytes, cutOff] = GZip::decompressUpToCut(bytesGzipped);
        const auto header = MatchStart::rw().deserialize(bytes);
        if (header.isLeft()) return "Data deserialization failed: " + header.unsafeGetLeft();

        const auto& [matchStart, headerSize] = header.unsafeGetRight();
        // The header must be read first: it tells where the records start and how their inputs are
        // written. The flag is passed negated.
        Records records = deserialize(exts::ArrayExts::slice(bytes, headerSize), !matchStart.inputsWithDiscriminator);
        // A cut replay still gives a result, with the records read so far and an error text beside
        // them. The last tick is taken before the input sets are moved out below.
        if (cutOff) {
            const auto last = records.inputSets.empty() ? 0 : records.inputSets.back().tick;
            records.maybeError = some(format("The replay is cut off after step {0}{1}", last,
                                             records.maybeError ? ": " + records.maybeError.get() : ""));
        }
        return Parsed{
            {matchStart, std::move(records.inputSets)},
            std::make_shared<ReplayDataProvider>(std::move(records.updates), std::move(records.updatesEverySecond)),
            records.maybeError,
            cutOff};
    } catch (const std::exception& error) {
        return format("Error while deserializing: {0}", error);
    }
}

} // namespace ReplayParser
} // namespace qel::replays
