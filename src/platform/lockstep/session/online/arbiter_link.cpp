/*
 * Joins a match through the arbiter, then trades local inputs for confirmed ticks. send() repeats
 * the join until the first Ticks packet sets started_, and writes input packets from then on.
 * receivedTick_ ties both directions together: confirm() moves it on and drops the local inputs it
 * covers, and writeInput() reports it back. Nothing waits for an answer, since unconfirmed inputs
 * and unacknowledged messages stay queued and go into later packets again.
 */
#include "platform/lockstep/session/online/arbiter_link.h"

#include <algorithm>
#include <random>
#include <utility>

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/lockstep/session/log.h"

namespace lockstep {
namespace {

using protocol::PacketType;

// The join is repeated at this pace until the first Ticks packet arrives, because a single one may
// be lost.
constexpr double joinRepeatSeconds = 0.1;
/// Ticks beyond this backlog are left unacknowledged, so the arbiter sends them again later.
constexpr std::size_t maxConfirmedBacklog = 512;
/// Checksums are not acknowledged; sending each a few times gets nearly all of them through.
constexpr int checksumSends = 3;

} // namespace

// The order of the members in the class matters: receivedTick_ and guess_ are built from join_, as
// the parameter has been moved from by then. The interval is three quarters of a tick longer than
// a packet takes to fill. With an inputPacking of 2 at 60 ticks a second it is 2.75 / 60, about 46
// ms against 33 ms, so the timer matters only when inputs stall.
ArbiterLink::ArbiterLink(ICommunicator& communicator, const DeterministicSessionConfig& config, protocol::Join join)
    : communicator_(communicator),
      createdAt_(communicator.now()),
      sendInterval_((config.inputPacking + 0.75) / config.simulationRate),
      inputPacking_(config.inputPacking),
      join_(std::move(join)),
      token_(std::random_device{}()),
      clock_(config),
      receivedTick_(join_.initialTick),
      guess_(DeterministicTickInputSet::blank(receivedTick_, join_.shape.playerCount, join_.shape.inputSize)) {}

void ArbiterLink::receive() {
    while (communicator_.receive(packet_)) {
        try {
            read(packet_);
        } catch (const FormatException& error) {
            networkLog().warn(format("Refused a packet from the arbiter: {0}", error.message()));
        }
    }
}

void ArbiterLink::read(ByteView packet) {
    if (packet.size() > protocol::maxPacketSize) fail<FormatException>("{0} bytes are too many.", packet.size());
    auto stream = BitStream::reader(packet);
    protocol::Header header;
    header.Serialize(stream);
    // A packet with another token is not meant for this link and is dropped without a log entry.
    if (header.token != token_) return;

    switch (header.type) {
        case PacketType::Ticks: return readTicks(stream);
        case PacketType::Refusal: refusal_ = stream.readText(); return;
        default: fail<FormatException>("Unknown packet type {0}.", static_cast<int>(header.type));
    }
}

void ArbiterLink::readTicks(BitStream& stream) {
    protocol::Ticks ticks;
    ticks.Serialize(stream);
    // guess() writes the local inputs to the slots from firstSlot on, so all of them must lie
    // within the set.
    if (ticks.firstSlot + join_.localPlayerCount > join_.shape.playerCount)
        fail<FormatException>("There is no slot {0}.", static_cast<int>(ticks.firstSlot));
    if (ticks.firstTick > receivedTick_ + static_cast<std::int32_t>(maxConfirmedBacklog))
        fail<FormatException>("Tick {0} lies too far beyond {1}.", ticks.firstTick, receivedTick_);

    // A client that is behind gets several packets at once, which the line may reorder.
    for (auto tick = ticks.firstTick; tick < ticks.firstTick + ticks.tickCount; ++tick) {
        // A tick is decoded even if it is then dropped, because the next one starts where it ends.
        auto set = protocol::readTick(stream, tick, join_.shape);
        if (tick == receivedTick_ + 1 && confirmed_.size() < maxConfirmedBacklog)
            confirm(std::move(set));
        else if (tick > receivedTick_ + 1 && early_.size() < maxConfirmedBacklog)
            early_.try_emplace(tick, std::move(set));
    }
    // With receivedTick_ at 10 and ticks 12 and 13 waiting here, the arrival of 11 confirms all
    // three. Entries at or below receivedTick_ were confirmed from another packet meanwhile and
    // are just erased.
    while (!early_.empty() && early_.begin()->first <= receivedTick_ + 1 && confirmed_.size() < maxConfirmedBacklog) {
        if (early_.begin()->first == receivedTick_ + 1) confirm(std::move(early_.begin()->second));
        early_.erase(early_.begin());
    }

    if (!started_) firstSlot_ = ticks.firstSlot;
    started_ = true;
    noteEcho(ticks);
    dropAcknowledged(ticks.receivedMessages);
    // An error that comes again, or an older one, is not raised a second time. The next input
    // packet reports the tick back.
    if (ticks.error.tick > receivedErrorTick_) {
        receivedErrorTick_ = ticks.error.tick;
        checksumError_ = some(std::move(ticks.error));
    }
}

void ArbiterLink::confirm(DeterministicTickInputSet set) {
    receivedTick_ = set.tick;
    confirmed_.push_back(std::move(set));
    // One tick of inputs leaves the front, so inputs_ still begins at receivedTick_ + 1 and
    // nextInputTick() stays put. If it is empty, the tick was fixed without ours and
    // nextInputTick() moves on by one.
    if (!inputs_.empty()) inputs_.erase(inputs_.begin(), inputs_.begin() + join_.localPlayerCount);
}

void ArbiterLink::noteEcho(const protocol::Ticks& ticks) {
    const double sent = ticks.echoedStampMs / 1000.0;
    // The arbiter echoes each packet once, and the last again while none follows; every new one is a sample, also
    // a late one, or the line would seem as fast as its quickest packets.
    if (ticks.echoedStampMs == lastEchoedStampMs_ || ticks.echoedStampMs < 0 || sent > now()) return;
    lastEchoedStampMs_ = ticks.echoedStampMs;
    // Sent at 10.000, held for 30 ms and back at 10.120 makes a round trip of 90 ms.
    clock_.addSample(sent, ticks.echoArrivalMs / 1000.0, std::max(now() - sent - ticks.echoHeldMs / 1000.0, 0.0));
}

// The count is cumulative, and firstMessage_ is the number of the message at the front. With
// messages 5, 6 and 7 queued, a count of 7 removes 5 and 6; an older, smaller count removes
// nothing.
void ArbiterLink::dropAcknowledged(std::uint32_t receivedMessages) {
    for (; firstMessage_ < receivedMessages && !messages_.empty(); ++firstMessage_) messages_.pop_front();
}

void ArbiterLink::send() {
    const double interval = started_ ? sendInterval_ : joinRepeatSeconds;
    // Enough new input ticks or enough time will do. lastSent_ starts at -1, so the first join
    // goes out at once.
    if (unsentInputTicks_ < inputPacking_ && now() - lastSent_ < interval) return;
    lastSent_ = now();
    unsentInputTicks_ = 0;

    outgoing_.reset();
    protocol::Header{started_ ? PacketType::Input : PacketType::Join, token_}.Serialize(outgoing_);
    if (started_) {
        writeInput();
    } else {
        join_.stampMs = protocol::toMilliseconds(now());
        join_.Serialize(outgoing_);
    }
    communicator_.send(outgoing_.written());
}

void ArbiterLink::writeInput() {
    input_.stampMs = protocol::toMilliseconds(now());
    input_.receivedTick = receivedTick_;
    input_.receivedErrorTick = receivedErrorTick_;

    // If more ticks wait than fit, the newest are sent. With receivedTick_ at 100 and 3 ticks
    // waiting, nextInputTick() is 104 and firstTick 101.
    const auto ticks = std::min<std::int32_t>(inputTicks(), protocol::maxInputTicksPerPacket);
    input_.firstTick = nextInputTick() - ticks;
    input_.inputs.assign(inputs_.end() - ticks * join_.localPlayerCount, inputs_.end());

    input_.firstMessage = firstMessage_;
    const auto messageCount = static_cast<std::ptrdiff_t>(std::min(messages_.size(), protocol::maxMessagesPerPacket));
    input_.messages.assign(messages_.begin(), messages_.begin() + messageCount);

    input_.checksums.clear();
    // The whole queue goes into each packet, which addChecksum() keeps short enough. All entries
    // count down together, so the oldest is used up first and popping from the front suffices.
    for (auto& checksum : checksums_) {
        input_.checksums.push_back(checksum.entry);
        --checksum.sendsLeft;
    }
    while (!checksums_.empty() && checksums_.front().sendsLeft == 0) checksums_.pop_front();

    input_.Serialize(outgoing_, join_.localPlayerCount, join_.shape.inputSize);
}

void ArbiterLink::leave() {
    outgoing_.reset();
    protocol::Header{PacketType::Leave, token_}.Serialize(outgoing_);
    communicator_.send(outgoing_.written());
}

std::int32_t ArbiterLink::inputTicks() const {
    return static_cast<std::int32_t>(inputs_.size() / join_.localPlayerCount);
}

std::int32_t ArbiterLink::nextInputTick() const { return receivedTick_ + 1 + inputTicks(); }

void ArbiterLink::addInputs(std::span<const DeterministicTickInput> inputs) {
    inputs_.insert(inputs_.end(), inputs.begin(), inputs.end());
    ++unsentInputTicks_;
}

void ArbiterLink::addMessage(protocol::Message message) { messages_.push_back(std::move(message)); }

void ArbiterLink::addChecksum(std::int32_t tick, std::uint64_t checksum) {
    checksums_.push_back({{tick, checksum}, checksumSends});
    if (checksums_.size() > protocol::maxChecksumsPerPacket) checksums_.pop_front();
}

// Call this only while hasConfirmed() is true. The reference holds until the next call, which
// overwrites lastTaken_.
const DeterministicTickInputSet& ArbiterLink::takeConfirmed() {
    lastTaken_ = std::move(confirmed_.front());
    confirmed_.pop_front();
    guess_ = lastTaken_;
    for (int slot = 0; slot < guess_.playerCount; ++slot) guess_.inputs[slot] = guess_.inputs[slot].repeated();
    return lastTaken_;
}

// Each call reuses guess_, so a caller must copy a set that it wants to keep. With receivedTick_
// at 100 and two local players, tick 103 starts at index 4 of inputs_.
const DeterministicTickInputSet& ArbiterLink::guess(std::int32_t tick) {
    guess_.tick = tick;
    if (tick <= receivedTick_ || tick >= nextInputTick()) return guess_;
    const auto first = inputs_.begin() + (tick - receivedTick_ - 1) * join_.localPlayerCount;
    std::copy_n(first, join_.localPlayerCount, guess_.inputs + firstSlot_);
    return guess_;
}

Option<ChecksumError> ArbiterLink::takeChecksumError() { return std::exchange(checksumError_, {}); }

} // namespace lockstep
