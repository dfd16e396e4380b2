#pragma once

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/errors.h"
#include "platform/relay/server/witness_channel.h"
#include "platform/relay/support/issued_seats.h"

namespace corvex::test {

/// The game server's end of a relay program's witness channel, as far as a relay needs it to seat the holders of its
/// tickets: it answers each hello with its clock, signed with `secret`, and takes every record. On the loopback
/// interface, on a thread of its own.
class WitnessClock {
public:
    explicit WitnessClock(std::string secret) : secret_(std::move(secret)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length))
            throw Exception("The witness channel cannot listen.");
        port_ = ntohs(address.sin_port);
        thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
    }
    ~WitnessClock() {
        thread_ = {};
        ::close(listener_);
    }
    WitnessClock(const WitnessClock&) = delete;
    WitnessClock& operator=(const WitnessClock&) = delete;

    /// What the relay's `--witness` names.
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    /// The entry of the relay's environment that gives it the secret.
    std::string environment() const { return std::string(witness_channel::secretVariable) + "=" + secret_; }
    /// Hellos answered.
    int answered() const { return answered_; }

private:
    /// Whether `socket` became readable before `stop`.
    static bool readable(int socket, const std::stop_token& stop) {
        pollfd wanted{socket, POLLIN, 0};
        while (!stop.stop_requested()) {
            if (::poll(&wanted, 1, 50) > 0) return true;
        }
        return false;
    }
    static bool receive(int socket, std::uint8_t* into, std::size_t size, const std::stop_token& stop) {
        for (std::size_t done = 0; done < size;) {
            if (!readable(socket, stop)) return false;
            const ssize_t count = ::recv(socket, into + done, size - done, 0);
            if (count <= 0) return false;
            done += std::size_t(count);
        }
        return true;
    }
    static bool sendAll(int socket, const lockstep::Bytes& bytes) {
        return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    void run(const std::stop_token& stop) {
        while (readable(listener_, stop)) {
            const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0) continue;
            serve(socket, stop);
            ::close(socket);
        }
    }

    /// One connection: the challenge, the clock, then an acknowledgement of each frame.
    void serve(int socket, const std::stop_token& stop) {
        lockstep::Bytes challenge(witness_channel::challengeBytes);
        for (auto& byte : challenge) byte = std::uint8_t(random_());
        lockstep::Bytes hello(witness_channel::helloBytes);
        if (!sendAll(socket, challenge) || !receive(socket, hello.data(), hello.size(), stop)) return;
        const auto run = witness_channel::runOfHello(secret_, challenge, hello);
        if (run.isNone() || !sendAll(socket, witness_channel::clockAnswerOf(secret_, challenge, run.get(), unixNow())))
            return;
        ++answered_;
        for (std::uint64_t number = 1;; ++number) {
            std::uint8_t length[4];
            if (!receive(socket, length, sizeof length, stop)) return;
            const std::size_t size = (std::size_t(length[0]) << 24 | std::size_t(length[1]) << 16 |
                                      std::size_t(length[2]) << 8 | length[3]) +
                                     witness_channel::macBytes;
            if (size > witness_channel::maxRecordBytes + witness_channel::macBytes) return;
            lockstep::Bytes frame(size);
            if (!receive(socket, frame.data(), frame.size(), stop)) return;
            lockstep::Bytes taken(8);
            for (int at = 0; at < 8; ++at) taken[std::size_t(at)] = std::uint8_t(number >> (56 - 8 * at));
            if (!sendAll(socket, taken)) return;
        }
    }

    std::string secret_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::mt19937_64 random_{std::random_device{}()};
    std::atomic<int> answered_ = 0;
    std::jthread thread_;
};

} // namespace corvex::test
