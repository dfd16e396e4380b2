#pragma once

#include <memory>

#include "core/time/time_span.h"
#include "platform/lockstep/session/replay/input_provider.h"
#include "records/replays/replay_records.h"

namespace qel::replays {

/// Serves the recorded statistics while a replay plays.
class ReplayDataProvider {
public:
    ReplayDataProvider(std::vector<ReplayRecorder::UpdateDataWithFrame> updates,
                       std::vector<ReplayRecorder::SecondsUpdateDataWithFrame> updatesEverySecond);

    /// The first records at or after `frameNo`. It only moves forward: an earlier frame gets the same as the last.
    std::pair<ReplayRecorder::UpdateData, ReplayRecorder::UpdateEverySecondData> forFrame(std::int32_t frameNo);

private:
    std::vector<ReplayRecorder::UpdateDataWithFrame> updates_;
    std::vector<ReplayRecorder::SecondsUpdateDataWithFrame> updatesEverySecond_;
    std::size_t currentIdx_ = 0;
    std::size_t currentIdxSeconds_ = 0;
};

namespace ReplayParser {

struct ReplayRunData {
    ReplayRecorder::MatchStart matchStart;
    std::vector<DeterministicTickInputSet> inputSets;

    std::int32_t numberOfFrames() const;
    TimeSpan timeFromFrames() const { return TimeSpan::fromSeconds(numberOfFrames() / 60.0); }

    /// Inputs of players that the match does not have are left out.
    std::shared_ptr<InputProvider> createInputProvider() const;
};

struct Parsed {
    ReplayRunData runData;
    std::shared_ptr<ReplayDataProvider> replayDataProvider;
    /// Why the records end early; the replay plays up to there.
    Option<std::string> maybeError;
    /// The stream stops before its end, as that of a match whose program was killed does: it is read up to its last
    /// whole step, and `maybeError` says so.
    bool cutOff = false;
};

/// Weapons are looked up in the installed asset database.
Either<std::string, Parsed> parseReplay(ByteSpan bytesGzipped);

} // namespace ReplayParser
} // namespace qel::replays
