#pragma once

#include <functional>
#include <memory>
#include <span>

#include "platform/relay/disconnect_cause.h"
#include "platform/relay/region.h"
#include "platform/relay/room.h"
#include "platform/relay/wire/udp_socket.h"

namespace corvex {

/// Datagrams and their bytes in one direction, not counting IP and UDP headers.
struct TrafficStats {
    std::int64_t packets = 0;
    std::int64_t totalPacketBytes = 0;
};

namespace wire {

/// Each keeps its own order. The last two drop what is lost or overtaken.
enum class Channel : std::uint8_t { Reliable, Unreliable, Lockstep };

/// An index below the host's number of connections; used again after its `Disconnected` event.
using ConnectionId = std::size_t;

struct HostEvent {
    enum class Kind { Connected, Message, Disconnected };

    Kind kind = Kind::Message;
    ConnectionId connection = 0;
    Channel channel = Channel::Reliable;
    Bytes message;
    DisconnectCause cause = DisconnectCause::Timeout;
};

/// One UDP socket and the checksummed connections over it. What is queued for or from a connection is bounded.
/// A connection that sends no datagram for `silenceMs`, or for three times that before its handshake is through, is
/// lost as a `Timeout`; while datagrams arrive, lost retransmissions alone never end it. A connection that has
/// nothing to say sends an empty datagram now and then, so that a lossy line is never silent for long; nobody hears
/// of these. A listening host takes a message that a new connection sends before its handshake's last acknowledgement
/// has come as that acknowledgement, instead of waiting for a resend of the message. A listening host answers a
/// datagram of a connection that it does not know, as one restarted does, so that its sender can tell at once; a
/// connecting host ends its connection as `UnknownConnection` on that answer, and as `Refused` when the other side's
/// system refuses its datagrams, as it does once nothing listens at the port, and nothing has come since. The factories
/// throw `Exception` for an unknown host or a socket that cannot be opened.
class Host {
public:
    /// Also answers pings. Port 0 takes a free one.
    static std::unique_ptr<Host> listen(const Endpoint& at, std::size_t connections, int silenceMs);
    /// The only connection is number 0. From `from`, by default any address.
    static std::unique_ptr<Host> connect(const Endpoint& to, int silenceMs, const UdpSocket::Address& from = {});

    /// Tells whoever is still connected, without waiting for an answer.
    ~Host();

    std::uint16_t port() const;

    /// Queues a message; a connection that has too much queued is closed as `TooSlow` instead.
    void send(ConnectionId connection, Channel channel, ByteView message);
    void flush();
    /// Tells the other side why. Nothing more is heard of it but its `Disconnected` event.
    void close(ConnectionId connection, DisconnectCause cause);
    /// As `close`, but frees the connection's slot at once instead of waiting for the other side to confirm.
    void abort(ConnectionId connection, DisconnectCause cause);

    /// Asked, on a listening host, for each datagram that opens a handshake, with the sender's IPv4 address in the
    /// network's order; one that it refuses is dropped unanswered, before it costs a connection.
    void setAdmission(std::function<bool(std::uint32_t ip)> admit);

    /// Connections that a new arrival could take.
    std::size_t freeSlots() const;
    /// Frees the slots of handshakes that have not completed within `seconds`; returns how many.
    std::size_t dropHandshakesOlderThan(double seconds);
    /// Where the other side is.
    UdpSocket::Address remoteAddress(ConnectionId connection) const;
    /// Seconds within which a reliable message that the other side sends now reaches this side, unless all of its
    /// first `sends` sends are lost: the waits between resends, which the transport draws from the round trip that it
    /// has measured, and the last one's way here.
    double deliverySeconds(ConnectionId connection, int sends) const;

    /// Sleeps until a datagram arrives, for `milliseconds` at most.
    void wait(int milliseconds);
    /// As `wait`, until a datagram arrives for any of `hosts`.
    static void waitAny(std::span<Host* const> hosts, int milliseconds);
    /// Whether a datagram waits to be read, as after an `exchange` that stopped before it read them all.
    bool readable() const;
    /// Sends, receives and repeats what is due; the results wait for `nextEvent`.
    void exchange();
    /// As `exchange`, but takes no event out of the library's queue, so that it can be called as often as needed while
    /// nobody reads the events: arrivals are acknowledged, and the connections kept alive, without being handed on.
    void keepUp();
    bool nextEvent(HostEvent& event);

    /// Adds the traffic since the last call to the two.
    void takeTraffic(TrafficStats& incoming, TrafficStats& outgoing);

private:
    struct State;

    explicit Host(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

} // namespace wire
} // namespace corvex
