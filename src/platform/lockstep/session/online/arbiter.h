#pragma once

#include <deque>
#include <map>

#include "platform/lockstep/session/online/checksum_referee.h"
#include "platform/lockstep/session/online/communicator.h"
#include "platform/lockstep/session/online/protocol.h"

namespace lockstep {

/// Times are in seconds.
struct ArbiterSettings {
    /// The match starts when every slot is taken, or without the players who have not come once no new one has
    /// come for this long: on a bad line the ways of clients to their seats differ by more than that in all,
    double startTimeout = 10;
    /// and at the latest this long after the first join.
    double longestStartWait = 30;
    /// From announcing the start to tick 0, so that the first inputs can arrive in time.
    double startDelay = 0.5;
    /// How long past its time a tick waits for a missing input.
    double inputTolerance = 0.1;
    /// A player with no timely input for this long no longer holds ticks up,
    double awaitFor = 0.5;
    /// and after this long is marked as not present.
    double absentAfter = 2;
    /// While every player is absent the match waits; after this long it is over.
    double endWhenAllAbsentFor = 60;
    /// A match in which nobody has taken a seat this long after it began to wait for its players is over, so that a
    /// room that nobody plays in gives its place to others: far beyond the time that a game takes to load a match.
    double endWhenUnseatedFor = 60;
    /// Fixed ticks are kept for late joiners up to this size; a megabyte holds about ten minutes.
    std::size_t historyBytes = 1 << 20;
    /// A peer takes only the seat of the client that it proved to be (`prove`), rather than that of any client it
    /// names.
    bool seatsByProof = false;
};

/// Fixes the inputs of each tick of one match on its own clock and tells them to all clients. It simulates nothing.
/// The first client to join settles the player count and the rate, unless the match's shape was `fix`ed before; a
/// client that comes back under the same id gets
/// its old slots once their last holder is gone or silent. Another connection that asks for them while their holder
/// goes on playing is refused once it has asked for as long as a holder takes to fall silent. With `seatsByProof` a
/// peer asks only for the seat of the client that it proved to be, whether first or after a silent holder.
class Arbiter {
public:
    explicit Arbiter(IArbiterTransport& transport, ArbiterSettings settings = {});

    /// False, with a logged reason, for a packet that no honest client sends; it then changes nothing.
    /// `now` is in seconds since any fixed moment.
    bool receive(std::int32_t peer, ByteView packet, double now);
    void disconnect(std::int32_t peer);
    /// `peer` showed that it is the client `clientId`, whose seat alone it may take where seats go by proof.
    void prove(std::int32_t peer, std::string clientId) { proven_[peer] = std::move(clientId); }
    /// Holds the match to `shape` and each seat to `localPlayers` slots, whoever joins first. Before any join.
    void fix(protocol::MatchShape shape, std::uint8_t localPlayers);
    /// Whether `peer` holds the seat of the client that it proved to be and was heard from within `absentAfter`, so
    /// that it plays on; none while that client has taken no seat in the match.
    Option<bool> plays(std::int32_t peer, double now) const;
    /// Fixes and sends the ticks that are due. Call it every few milliseconds.
    void update(double now);

    /// The newest tick whose inputs are fixed.
    std::int32_t fixedTick() const { return fixedTick_; }
    /// Every player is absent, so no tick is fixed.
    bool isWaiting() const { return allAbsentSince_.isSome(); }
    /// Every player stayed absent for `endWhenAllAbsentFor`, or nobody took a seat in `endWhenUnseatedFor`; nothing
    /// more happens.
    bool isAbandoned() const { return abandoned_; }
    /// A client has taken a seat in the match, whether it still holds it or not.
    bool anySeatTaken() const { return !seats_.empty(); }

private:
    struct ReceivedInput {
        std::int32_t tick = 0;
        DeterministicTickInput input;
    };

    struct Player {
        /// Indexed by tick, modulo its size.
        std::vector<ReceivedInput> upcoming = std::vector<ReceivedInput>(protocol::maxInputLead);
        DeterministicTickInput last;
        std::deque<protocol::Message> messages;
    };

    /// A client's place in the match, which outlasts its connection.
    struct Seat {
        std::string clientId;
        std::uint8_t firstSlot = 0;
        std::vector<Player> players;

        bool connected = false;
        std::int32_t peer = 0;
        std::uint32_t token = 0;
        std::int32_t stampMs = 0;
        double stampArrival = 0;
        /// Stamps that have arrived and are still to be echoed, oldest first, and the one echoed last.
        std::deque<std::pair<std::int32_t, double>> unechoed;
        std::pair<std::int32_t, double> echoed;
        double lastSent = 0;
        /// The last tick sent ahead of the first packet to a client that is behind, and when that run began.
        std::int32_t sentAheadTo = 0;
        double sentAheadSince = 0;
        std::int32_t lastTimelyTick = 0;
        std::int32_t receivedTick = 0;
        std::int32_t receivedErrorTick = 0;
        std::uint32_t acceptedMessages = 0;
        /// Another peer that asks for the seat while its holder plays, and since when.
        std::int32_t contender = 0;
        double contendingSince = 0;
    };

    void dispatch(std::int32_t peer, ByteView packet, double now);
    void onJoin(std::int32_t peer, std::uint32_t token, const protocol::Join& join, double now);
    std::string_view objectionTo(const protocol::Join& join, const Seat* seat) const;
    void occupy(Seat& seat, std::int32_t peer, std::uint32_t token, const protocol::Join& join, double now);
    /// Its holder is gone; the seat waits for it to come back.
    void unseat(Seat& seat);
    void onInput(Seat& seat, BitStream& stream, double now);
    void acceptInputs(Seat& seat);
    void acceptMessages(Seat& seat);
    Seat* seatOf(std::int32_t peer);
    int takenSlots() const;

    bool isTimely(const Seat& seat, std::int32_t tick, double within) const;
    bool isReady(std::int32_t tick, double now) const;
    bool anyonePresentAt(std::int32_t tick) const;
    void waitForPlayers(double now);
    /// Ends the match once nobody has taken a seat for `endWhenUnseatedFor` since the first update.
    void endIfUnseated(double now);
    void fixNextTick();
    DeterministicTickInput takeInput(const Seat& seat, Player& player, std::int32_t tick);
    void remember(ByteView encodedTick);
    std::int32_t oldestKeptTick() const;

    void sendTicks(Seat& seat, double now);
    /// One packet of the kept ticks from `firstTick` on; returns the first tick that it left out.
    std::int32_t sendTicksFrom(Seat& seat, std::int32_t firstTick, double now);
    void refuse(std::int32_t peer, std::uint32_t token, std::string_view reason);

    IArbiterTransport& transport_;
    ArbiterSettings settings_;
    protocol::MatchShape shape_;
    /// The slots of every seat, where the shape was fixed; 0 where the first joiner settled it.
    std::uint8_t fixedLocalPlayers_ = 0;
    std::vector<Seat> seats_;
    /// The client that each peer proved to be, while it is connected.
    std::map<std::int32_t, std::string> proven_;
    Option<double> firstUpdate_;
    double firstJoin_ = 0;
    double lastNewSeat_ = 0;
    bool started_ = false;
    double tickZeroTime_ = 0;
    std::int32_t fixedTick_ = 0;
    Option<double> allAbsentSince_;
    bool abandoned_ = false;
    std::deque<Bytes> history_;
    std::size_t historyBytes_ = 0;
    ChecksumReferee referee_;
    protocol::Input incoming_;
    BitStream outgoing_ = BitStream::writer();
};

} // namespace lockstep
