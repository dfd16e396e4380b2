#pragma once

#include <memory>

struct _ENetHost;

namespace corvex::wire {

/// Makes a host that listens on every address (0.0.0.0) send each datagram from the address that its peer dialled:
/// what it sends to a peer leaves from the address at which that peer's handshake arrived, and an answer to a datagram
/// that the host sends at once, from the address of that datagram. Otherwise the system would send from the address of
/// its route to the peer, which on a machine of several addresses, or of a second address on one interface, need not
/// be the one dialled, and a client takes only the answers of the address that it dialled. Addresses that the machine
/// gains later are answered from as well. For this the transport's two socket calls, sending and receiving, are this
/// module's own; for every other host they do what the transport's own do.
class ArrivalAddresses {
public:
    /// For `host` from now until this object goes, which must be before the host does. Throws `Exception` when
    /// the system would not tell the addresses of arrivals.
    explicit ArrivalAddresses(_ENetHost& host);
    ArrivalAddresses(const ArrivalAddresses&) = delete;
    ArrivalAddresses& operator=(const ArrivalAddresses&) = delete;
    ~ArrivalAddresses();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace corvex::wire
