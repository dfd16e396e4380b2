/*
 * Collects the clients' inputs, fixes one tick after another on its own clock and sends the
 * encoded ticks back. `receive` turns packets into seat state: a join claims or retakes a seat,
 * and inputs fill a ring of upcoming ticks and a message queue per player. `update` then starts
 * the match, fixes what is due, holds the clock back while everyone is absent and sends each
 * connected seat the ticks it lacks. Seats are added but never removed, so slots stay put across
 * reconnects. All seats share `incoming_` and `outgoing_`, whose contents last only until the next
 * packet.
 */
#include "platform/lockstep/session/online/arbiter.h"

#include <algorithm>

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/lockstep/session/log.h"

namespace lockstep {
namespace {

using protocol::PacketType;

constexpr std::string_view notInMatch = "The client is not in the match.";
constexpr std::string_view seatHeld = "Another connection plays as this client.";
constexpr std::string_view seatNotProven = "The connection has not proven that it plays as this client.";
constexpr std::size_t maxQueuedMessages = 16;
/// Keeps a packet of ticks within one datagram, unless a single tick is larger.
constexpr std::size_t tickBytesPerPacket = 1000;
constexpr std::uint8_t maxTicksPerPacket = 64;
constexpr double resendSeconds = 0.1;
/// A client behind the match gets this many ticks past those it has at once, in as many packets as they take, so
/// that it catches up in a few round trips instead of one packet each; as many as it keeps waiting.
constexpr std::int32_t catchUpTicks = 512;
/// Ticks sent ahead that have not arrived by then are sent again.
constexpr double catchUpRepeatSeconds = 0.5;
constexpr std::size_t maxUnechoedStamps = 8;
/// What keeping a tick costs besides its bytes.
constexpr std::size_t historyOverhead = sizeof(Bytes);

// Accepted inputs lie between `fixedTick_ + 1` and `fixedTick_ + maxInputLead`, so no two ticks
// that are still open share an entry.
std::size_t ringIndex(std::int32_t tick) { return static_cast<std::size_t>(tick % protocol::maxInputLead); }

} // namespace

Arbiter::Arbiter(IArbiterTransport& transport, ArbiterSettings settings) : transport_(transport), settings_(settings) {}

bool Arbiter::receive(std::int32_t peer, ByteView packet, double now) {
    try {
        dispatch(peer, packet, now);
        return true;
    } catch (const FormatException& error) {
        networkLog().warn(format("Refused a packet from peer {0}: {1}", peer, error.message()));
        return false;
    }
}

void Arbiter::dispatch(std::int32_t peer, ByteView packet, double now) {
    if (packet.size() > protocol::maxPacketSize) fail<FormatException>("{0} bytes are too many.", packet.size());
    auto stream = BitStream::reader(packet);
    protocol::Header header;
    header.Serialize(stream);

    auto* seat = seatOf(peer);
    // A packet with another token belongs to a different join of this peer. It may not act on the
    // seat: its input is refused and its leave ignored.
    if (seat && seat->token != header.token) seat = nullptr;

    switch (header.type) {
        case PacketType::Join: {
            protocol::Join join;
            join.Serialize(stream);
            return onJoin(peer, header.token, join, now);
        }
        case PacketType::Input: return seat ? onInput(*seat, stream, now) : refuse(peer, header.token, notInMatch);
        case PacketType::Leave:
            if (seat) unseat(*seat);
            return;
        default: fail<FormatException>("Unknown packet type {0}.", static_cast<int>(header.type));
    }
}

void Arbiter::disconnect(std::int32_t peer) {
    proven_.erase(peer);
    if (auto* seat = seatOf(peer)) unseat(*seat);
}

void Arbiter::unseat(Seat& seat) {
    // The slots, queued messages and token stay. `fixNextTick` goes on filling the slots, marked
    // as not present, until someone occupies the seat again.
    seat.connected = false;
    transport_.unseated(seat.firstSlot, seat.players.size(), fixedTick_);
}

void Arbiter::fix(protocol::MatchShape shape, std::uint8_t localPlayers) {
    shape_ = shape;
    fixedLocalPlayers_ = localPlayers;
}

Option<bool> Arbiter::plays(std::int32_t peer, double now) const {
    const auto proof = proven_.find(peer);
    if (proof == proven_.end()) return None;
    const auto seat = std::ranges::find(seats_, proof->second, &Seat::clientId);
    if (seat == seats_.end()) return None;
    return some(seat->connected && seat->peer == peer && now - seat->stampArrival < settings_.absentAfter);
}

Arbiter::Seat* Arbiter::seatOf(std::int32_t peer) {
    for (auto& seat : seats_) {
        // An abandoned seat keeps its last peer number, so the number alone does not show that the
        // peer still holds it.
        if (seat.connected && seat.peer == peer) return &seat;
    }
    return nullptr;
}

int Arbiter::takenSlots() const {
    // Seats are appended with adjoining slots, so the end of the last one is the total: seats of 1
    // and 2 players start at slots 0 and 1, which gives 1 + 2 = 3.
    return seats_.empty() ? 0 : seats_.back().firstSlot + static_cast<int>(seats_.back().players.size());
}

void Arbiter::onJoin(std::int32_t peer, std::uint32_t token, const protocol::Join& join, double now) {
    if (settings_.seatsByProof) {
        const auto proof = proven_.find(peer);
        if (proof == proven_.end() || proof->second != join.clientId) return refuse(peer, token, seatNotProven);
    }
    const auto known = std::ranges::find(seats_, join.clientId, &Seat::clientId);
    auto* seat = known == seats_.end() ? nullptr : &*known;
    const auto* held = seatOf(peer);
    if (held && held != seat) return refuse(peer, token, "The connection already plays as another client.");

    // A repeat of the join that took the seat only refreshes its stamp; occupying again would wipe
    // the inputs and messages received since. Once that connection has left, its token cannot
    // reclaim the seat.
    if (seat && seat->peer == peer && seat->token == token) {
        if (!seat->connected) return refuse(peer, token, notInMatch);
        if (join.stampMs > seat->stampMs) {
            seat->stampMs = join.stampMs;
            seat->stampArrival = now;
        }
        return;
    }
    // The joiner keeps asking, and gets the seat if its holder turns out to be gone, as a client that comes back
    // finds the connection it lost. One whose holder still plays after as long is a second one of the same client.
    if (seat && seat->connected && now - seat->stampArrival < settings_.absentAfter) {
        // With an `absentAfter` of 2 s, a contender that first asks at 10.5 s gets no answer at
        // first. If the holder was last heard at 10 s, a join from 12 s on takes the seat; if the
        // holder keeps sending, a join from 12.5 s on is refused.
        if (seat->contender != peer) {
            seat->contender = peer;
            seat->contendingSince = now;
            return;
        }
        if (now - seat->contendingSince < settings_.absentAfter) return;
        networkLog().warn(format("Refused peer {0}: peer {1} plays as its client.", peer, seat->peer));
        return refuse(peer, token, seatHeld);
    }
    // Objections come before any change, so a refused join neither settles the shape nor adds a
    // seat.
    if (const auto objection = objectionTo(join, seat); !objection.empty()) return refuse(peer, token, objection);

    if (seats_.empty()) {
        if (fixedLocalPlayers_ == 0) shape_ = join.shape;
        firstJoin_ = now;
    }
    if (!seat) {
        // Only a new seat restarts the `startTimeout` wait; a client that returns to its old one
        // does not delay the start.
        lastNewSeat_ = now;
        seats_.push_back(
            {join.clientId, static_cast<std::uint8_t>(takenSlots()), std::vector<Player>(join.localPlayerCount)});
        // `push_back` may move all seats, so the pointer is taken only afterwards.
        seat = &seats_.back();
    }
    occupy(*seat, peer, token, join, now);
}

std::string_view Arbiter::objectionTo(const protocol::Join& join, const Seat* seat) const {
    if ((!seats_.empty() || fixedLocalPlayers_ != 0) && join.shape != shape_)
        return "The session settings differ from the match's.";
    if (fixedLocalPlayers_ != 0 && join.localPlayerCount != fixedLocalPlayers_)
        return "A seat of the match is of another number of players.";
    if (join.initialTick > fixedTick_) return "The snapshot lies in the match's future.";
    if (seat && seat->players.size() != join.localPlayerCount) return "The client had another number of players.";
    // With 3 of 4 slots taken, a client with 2 local players is turned away, as 3 + 2 exceeds 4. A
    // returning client needs no new slots and skips this test.
    if (!seat && takenSlots() + join.localPlayerCount > join.shape.playerCount) return "The match is full.";
    return {};
}

void Arbiter::occupy(Seat& seat, std::int32_t peer, std::uint32_t token, const protocol::Join& join, double now) {
    seat.connected = true;
    seat.peer = peer;
    seat.contender = 0;
    seat.token = token;
    seat.stampMs = join.stampMs;
    seat.stampArrival = now;
    seat.unechoed.clear();
    seat.echoed = {join.stampMs, now};
    // Backdated, so that the client does not wait a full resend interval for its first packet when
    // no tick is being fixed.
    seat.lastSent = now - resendSeconds;
    // Whoever joins a running match is absent until it has caught up.
    seat.lastTimelyTick = started_ ? -maxTick : 0;
    seat.receivedTick = join.initialTick;
    // Counts errors from before the join as already received, so that they are not sent to the
    // newcomer.
    seat.receivedErrorTick = referee_.lastError().tick;
    seat.acceptedMessages = 0;
    // Drops the previous holder's inputs and messages. This goes together with `acceptedMessages`
    // restarting at 0, since the new connection numbers its messages afresh.
    for (auto& player : seat.players) player = {.last = {InputData::zeros(shape_.inputSize)}};
    referee_.forgive(seat.firstSlot);
    transport_.seated(seat.clientId, seat.firstSlot, seat.players.size(), fixedTick_ + 1);
}

void Arbiter::onInput(Seat& seat, BitStream& stream, double now) {
    incoming_.Serialize(stream, seat.players.size(), shape_.inputSize);
    // Inputs come tick by tick with one per local player: 6 inputs for 2 players from tick 10
    // cover ticks 10 to 12. The range check that follows throws before the seat is touched. It
    // also keeps `receivedTick` within the fixed ticks, which `sendTicks` relies on to index the
    // history.
    const auto tickCount = static_cast<std::int32_t>(incoming_.inputs.size() / seat.players.size());
    const auto isFuture = [this](const protocol::TickChecksum& entry) { return entry.tick > fixedTick_; };
    if (incoming_.firstTick + tickCount - 1 > fixedTick_ + protocol::maxInputLead ||
        incoming_.receivedTick > fixedTick_ || std::ranges::any_of(incoming_.checksums, isFuture))
        fail<FormatException>("It speaks of the far future; the match is at tick {0}.", fixedTick_);

    // Only a newer stamp proves that the client is still there; a duplicated or overtaken packet
    // does not prolong its hold on the seat.
    if (incoming_.stampMs > seat.stampMs) {
        seat.stampMs = incoming_.stampMs;
        seat.stampArrival = now;
    }
    // Each packet is echoed once, so that one which was slow or overtaken counts as much as a quick one.
    seat.unechoed.emplace_back(incoming_.stampMs, now);
    if (seat.unechoed.size() > maxUnechoedStamps) seat.unechoed.pop_front();
    seat.receivedTick = std::max(seat.receivedTick, incoming_.receivedTick);
    seat.receivedErrorTick = std::max(seat.receivedErrorTick, incoming_.receivedErrorTick);
    acceptInputs(seat);
    acceptMessages(seat);
    for (const auto& entry : incoming_.checksums) referee_.report(seat.firstSlot, entry.tick, entry.checksum);
}

void Arbiter::acceptInputs(Seat& seat) {
    for (std::size_t index = 0; index < incoming_.inputs.size(); ++index) {
        const auto tick = incoming_.firstTick + static_cast<std::int32_t>(index / seat.players.size());
        // A fixed tick can no longer change, so a late input is ignored and does not count as
        // timely either.
        if (tick <= fixedTick_) continue;
        seat.players[index % seat.players.size()].upcoming[ringIndex(tick)] = {tick, incoming_.inputs[index]};
        seat.lastTimelyTick = std::max(seat.lastTimelyTick, tick);
    }
}

void Arbiter::acceptMessages(Seat& seat) {
    auto number = incoming_.firstMessage;
    for (auto& message : incoming_.messages) {
        auto& queue = seat.players[message.localPlayer].messages;
        // Takes just the next message in sequence. With 5 accepted, a packet holding numbers 4 to
        // 6 has 4 skipped and 5 and 6 queued. When a queue is full the count stands still, so the
        // later ones are skipped too and order is kept. `sendTicksFrom` reports the count to the
        // client.
        if (number++ != seat.acceptedMessages || queue.size() >= maxQueuedMessages) continue;
        if (!message.isCommand) message.bytes = withActorNumber(std::move(message.bytes), seat.peer);
        queue.push_back(std::move(message));
        ++seat.acceptedMessages;
    }
}

void Arbiter::update(double now) {
    if (abandoned_) return;
    if (!started_) {
        if (seats_.empty()) return endIfUnseated(now);
        // A full match starts at once. Otherwise it starts when new seats have stopped coming for
        // `startTimeout`, or `longestStartWait` after the first join even if they still trickle
        // in.
        const bool waitedEnough =
            now - lastNewSeat_ >= settings_.startTimeout || now - firstJoin_ >= settings_.longestStartWait;
        if (takenSlots() < shape_.playerCount && !waitedEnough) return;
        started_ = true;
        tickZeroTime_ = now + settings_.startDelay;
    }

    // One late update may fix several ticks; each seat is then served once for all of them.
    const auto before = fixedTick_;
    while (fixedTick_ < maxTick && isReady(fixedTick_ + 1, now)) fixNextTick();
    waitForPlayers(now);
    // A second is enough for the reports of everyone who keeps up.
    if (fixedTick_ != before) referee_.judgeUpTo(fixedTick_ - shape_.simulationRate);

    for (auto& seat : seats_) {
        if (seat.connected && (fixedTick_ != before || now - seat.lastSent >= resendSeconds)) sendTicks(seat, now);
    }
}

bool Arbiter::isTimely(const Seat& seat, std::int32_t tick, double within) const {
    // Silence is measured in match ticks, not clock time, so nobody lapses further while the match
    // waits. At 60 ticks per second and 0.5 s, a seat whose newest input is for tick 100 is timely
    // up to tick 130. A client that is ahead gives a negative difference and passes.
    return seat.connected && tick - seat.lastTimelyTick <= within * shape_.simulationRate;
}

bool Arbiter::anyonePresentAt(std::int32_t tick) const {
    return std::ranges::any_of(seats_, [&](const Seat& seat) { return isTimely(seat, tick, settings_.absentAfter); });
}

void Arbiter::waitForPlayers(double now) {
    if (anyonePresentAt(fixedTick_ + 1)) {
        if (allAbsentSince_.isSome())
            networkLog().info(
                format("A player is back after {0:F1} s; the match goes on.", now - allAbsentSince_.get()));
        allAbsentSince_ = None;
        return;
    }
    if (allAbsentSince_.isNone()) {
        allAbsentSince_ = some(now);
        networkLog().info(format("Every player is absent; the match waits at tick {0}.", fixedTick_));
    }
    // The next tick falls due as soon as someone is back, and those after it at the usual pace.
    tickZeroTime_ = std::max(tickZeroTime_, now - static_cast<double>(fixedTick_ + 1) / shape_.simulationRate);
    if (now - allAbsentSince_.get() >= settings_.endWhenAllAbsentFor) {
        abandoned_ = true;
        networkLog().info(
            format("Every player stayed absent for {0} s; the match is over.", settings_.endWhenAllAbsentFor));
    }
}

void Arbiter::endIfUnseated(double now) {
    // The wait runs from the first update, not from construction, and stops mattering once any
    // seat exists.
    if (firstUpdate_.isNone()) firstUpdate_ = some(now);
    if (now - firstUpdate_.get() < settings_.endWhenUnseatedFor) return;
    abandoned_ = true;
    networkLog().info(format("Nobody took a seat in {0} s; the match is over.", settings_.endWhenUnseatedFor));
}

bool Arbiter::isReady(std::int32_t tick, double now) const {
    if (!anyonePresentAt(tick)) return false;
    // By default, a tick due at 10 s is fixed at once if no timely seat still owes an input for
    // it, and from 10.1 s on regardless. Seats silent for longer than `awaitFor` hold nothing up,
    // but at least one seat must be present within `absentAfter`.
    const double overdue = now - tickZeroTime_ - static_cast<double>(tick) / shape_.simulationRate;
    if (overdue < 0) return false;
    if (overdue >= settings_.inputTolerance) return true;
    return std::ranges::none_of(seats_, [&](const Seat& seat) {
        return seat.lastTimelyTick < tick && isTimely(seat, tick, settings_.awaitFor);
    });
}

void Arbiter::fixNextTick() {
    auto set = DeterministicTickInputSet::blank(++fixedTick_, shape_.playerCount, shape_.inputSize);
    int slot = 0;
    for (auto& seat : seats_) {
        // Seats lie in slot order without gaps, so the running `slot` matches each seat's
        // `firstSlot`.
        for (auto& player : seat.players) set.inputs[slot++] = takeInput(seat, player, set.tick);
    }
    for (; slot < set.playerCount; ++slot) set.inputs[slot].flags = InputFlags::PlayerNotPresent;

    outgoing_.reset();
    protocol::writeTick(outgoing_, set);
    // Each tick is encoded once and its bytes are kept, so that resends and late joiners get the
    // same bytes without encoding it again.
    remember(outgoing_.written());
    transport_.fixed(set);
}

DeterministicTickInput Arbiter::takeInput(const Seat& seat, Player& player, std::int32_t tick) {
    const auto& received = player.upcoming[ringIndex(tick)];
    // The stored tick tells a fresh entry from one left by an earlier lap of the ring; unused
    // entries hold 0, which never matches because fixed ticks start at 1. A missing input is
    // replaced by what `repeated` makes of the last one.
    player.last = received.tick == tick ? received.input : player.last.repeated();

    // The absence mark and the message go into a copy, so that they do not carry over into later
    // repeats.
    auto input = player.last;
    if (!isTimely(seat, tick, settings_.absentAfter)) input.flags = InputFlags::PlayerNotPresent;
    // At most one message per player goes into a tick; the rest wait for the following ones.
    // Messages of an absent player are still delivered.
    if (!player.messages.empty()) {
        auto& message = player.messages.front();
        if (message.isCommand) input.flags = input.flags | InputFlags::Command;
        input.message = std::make_shared<const Bytes>(std::move(message.bytes));
        player.messages.pop_front();
    }
    return input;
}

void Arbiter::remember(ByteView encodedTick) {
    history_.emplace_back(encodedTick.begin(), encodedTick.end());
    historyBytes_ += encodedTick.size() + historyOverhead;
    // Evicts from the front only, so the kept ticks stay consecutive and end at the newest.
    while (historyBytes_ > settings_.historyBytes) {
        historyBytes_ -= history_.front().size() + historyOverhead;
        history_.pop_front();
    }
}

// With tick 500 fixed and 100 ticks kept, the oldest is 401. With none kept it is the tick after
// the newest. It holds only once `remember` has stored the tick just fixed.
std::int32_t Arbiter::oldestKeptTick() const { return fixedTick_ + 1 - static_cast<std::int32_t>(history_.size()); }

void Arbiter::sendTicks(Seat& seat, double now) {
    // If tick 401 is the oldest kept, a client that has received 400 can go on, while one at 399
    // needs a tick that is gone.
    if (seat.receivedTick + 1 < oldestKeptTick()) {
        unseat(seat);
        return refuse(seat.peer, seat.token, "The client is too far behind the match.");
    }

    if (!seat.unechoed.empty()) {
        seat.echoed = seat.unechoed.front();
        seat.unechoed.pop_front();
    }
    // This packet starts at the first tick the client has not confirmed, which repeats lost ones.
    // For a client that is up to date it holds no ticks but still carries the echo and the message
    // count.
    auto next = sendTicksFrom(seat, seat.receivedTick + 1, now);
    seat.lastSent = now;

    // For a client at tick 1000 of 5000 the window ends at 1512. If packets hold 64 ticks, the
    // first covers 1001 to 1064 and seven more reach 1512. Once 1064 is confirmed the window ends
    // at 1576, and apart from the first packet only 1513 to 1576 are sent.
    const auto last = std::min(fixedTick_, seat.receivedTick + catchUpTicks);
    if (next > last) return;
    // Starts the run over when it is old enough for its losses to need repeating, or when the
    // client has already confirmed more than was sent ahead.
    if (now - seat.sentAheadSince >= catchUpRepeatSeconds || seat.sentAheadTo < seat.receivedTick) {
        seat.sentAheadTo = 0;
        seat.sentAheadSince = now;
    }
    for (next = std::max(next, seat.sentAheadTo + 1); next <= last;) {
        next = sendTicksFrom(seat, next, now);
        seat.sentAheadTo = next - 1;
    }
}

std::int32_t Arbiter::sendTicksFrom(Seat& seat, std::int32_t firstTick, double now) {
    protocol::Ticks ticks{
        .firstSlot = seat.firstSlot,
        .echoedStampMs = seat.echoed.first,
        .echoArrivalMs = protocol::toMilliseconds(seat.echoed.second - tickZeroTime_),
        .echoHeldMs = static_cast<std::uint16_t>(std::min(protocol::toMilliseconds(now - seat.echoed.second), 0xFFFF)),
        .receivedMessages = seat.acceptedMessages,
        .firstTick = firstTick,
    };
    // Repeated in each packet until the client confirms the error's tick.
    if (referee_.lastError().tick > seat.receivedErrorTick) ticks.error = referee_.lastError();

    // `firstTick` must not precede the oldest kept tick; `sendTicks` checks that first.
    const auto first = history_.begin() + (ticks.firstTick - oldestKeptTick());
    auto last = first;
    for (std::size_t bytes = 0; last != history_.end() && ticks.tickCount < maxTicksPerPacket; ++last) {
        bytes += last->size();
        // With ticks of 300 bytes, three fit and the fourth would make 1200. The first tick is
        // taken whatever its size; otherwise the loop in `sendTicks` would never advance past a
        // large one.
        if (bytes > tickBytesPerPacket && last != first) break;
        ++ticks.tickCount;
    }

    outgoing_.reset();
    protocol::Header{PacketType::Ticks, seat.token}.Serialize(outgoing_);
    ticks.Serialize(outgoing_);
    for (auto tick = first; tick != last; ++tick) outgoing_.writeRaw(*tick);
    transport_.send(seat.peer, outgoing_.written());
    return firstTick + ticks.tickCount;
}

void Arbiter::refuse(std::int32_t peer, std::uint32_t token, std::string_view reason) {
    outgoing_.reset();
    protocol::Header{PacketType::Refusal, token}.Serialize(outgoing_);
    outgoing_.writeText(reason);
    transport_.send(peer, outgoing_.written());
}

} // namespace lockstep
