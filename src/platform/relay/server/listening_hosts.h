#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/relay/wire/host.h"

namespace corvex {

/// The relay's listening hosts, one on each address that it listens on, all at one port, served as one: a
/// connection's number tells its host, and each host answers its clients, and their pings, from the address that they
/// dialled, as a client takes only the answers of that address. Each host holds `connections` of its own. One host on
/// every address (0.0.0.0) answers each client from the address that it dialled, whichever address of the machine that
/// is, even one that the machine gained after it began.
class ListeningHosts {
public:
    /// On `at`, then on each of `alsoHosts` at the port that `at` got; one that names the address of `at` again, or
    /// any when `at` is every address, is left out. With port 0, a port that one of `alsoHosts` cannot take is given
    /// up for another. Throws `Exception` when one cannot listen.
    ListeningHosts(const Endpoint& at, const std::vector<std::string>& alsoHosts, std::size_t connections,
                   int silenceMs);

    std::uint16_t port() const { return hosts_.front()->port(); }

    void send(wire::ConnectionId connection, wire::Channel channel, ByteView message) {
        hostOf(connection).send(local(connection), channel, message);
    }
    void flush();
    void close(wire::ConnectionId connection, DisconnectCause cause) {
        hostOf(connection).close(local(connection), cause);
    }
    void abort(wire::ConnectionId connection, DisconnectCause cause) {
        hostOf(connection).abort(local(connection), cause);
    }
    /// Asked by every host, as `wire::Host::setAdmission` is.
    void setAdmission(const std::function<bool(std::uint32_t ip)>& admit);

    /// The hosts, numbered from 0 in the order of `at` and then `alsoHosts`, each with slots of its own.
    std::size_t hostCount() const { return hosts_.size(); }
    std::size_t hostIndexOf(wire::ConnectionId connection) const { return connection / perHost_; }
    /// The slots that a new arrival at the address of host `index` could take.
    std::size_t freeSlots(std::size_t index) const { return hosts_.at(index)->freeSlots(); }
    std::size_t dropHandshakesOlderThan(std::size_t index, double seconds) {
        return hosts_.at(index)->dropHandshakesOlderThan(seconds);
    }
    UdpSocket::Address remoteAddress(wire::ConnectionId connection) const {
        return hostOf(connection).remoteAddress(local(connection));
    }
    double deliverySeconds(wire::ConnectionId connection, int sends) const {
        return hostOf(connection).deliverySeconds(local(connection), sends);
    }

    /// Sleeps until a datagram arrives at any address, for `milliseconds` at most.
    void wait(int milliseconds);
    void exchange();
    /// Whether a datagram waits to be read at any address.
    bool readable() const;
    /// The events of every host, with their connections numbered as this class numbers them.
    bool nextEvent(wire::HostEvent& event);

private:
    /// Tries for a port free at every address.
    static constexpr int maxPortPicks = 32;

    void listenAll(const Endpoint& at, const std::vector<std::string>& alsoHosts, int silenceMs);
    wire::Host& hostOf(wire::ConnectionId connection) const { return *hosts_.at(connection / perHost_); }
    wire::ConnectionId local(wire::ConnectionId connection) const { return connection % perHost_; }

    std::size_t perHost_;
    std::vector<std::unique_ptr<wire::Host>> hosts_;
    /// The same, for `wire::Host::waitAny`.
    std::vector<wire::Host*> waited_;
};

} // namespace corvex
