/*
 * Turns a running match into byte streams: a compressed local one that holds ticks alone, and an
 * optional outgoing one that mixes the match header, samples and ticks. `withSender` wires
 * subscriptions between the recorder's subjects and the senders, so the reporting methods only
 * push values or complete promises. The game reports the start first, then samples and confirmed
 * ticks, then the end. Ending flushes the remaining ticks before the subscriptions go and the
 * local text is made.
 */
#include "game/match/session/replay_recorder.h"

#include "core/binary/serializer.h"
#include "core/exts/encodings.h"
#include "platform/lockstep/session/replay/input_provider.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/async/async.h"

namespace game {
namespace {

constexpr std::size_t tickBufferBytes = 1024;

// Sends the high byte first, whatever the machine's byte order: 0x1234 goes as 0x12, then 0x34.
void sendBigEndian16(IReplaySender& sender, std::uint16_t value) {
    sender.sendThreadSafe(static_cast<std::uint8_t>(value >> 8));
    sender.sendThreadSafe(static_cast<std::uint8_t>(value));
}

} // namespace

void ReplayLocalRecorder::write(ByteSpan bytes) {
    if (!stream_) return;
    // A compressor may hold input back and return nothing yet, so what it returns is appended as
    // it comes; `Dispose` collects the rest.
    const Bytes ready = stream_->write(bytes);
    memoryStream_.insert(memoryStream_.end(), ready.begin(), ready.end());
}

void ReplayLocalRecorder::sendThreadSafe(std::uint8_t byte) { write(ByteSpan(&byte, 1)); }

void ReplayLocalRecorder::sendThreadSafeBE(std::int32_t value) {
    // Shifting the unsigned form gives the two's complement bytes of a negative value too. 300
    // goes as 0, 0, 1, 44.
    const auto bits = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
                                  static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    write(bytes);
}

void ReplayLocalRecorder::sendThreadSafe(ByteSpan bytes, std::size_t offset, std::size_t count) {
    write(bytes.subspan(offset, count));
}

const std::string& ReplayLocalRecorder::base64String() const {
    if (!base64String_) fail<IllegalStateException>("{0} is still recording!", "ReplayLocalRecorder");
    return base64String_.get();
}

void ReplayLocalRecorder::Dispose() {
    if (!stream_) return;
    // `finish` yields the data still held back and the gzip trailer, so it must come before the
    // encoding, or the text would hold a cut-off stream. The empty `stream_` then marks the
    // recording as ended: `write` drops its input, and a second `Dispose` returns at once and
    // keeps the text.
    const Bytes rest = stream_->finish();
    memoryStream_.insert(memoryStream_.end(), rest.begin(), rest.end());
    stream_.reset();
    base64String_ = some(Base64::encode(memoryStream_));
    memoryStream_ = {};
}

namespace control {

ReplayRecorder::ReplayRecorder() : log_("ReplayRecorder", Log::d()) {}

std::shared_ptr<ReplayRecorder> ReplayRecorder::withSender(Option<std::shared_ptr<IReplaySender>> sender, ILog& log) {
    // The constructor is private, which `std::make_shared` could not reach.
    const std::shared_ptr<ReplayRecorder> recorder(new ReplayRecorder());
    // The handlers below are stored in the recorder's own futures and subjects. A strong pointer
    // in them would make the recorder keep itself alive, so they lock this one at each use.
    const std::weak_ptr<ReplayRecorder> weak = recorder;
    // The local stream holds nothing but ticks, so its records need no tag. The outgoing one mixes
    // kinds of records and does.
    const TickHandler onInputLocal = sendTickTo(recorder->localRecorderShared_, false);
    TickHandler onInput = onInputLocal;

    if (sender) {
        const std::shared_ptr<IReplaySender> sink = sender.get();
        // The header is sent without a tag, as the piece that leads the stream. Nothing here holds
        // back samples or ticks until it has gone, so the caller must report the start before
        // them.
        recorder->matchStarted_.onComplete([sink](const MatchStart& start) {
            const qel::replays::ReplayRecorder::MatchStart header{start.sessionConfig, start.runtimeConfig,
                                                                  start.serverGameData, start.localPlayerId, true};
            const Bytes bytes = qel::replays::ReplayRecorder::MatchStart::rw().toBytes(header);
            sink->sendThreadSafe(bytes, 0, bytes.size());
        });
        const auto updates = recorder->onUpdate_.subscribe(recorder->tracker_, sendUpdateTo(sink));
        const auto seconds =
            recorder->onUpdateEverySecond_.subscribe(recorder->tracker_, sendEverySecondUpdateTo(sink));
        const TickHandler onInputNetwork = sendTickTo(sink, true);
        // Replaces the local handler with one that feeds both streams, so a single subscription
        // serves them and each tick reaches the local recording first.
        onInput = [weak, onInputLocal, onInputNetwork](const DeterministicTickInputSet& inputs) {
            if (const auto self = weak.lock()) self->lastSentFrameNo_ = inputs.tick;
            onInputLocal(inputs);
            onInputNetwork(inputs);
        };
        // The handler needs the subscription that `subscribe` returns only after the handler is
        // made, so both share this holder. The null test covers a call before it is filled.
        auto closeOnQuit = std::make_shared<SubscriptionPtr>();
        *closeOnQuit = ASync::onAppQuit().subscribe(recorder->tracker_, [sink, closeOnQuit](Unit) {
            if (*closeOnQuit) (*closeOnQuit)->unsubscribe();
            sink->close();
        });
        // The samples are cut off before the sink closes, so none is pushed into a closed sender.
        recorder->matchEnd_.onComplete([sink, updates, seconds](Unit) {
            updates->unsubscribe();
            seconds->unsubscribe();
            sink->close();
        });
    }
    // `log` is captured by reference here and below, so it must outlive these handlers.
    recorder->matchStarted_.onComplete([&log, sender](const MatchStart&) {
        if (log.isDebug()) log.debug(format("recorder {0}, network={1}", "matchStarted", sender));
    });
    const auto inputs = recorder->onInput_.subscribe(recorder->tracker_, onInput);
    recorder->matchEnd_.onComplete([&log, weak, inputs](Unit) {
        inputs->unsubscribe();
        const auto self = weak.lock();
        if (log.isDebug())
            log.debug(
                format("recorder {0}, last recorded input frame={1}", "matchEnd", self ? self->lastSentFrameNo_ : 0));
    });
    return recorder;
}

void ReplayRecorder::onMatchStarted(const MatchStart& start) {
    if (!matchStartedPromise_.tryComplete(start))
        log_.error(format("{0} called more than once. Args: {1}", "onMatchStarted", start));
}

void ReplayRecorder::updateDtx(const DetrixGame& game) {
    const DetrixGame::FramesContainer& frames = game.Frames();
    // Takes the newest confirmed frame: the current one if it is verified already, else the last
    // verified. Predicted frames are left out, since their inputs may still change.
    const Frame* frame = frames.Current && frames.Current->IsVerified() ? frames.Current : frames.Verified;
    if (!frame) return;
    const auto recorded = game.RecordedInputs();
    // The counter starts at -1, so the first call begins with tick 0. With 41 recorded last and
    // frame 44 confirmed, ticks 42, 43 and 44 are pushed. A tick without recorded inputs is passed
    // over.
    for (std::int32_t tick = lastRecordedVerifiedFrameNo_ + 1; tick <= frame->Number(); ++tick) {
        if (const DeterministicTickInputSet* inputs = recorded ? recorded->find(tick) : nullptr) onInput_.push(*inputs);
    }
    lastRecordedVerifiedFrameNo_ = frame->Number();
}

void ReplayRecorder::onMatchEnd(const DetrixGame& game) {
    // The last ticks must be pushed while the input subscription and the sink are still open, as
    // completing the promise ends both. The local recording is closed last, because it takes those
    // ticks too.
    updateDtx(game);
    if (!matchEndPromise_.tryComplete(Unit())) log_.error("onMatchEnd called more than once.");
    localRecorder_.Dispose();
}

std::function<void(const ReplayRecorder::UpdateData&)> ReplayRecorder::sendUpdateTo(
    std::shared_ptr<IReplaySender> sender) {
    return [sender](const UpdateData& data) {
        // The tag goes first so that a reader knows which layout follows; the sample itself
        // carries no length.
        sender->sendThreadSafe(static_cast<std::uint8_t>(qel::replays::ReplayRecorder::Tag::Update));
        ReplayRecorderExts::writeTo(data, *sender);
    };
}

std::function<void(const ReplayRecorder::UpdateEverySecondData&)> ReplayRecorder::sendEverySecondUpdateTo(
    std::shared_ptr<IReplaySender> sender) {
    return [sender](const UpdateEverySecondData& data) {
        sender->sendThreadSafe(static_cast<std::uint8_t>(qel::replays::ReplayRecorder::Tag::EverySecond));
        ReplayRecorderExts::writeTo(data, *sender);
    };
}

ReplayRecorder::TickHandler ReplayRecorder::sendTickTo(std::shared_ptr<IReplaySender> sender, bool withDiscriminator) {
    // Shared, because copies of a `std::function` copy its captures; all copies of this handler
    // use the one buffer, so they must not run at the same time.
    auto writer = std::make_shared<BitStream>(BitStream::writer(tickBufferBytes));
    return [sender, withDiscriminator, writer](const DeterministicTickInputSet& inputs) {
        writer->reset();
        inputs.writeSimple(*writer);
        const ByteView bytes = writer->written();
        if (withDiscriminator)
            sender->sendThreadSafe(static_cast<std::uint8_t>(qel::replays::ReplayRecorder::Tag::Tick));
        // The length lets a reader find the end of a tick of varying size. A tick of 10 bytes
        // takes 14 in the local stream and 15 in the outgoing one, with its tag.
        sender->sendThreadSafeBE(static_cast<std::int32_t>(bytes.size()));
        sender->sendThreadSafe(bytes, 0, bytes.size());
    };
}

} // namespace control

// One byte for each value, so the record is 4 bytes long with its tag.
void ReplayRecorderExts::writeTo(const control::ReplayRecorder::UpdateData& data, IReplaySender& sender) {
    sender.sendThreadSafe(data.fps);
    sender.sendThreadSafe(data.ping);
    sender.sendThreadSafe(data.resolutionFactorEncoded);
}

// Always 6 bytes, or 7 with the tag. The order of the values is part of the format.
void ReplayRecorderExts::writeTo(const control::ReplayRecorder::UpdateEverySecondData& data, IReplaySender& sender) {
    sendBigEndian16(sender, data.simulateTimePerSecond);
    sendBigEndian16(sender, data.simulateFramesPerSecond);
    sendBigEndian16(sender, data.viewTimePerSecond);
}

} // namespace game
