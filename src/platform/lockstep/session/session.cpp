/*
 * Drives a match from join() through repeated update() calls, turning elapsed time into ticks that
 * the timeline verifies or predicts. An update collects background work, talks to the arbiter if
 * there is one, starts the game when due, and then steps: offline from polled or recorded inputs,
 * online from confirmed ticks and then guesses. The timeline reports steps back through
 * onStepped(), which records, checksums and tells the game. position_ holds the time in ticks.
 * Game callbacks may end the match in mid-update, hence the repeated isRunning() tests.
 */
#include "platform/lockstep/session/session.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/lockstep/session/log.h"
#include "platform/lockstep/session/online/arbiter_link.h"
#include "platform/lockstep/session/online/real_time.h"
#include "platform/lockstep/session/replay/input_provider.h"
#include "platform/lockstep/session/stepping/rewind_checker.h"

namespace lockstep {
namespace {

/// Absorbs the rounding in a sum of frame times, so that 1/30 s is always one step at 30 a second.
constexpr double tickEpsilon = 1e-4;
/// Real seconds that an update may spend on steps while behind: as many as the processor can do in that time, so
/// that a client catches up as fast as it can and the window stays responsive.
constexpr double catchUpSeconds = 1.0 / 30;
/// However slow the steps, an update runs these.
constexpr int minStepsPerUpdate = 2;
/// A processor that has not stepped this much of what has arrived shows its player too old a match to play: inputs
/// are then polled no further beyond the predicted frame, so that it counts as absent until caught up. Ticks that
/// have not arrived yet leave the inputs to the clock, so that a client that was stopped is back within a trip.
constexpr double maxUnseenSeconds = 1;
/// A longer update is not part of a running frame loop, so there is no rendering to overlap with.
constexpr double maxBackgroundSeconds = 0.25;
/// The arbiter's verdict on a checksum takes a second and a round trip.
constexpr int checksummedFrameSeconds = 2;
constexpr int maxChecksummedFrames = 64;
constexpr std::int32_t localActor = 0;

// The clamp comes before the cast, so a huge position still gives a valid tick. With the epsilon,
// 2.99995 gives tick 3, while 2.9 gives 2.
std::int32_t tickAt(double position) {
    return static_cast<std::int32_t>(std::clamp<double>(std::floor(position + tickEpsilon), 0, maxTick));
}

} // namespace

DeterministicSession::DeterministicSession(IDeterministicGame& game, SessionArgs args)
    : game_(game),
      args_(std::move(args)),
      timeline_(std::make_unique<Timeline>(game, commands_, [this](const FramePtr& frame) { onStepped(frame); })) {
    config().validate();
    if (mode() == DeterministicGameMode::Multiplayer && !args_.communicator)
        fail<ArgumentException>("A multiplayer session needs a communicator.");
    if (mode() == DeterministicGameMode::Replay && !args_.replayProvider)
        fail<ArgumentException>("A replay session needs a replay provider.");
    // A later tick cannot be built without its snapshot, but bytes for tick 0 are accepted and
    // loaded like any others.
    if (args_.initialFrame < 0 || args_.initialFrame > maxTick || (args_.initialFrame > 0 && args_.frameData.empty()))
        fail<ArgumentException>("Can't start at tick {0} from {1} bytes.", args_.initialFrame, args_.frameData.size());
    if (args_.rewindSteps > 0)
        rewindChecker_ = std::make_unique<RewindChecker>(args_.rewindSteps, game_, commands_, *timeline_);
    // Online play rolls back and the rewind checker steps back, so both need earlier frames even
    // where the caller did not ask for them.
    timeline_->setKeepsEarlierFrames(args_.keepsPreviousFrame || mode() == DeterministicGameMode::Multiplayer ||
                                     rewindChecker_);
}

DeterministicSession::~DeterministicSession() { destroy(); }

void DeterministicSession::join(std::string clientId, int localPlayerCount) {
    if (state_ != State::Created) fail<InvalidOperationException>("A session can be joined only once.");
    const bool online = mode() == DeterministicGameMode::Multiplayer;
    if (localPlayerCount < (online ? 1 : 0) || localPlayerCount > config().PlayerCount)
        fail<ArgumentException>("Can't join with {0} of {1} players.", localPlayerCount, config().PlayerCount);
    if (clientId.size() > protocol::maxClientIdLength) fail<ArgumentException>("The client id is too long.");

    game_.attach(*this);
    inputSize_ = game_.inputSize();
    if (inputSize_ > maxInputSize) fail<ArgumentException>("An input may take {0} bytes at most.", maxInputSize);
    localPlayerCount_ = localPlayerCount;
    state_ = State::Joined;
    if (!online) return;

    const protocol::MatchShape shape{static_cast<std::uint8_t>(config().PlayerCount),
                                     static_cast<std::uint8_t>(config().simulationRate),
                                     static_cast<std::uint8_t>(inputSize_)};
    link_ = std::make_unique<ArbiterLink>(
        *args_.communicator, config(),
        protocol::Join{0, shape, static_cast<std::uint8_t>(localPlayerCount), args_.initialFrame, std::move(clientId)});
}

void DeterministicSession::destroy() {
    // The state changes first, so a destroy() from inside onDestroy() returns at once. A failed
    // session still runs the rest.
    const auto before = std::exchange(state_, State::Destroyed);
    if (before == State::Created || before == State::Destroyed) return;
    timeline_->abandon();
    if (link_) link_->leave();
    game_.onDestroy();
}

void DeterministicSession::stop(std::string reason) {
    networkLog().error(reason);
    failure_ = std::move(reason);
    state_ = State::Failed;
    if (link_) link_->leave();
}

void DeterministicSession::update(Option<double> seconds) {
    if (state_ != State::Joined && state_ != State::Running) return;
    const double began = realSeconds();
    const double measured = lastUpdateAt_.isSome() ? began - lastUpdateAt_.get() : 0;
    const double given = seconds.isSome() ? seconds.get() : measured;
    // A negative, infinite or NaN time counts as zero and so cannot upset position_.
    const double elapsed = std::isfinite(given) ? std::max(given, 0.0) : 0;
    // Stored even when the caller gave the seconds, so a later measured update spans only the time
    // since this one.
    lastUpdateAt_ = some(began);

    try {
        advance(elapsed);
    } catch (const std::exception& error) {
        // A step that was left half done cannot be built on.
        if (state_ != State::Destroyed) stop(format("The session stopped: {0}", error.what()));
        throw;
    }
    stats_.updateTime = realSeconds() - began;

    // The views may call into the game's rules, so the background thread starts only after them.
    try {
        if (isRunning()) game_.onUpdateView();
    } catch (const std::exception& error) {
        gameLog().exception("The view update threw an exception.", error);
    }
    if (isRunning()) timeline_->launch(config().backgroundThreadPriority);
}

void DeterministicSession::advance(double seconds) {
    timeline_->collect();
    shownPosition_ = position_;
    if (link_ && state_ != State::Destroyed) talkToArbiter();
    if (state_ == State::Joined && (!link_ || link_->started())) startGame();
    if (!isRunning()) return;
    if (link_) reportChecksumError();

    const bool inBackground = config().runInBackgroundThread && seconds <= maxBackgroundSeconds;
    if (inBackground) timeline_->defer();
    if (link_)
        stepOnline(seconds);
    else
        stepOffline(seconds);
    // Steps that ran at once have already reached the new position. With deferred steps the shown
    // time stays at the previous update's position, in line with the frames on show; otherwise
    // accumulatedTime() would count time that the pending steps are about to cover.
    if (!inBackground) shownPosition_ = position_;
}

void DeterministicSession::talkToArbiter() {
    link_->receive();
    if (!link_->refusal().empty()) return stop(format("The arbiter refused this client: {0}", link_->refusal()));
    if (const auto lost = link_->connectionFailure(); !lost.empty())
        return stop(format("The match is lost: {0}", lost));
    // Before the start there are no inputs to wait for, so the packet goes out here. Afterwards
    // stepOnline() sends, once it has polled.
    if (!link_->started()) link_->send();
    stats_.ping = protocol::toMilliseconds(link_->clock().pingSeconds());
    stats_.inputOffset = link_->clock().inputDelay();
}

void DeterministicSession::startGame() {
    const auto first = timeline_->acquire();
    // Even a start from a snapshot sets up tick 0 and runs initFrame() first; the snapshot then
    // replaces that content.
    first->beginTick(DeterministicTickInputSet::blank(0, config().PlayerCount, inputSize_), true, commands_);
    game_.initFrame(*first);

    const bool fromSnapshot = !args_.frameData.empty();
    if (fromSnapshot) {
        try {
            first->Reset();
            // The exchange empties args_.frameData, so the bytes are not kept for the whole match.
            // That is why fromSnapshot is worked out beforehand.
            first->Deserialize(std::exchange(args_.frameData, {}));
        } catch (const std::exception& error) {
            return stop(format("Refused the snapshot of tick {0}: {1}", args_.initialFrame, error.what()));
        }
        first->setNumber(args_.initialFrame);
    }

    timeline_->start(first);
    if (rewindChecker_) rewindChecker_->check(first);
    position_ = shownPosition_ = args_.initialFrame;
    // Online, local players take consecutive slots: with firstSlot() 2 and two players, they are 2
    // and 3. Offline they start at 0.
    for (int index = 0; index < localPlayerCount_; ++index)
        localPlayers_.push_back((link_ ? link_->firstSlot() : 0) + index);
    // The state and the local slots are set before the callback, so that it may already send
    // commands.
    state_ = State::Running;
    game_.onGameStart(*first, fromSnapshot);
}

void DeterministicSession::stepOffline(double seconds) {
    // At 30 ticks a second, 0.1 s moves the position by 3 and the loop verifies three ticks. No
    // step budget applies offline.
    position_ += seconds * config().simulationRate;
    while (isRunning() && timeline_->verifiedTick() < tickAt(position_)) {
        const auto tick = timeline_->verifiedTick() + 1;
        if (mode() == DeterministicGameMode::Local) {
            timeline_->verify(localInputs(tick));
        } else if (const auto* recorded = args_.replayProvider->find(tick)) {
            timeline_->verify(*recorded);
        } else {
            stalling_ = true;
            // Holding the position at the missing tick keeps time from piling up, and makes the
            // next update look for that tick again. After a last recorded tick of 100, it stays at
            // 101.
            position_ = tick;
            return;
        }
        stalling_ = false;
        timeline_->rollBack();
    }
}

DeterministicTickInputSet DeterministicSession::localInputs(std::int32_t tick) {
    auto set = DeterministicTickInputSet::blank(tick, config().PlayerCount, inputSize_);
    for (int slot = 0; slot < set.playerCount; ++slot) {
        auto& input = set.inputs[slot];
        if (slot >= localPlayerCount_) {
            input.flags = InputFlags::PlayerNotPresent;
            continue;
        }
        input = poll(tick, slot);

        // One message goes out per slot and tick, so three commands sent together take three
        // successive ticks.
        auto& queue = localMessages_[slot];
        if (queue.empty()) continue;
        if (queue.front().isCommand) input.flags = input.flags | InputFlags::Command;
        input.message = std::make_shared<const Bytes>(std::move(queue.front().bytes));
        queue.pop_front();
    }
    return set;
}

void DeterministicSession::stepOnline(double seconds) {
    position_ = link_->clock().advance(position_, seconds, link_->now());
    const auto windowEnd = link_->receivedTick() + config().rollbackWindow;
    const auto predictedBefore = timeline_->predictedTick();
    // With tick 100 received, a window of 10 and the clock at 115, the target is 110 and the
    // session stalls. The maximum keeps the target from falling below what is already predicted.
    const auto target = std::max(std::min(tickAt(position_), windowEnd), predictedBefore);
    stalling_ = tickAt(position_) > windowEnd;

    const auto unseen = static_cast<std::int32_t>(maxUnseenSeconds * config().simulationRate);
    const bool fallenBehind = link_->receivedTick() - predictedBefore > unseen;
    // Inputs follow the clock even where prediction may not, so that a round trip longer than the window costs the
    // player some lag and not the inputs; the arbiter takes them up to its lead past the tick it last fixed.
    const auto inputsUpTo = fallenBehind ? std::min(target, predictedBefore + unseen) : tickAt(position_);
    // With tick 100 received, an input delay of 3 and the clock at 110, inputs are polled up to
    // tick 113; the cap would be 228.
    pollOnline(std::min(inputsUpTo + link_->clock().inputDelay(), link_->receivedTick() + protocol::maxInputLead));
    if (!isRunning()) return;
    link_->send();

    // Confirmed and predicted steps share this one budget, confirmed ones first. What does not fit
    // waits for a later update.
    const int budget = stepBudget();
    int steps = 0;
    for (; isRunning() && link_->hasConfirmed() && steps < budget; ++steps) timeline_->verify(link_->takeConfirmed());
    if (steps > 0) timeline_->rollBack();
    // If 105 was predicted and the rollback ends at 102, the count is 3. Verifying past the old
    // prediction gives 0.
    stats_.resimulatedFrames = std::max(predictedBefore - timeline_->predictedTick(), 0);

    // While confirmed ticks are waiting, a prediction would only be thrown away.
    for (; isRunning() && !link_->hasConfirmed() && timeline_->predictedTick() < target && steps < budget; ++steps)
        timeline_->predict(link_->guess(timeline_->predictedTick() + 1));
    noteAbsence();
}

// A step of 1 ms allows 33 steps, one of 50 ms the minimum of 2. Without a measured cost there is
// no limit. Clamping as a double keeps a tiny cost from overflowing the cast.
int DeterministicSession::stepBudget() const {
    const double cost = timeline_->stepSeconds();
    if (cost <= 0) return std::numeric_limits<int>::max();
    return static_cast<int>(
        std::clamp<double>(catchUpSeconds / cost, minStepsPerUpdate, std::numeric_limits<int>::max()));
}

// The first local player stands for all of them, and only a change is logged.
void DeterministicSession::noteAbsence() {
    const bool absent = isRunning() && !localPlayers_.empty() &&
                        hasFlag(verifiedFrame()->inputFlags(localPlayers_[0]), InputFlags::PlayerNotPresent);
    if (absent == absent_) return;
    absent_ = absent;
    if (absent)
        networkLog().info(format("The match counts this client as absent from tick {0}, {1:F1} s behind it.",
                                 verifiedFrame()->Number(), accumulatedTime()));
    else
        networkLog().info(
            format("The match counts this client as present again from tick {0}.", verifiedFrame()->Number()));
}

void DeterministicSession::pollOnline(std::int32_t upToTick) {
    // All local players are polled for one tick together. The loop relies on addInputs() to move
    // nextInputTick() on.
    while (isRunning() && link_->nextInputTick() <= upToTick) {
        DeterministicTickInput inputs[maxPlayers];
        for (std::size_t index = 0; index < localPlayers_.size(); ++index)
            inputs[index] = poll(link_->nextInputTick(), localPlayers_[index]);
        link_->addInputs({inputs, localPlayers_.size()});
    }
}

DeterministicTickInput DeterministicSession::poll(std::int32_t tick, int slot) {
    // Starts as zeros, so a poll that throws or writes too much gives an all-zero input, and a
    // short one is padded.
    DeterministicTickInput input{InputData::zeros(inputSize_)};
    inputStream_.reset();
    inputStream_.setInputMode(true);
    try {
        const auto flags = game_.pollInput(tick, slot, inputStream_);
        const auto bytes = inputStream_.written();
        if (bytes.size() > inputSize_) fail<OverflowException>("The input is longer than {0} bytes.", inputSize_);
        std::ranges::copy(bytes, input.data.bytes().begin());
        // Other flags from the game are dropped, so a poll cannot mark its player as absent or
        // claim a command.
        if (hasFlag(flags, InputFlags::Repeatable)) input.flags = InputFlags::Repeatable;
    } catch (const std::exception& error) {
        gameLog().exception(format("Polling the input of player {0} threw an exception.", slot), error);
    }
    return input;
}

void DeterministicSession::onStepped(const FramePtr& frame) {
    // Predicted frames may still be undone, so recording, confirmation and checksums wait for the
    // verified step.
    if (frame->IsVerified()) {
        // Before the events, whose handlers may finish the recording.
        if (recordedInputs_) recordedInputs_->add(frame->tickInputs());
        game_.onInputConfirmed(frame->tickInputs());
        // The interval is also the divisor, so zero must be ruled out first. An interval of 30
        // picks ticks 30, 60 and so on.
        if (config().checksumInterval > 0 && frame->Number() % config().checksumInterval == 0 && checksumIsHeard())
            takeChecksum(frame);
        if (rewindChecker_) rewindChecker_->check(frame);
    }
    if (isRunning()) game_.onSimulated(*frame);
}

bool DeterministicSession::checksumIsHeard() const {
    return link_ || recordsChecksums_ || !expectedChecksums_.empty() || game_.hearsChecksums();
}

void DeterministicSession::takeChecksum(const FramePtr& frame) {
    const auto tick = frame->Number();
    const auto checksum = frame->CalculateChecksum();
    if (recordsChecksums_) recordedChecksums_[tick] = checksum;
    // Ticks without an expected checksum pass without a comparison.
    if (const auto expected = expectedChecksums_.find(tick);
        expected != expectedChecksums_.end() && expected->second != checksum)
        networkLog().error(format("The checksum of tick {0} is {1}, not {2}.", tick, checksum, expected->second));

    if (link_) {
        link_->addChecksum(tick, checksum);
        checksummedFrames_.push_back(frame);
        // At 30 ticks a second and an interval of 10, this is 2 * 30 / 10 + 1 = 7 frames. One is
        // added at a time, so removing one keeps to the limit.
        const int held = checksummedFrameSeconds * config().simulationRate / config().checksumInterval + 1;
        if (std::ssize(checksummedFrames_) > std::min(held, maxChecksummedFrames)) checksummedFrames_.pop_front();
    }
    game_.onChecksumComputed(tick, checksum);
}

void DeterministicSession::reportChecksumError() {
    const auto error = link_->takeChecksumError();
    if (error.isNone()) return;
    // The pointers are borrowed from checksummedFrames_, which drops old frames as new ones come,
    // so the game should not keep them after the callback.
    std::vector<const FrameBase*> frames;
    for (const auto& frame : checksummedFrames_) frames.push_back(frame.get());
    game_.onChecksumError(error.get(), frames);
}

void DeterministicSession::sendCommand(int slot, const Command& command) {
    sendMessage(slot, {true, commands_.write(command)});
}

void DeterministicSession::sendPlayerData(int slot, Bytes data) { sendMessage(slot, {false, std::move(data)}); }

void DeterministicSession::sendMessage(int slot, QueuedMessage message) {
    // Checked before the running state, so a wrong slot throws even in a replay, as does any slot
    // before the start.
    if (std::ranges::find(localPlayers_, slot) == localPlayers_.end())
        fail<ArgumentException>("Player {0} is not local.", slot);
    if (message.bytes.size() > protocol::maxClientMessageSize)
        fail<ArgumentException>("A message of {0} bytes is too long.", message.bytes.size());
    if (!isRunning() || mode() == DeterministicGameMode::Replay) return;

    if (link_) {
        // The packet names a player by its place among the sender's own: slot 3 with firstSlot() 2
        // becomes 1.
        const auto localPlayer = static_cast<std::uint8_t>(slot - link_->firstSlot());
        return link_->addMessage({localPlayer, message.isCommand, std::move(message.bytes)});
    }
    // Online, player data is handed to the link without an actor number; offline it is added here.
    // maxClientMessageSize leaves four bytes for it.
    if (!message.isCommand) message.bytes = withActorNumber(std::move(message.bytes), localActor);
    localMessages_[slot].push_back(std::move(message));
}

FrameBase* DeterministicSession::verifiedFrame() const { return timeline_->frames().verified.get(); }

FrameBase* DeterministicSession::predictedFrame() const { return timeline_->frames().predicted.get(); }

FrameBase* DeterministicSession::previousPredictedFrame() const { return timeline_->frames().previous.get(); }

int DeterministicSession::predictedFrames() const {
    return predictedFrame() ? std::max(predictedFrame()->Number() - verifiedFrame()->Number(), 0) : 0;
}

// At 30 ticks a second, a shown position of 10.5 over predicted tick 10 gives 1/60 s. A prediction
// ahead of that position gives 0.
double DeterministicSession::accumulatedTime() const {
    if (!predictedFrame()) return 0;
    return std::max(shownPosition_ - predictedFrame()->Number(), 0.0) / config().simulationRate;
}

// A second call keeps the recording already under way. Recording may begin in mid-match, since an
// empty InputProvider takes any valid first tick.
void DeterministicSession::startRecordingInputs() {
    if (!recordedInputs_) recordedInputs_ = std::make_shared<InputProvider>(config().PlayerCount);
}

} // namespace lockstep
