#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/socket.h>

#include "server/base.h"
#include "server/tls/certificates.h"

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;

namespace server {

/// Counts the connections open at once from each address (an IPv6 network by its /64 prefix, since one host holds
/// a whole one), so that one address cannot take every place of a listener. Safe from several threads.
class AddressSlots : public std::enable_shared_from_this<AddressSlots> {
public:
    /// A place taken from one address until this is destroyed; empty when none was free.
    class Slot {
    public:
        Slot() = default;
        Slot(Slot&& other) noexcept;
        Slot& operator=(Slot&& other) noexcept;
        ~Slot();
        explicit operator bool() const { return owner_ != nullptr; }
        /// The key of the address that holds it (`keyOf`).
        const std::string& key() const { return key_; }

    private:
        friend class AddressSlots;
        Slot(std::shared_ptr<AddressSlots> owner, std::string key) : owner_(std::move(owner)), key_(std::move(key)) {}
        std::shared_ptr<AddressSlots> owner_;
        std::string key_;
    };

    /// `perAddress` 0 caps nothing.
    static std::shared_ptr<AddressSlots> make(std::size_t perAddress);

    /// A place for `address`, or an empty slot when that address holds `perAddress` already.
    Slot take(const sockaddr_storage& address);
    /// The places that `address` holds now.
    std::size_t held(const sockaddr_storage& address);

    /// The key under which `address` is counted: its bytes, an IPv4-mapped IPv6 address as IPv4.
    static std::string keyOf(const sockaddr_storage& address);

    explicit AddressSlots(std::size_t perAddress) : perAddress_(perAddress) {}

private:
    void release(const std::string& key);

    std::size_t perAddress_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::size_t> held_;
};

/// A TLS connection whose handshake is complete, handed over by `TlsAcceptor`. It owns the socket (non-blocking when
/// handed over), the TLS state and its address's place, and closes all three when destroyed.
class AcceptedTls {
public:
    AcceptedTls(int socket, SSL* ssl, std::string peer, AddressSlots::Slot slot);
    ~AcceptedTls();
    AcceptedTls(const AcceptedTls&) = delete;
    AcceptedTls& operator=(const AcceptedTls&) = delete;

    int descriptor() const { return socket_; }
    SSL* ssl() const { return ssl_; }
    /// "address:port", for log lines.
    const std::string& peer() const { return peer_; }
    /// The key under which its address is counted (`AddressSlots::keyOf`).
    const std::string& addressKey() const { return slot_.key(); }
    /// Makes the socket blocking, with `seconds` as the limit of each read and write.
    void makeBlocking(int seconds) const;

private:
    int socket_;
    SSL* ssl_;
    std::string peer_;
    AddressSlots::Slot slot_;
};

/// The TLS context of every listener of the server: TLS 1.2 or later, the server's certificate chain.
std::shared_ptr<SSL_CTX> makeServerTlsContext(const CertificateFiles& certificates);

/// Accepts TCP connections and runs their TLS handshakes on one thread of its own, without blocking, each within a
/// deadline, and hands over those that complete. A connection that sends nothing thus costs a descriptor for at most
/// the deadline and never holds a thread that serves others. Every listener of the server stands on one.
class TlsAcceptor {
public:
    using Ready = std::function<void(std::unique_ptr<AcceptedTls>)>;

    struct Options {
        std::string host = "127.0.0.1";
        /// 0 for any free port.
        int port = 0;
        /// A handshake not complete this long after the connection is closed.
        int handshakeMs = 10'000;
        /// Connections in their handshake at once; one more closes the oldest of them.
        std::size_t maxHandshakes = 4096;
        /// Connections open at once from one address, in their handshake or handed over; 0 caps nothing.
        std::size_t maxPerAddress = 0;
        /// For log lines.
        std::string name = "tls";
        /// Further addresses listened on at the same port, such as the loopback beside a network address.
        std::vector<std::string> alsoHosts = {};
    };

    /// Listens from now on; `ready` runs on the acceptor's thread and should return soon. Throws
    /// `InvalidOperationException` when it cannot listen.
    TlsAcceptor(std::shared_ptr<SSL_CTX> context, const Options& options, Ready ready);
    /// Stops, closing the connections still in their handshake.
    ~TlsAcceptor();

    int port() const;
    /// The connections in their handshake now.
    std::size_t handshaking() const;
    /// Idempotent. Once it returns, `ready` is not called again.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// "address:port" of a socket address, for log lines.
std::string describePeer(const sockaddr_storage& address);

} // namespace server
