#pragma once

#include "core/binary/gzip.h"
#include "game/base.h"
#include "platform/lockstep/stream/bit_stream.h"
#include "reactive/futures/future.h"
#include "reactive/futures/promise.h"
#include "reactive/log/loggers.h"
#include "reactive/streams/subject.h"
#include "reactive/trackers/disposable_tracker.h"
#include "records/replays/replay_records.h"

namespace detrix {
class DetrixGame;
}

namespace game {

/// Accepts a replay byte stream. The sink's sender may be called from any thread; the local recorder is not.
class IReplaySender {
public:
    virtual ~IReplaySender() = default;

    virtual void sendThreadSafe(std::uint8_t byte) = 0;
    /// Most significant byte first.
    virtual void sendThreadSafeBE(std::int32_t value) = 0;
    virtual void sendThreadSafe(ByteSpan bytes, std::size_t offset, std::size_t count) = 0;
    /// No more is sent.
    virtual void close() {}
};

/// Gzips what it is sent into memory; its Base64 text goes with the match results.
class ReplayLocalRecorder final : public IReplaySender {
public:
    void sendThreadSafe(std::uint8_t byte) override;
    void sendThreadSafeBE(std::int32_t value) override;
    void sendThreadSafe(ByteSpan bytes, std::size_t offset, std::size_t count) override;

    /// Throws `IllegalStateException` while recording.
    const std::string& base64String() const;
    /// Ends the recording; later sends are dropped.
    void Dispose();

private:
    void write(ByteSpan bytes);

    Bytes memoryStream_;
    std::unique_ptr<GZip::Compressor> stream_ = std::make_unique<GZip::Compressor>();
    Option<std::string> base64String_;
};

namespace control {

/// Records one match: its start, the client's samples and every confirmed tick input. The ticks go into a local
/// gzipped recording, and everything goes to the replay sink's sender when there is one.
class ReplayRecorder : public std::enable_shared_from_this<ReplayRecorder> {
public:
    struct MatchStart {
        DeterministicSessionConfig sessionConfig;
        RuntimeConfig runtimeConfig;
        IServerGameData::Ptr serverGameData;
        QGuid localPlayerId;

        QEL_RECORD(MatchStart, sessionConfig, runtimeConfig, serverGameData, localPlayerId)
    };

    using UpdateData = qel::replays::ReplayRecorder::UpdateData;
    using UpdateEverySecondData = qel::replays::ReplayRecorder::UpdateEverySecondData;
    using TickHandler = std::function<void(const DeterministicTickInputSet&)>;

    static std::shared_ptr<ReplayRecorder> withSender(Option<std::shared_ptr<IReplaySender>> sender, ILog& log);

    const Future<MatchStart>& matchStarted() const { return matchStarted_; }
    const Future<Unit>& matchEnd() const { return matchEnd_; }
    Observable<UpdateData> onUpdate() const { return onUpdate_; }
    Observable<UpdateEverySecondData> onUpdateEverySecond() const { return onUpdateEverySecond_; }
    Observable<DeterministicTickInputSet> onInput() const { return onInput_; }
    std::int32_t lastRecordedVerifiedFrameNo() const { return lastRecordedVerifiedFrameNo_; }
    const ReplayLocalRecorder& localRecorder() const { return localRecorder_; }

    /// A second call is logged and changes nothing.
    void onMatchStarted(const MatchStart& start);
    void update(const UpdateData& data) const { onUpdate_.push(data); }
    void updateEverySecond(const UpdateEverySecondData& data) const { onUpdateEverySecond_.push(data); }
    /// Pushes the inputs of the ticks confirmed since the last call, in order.
    void updateDtx(const DetrixGame& game);
    /// Records the last confirmed ticks and finishes the local recording. A second call is logged.
    void onMatchEnd(const DetrixGame& game);

    /// Writes 'u' and the sample.
    static std::function<void(const UpdateData&)> sendUpdateTo(std::shared_ptr<IReplaySender> sender);
    /// Writes 's' and the sample.
    static std::function<void(const UpdateEverySecondData&)> sendEverySecondUpdateTo(
        std::shared_ptr<IReplaySender> sender);
    /// Writes a tick record, with 't' before it when `withDiscriminator`. The handler reuses one buffer.
    static TickHandler sendTickTo(std::shared_ptr<IReplaySender> sender, bool withDiscriminator);

private:
    ReplayRecorder();

    Promise<MatchStart> matchStartedPromise_;
    Future<MatchStart> matchStarted_ = Future<MatchStart>::async(matchStartedPromise_);
    Promise<Unit> matchEndPromise_;
    Future<Unit> matchEnd_ = Future<Unit>::async(matchEndPromise_);
    Subject<UpdateData> onUpdate_;
    Subject<UpdateEverySecondData> onUpdateEverySecond_;
    Subject<DeterministicTickInputSet> onInput_;
    ScopedLog log_;
    /// Shared with the tick handler, which may outlive this.
    std::shared_ptr<ReplayLocalRecorder> localRecorderShared_ = std::make_shared<ReplayLocalRecorder>();
    ReplayLocalRecorder& localRecorder_ = *localRecorderShared_;
    std::int32_t lastRecordedVerifiedFrameNo_ = -1;
    std::int32_t lastSentFrameNo_ = 0;
    DisposableTracker tracker_;
};

} // namespace control

namespace ReplayRecorderExts {

/// fps, ping, then the resolution byte.
void writeTo(const control::ReplayRecorder::UpdateData& data, IReplaySender& sender);
/// Three 16-bit values, most significant byte first.
void writeTo(const control::ReplayRecorder::UpdateEverySecondData& data, IReplaySender& sender);

} // namespace ReplayRecorderExts
} // namespace game
