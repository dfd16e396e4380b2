#pragma once

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/relay/server/match_witness.h"
#include "platform/relay/server/witness_channel.h"

namespace server::testing {

/// The witness channel's secret of the tests' relays and servers.
inline constexpr std::string_view secret = "a secret of the relays and the server";

/// A record as the relay's recorder makes it.
inline corvex::WitnessedMatch sample(std::string room, std::int32_t ticks) {
    corvex::MatchRecorder recorder(std::move(room), 7);
    recorder.seated("8ac2c6f6-2d3e-4b4f-9d51-1d3a2b7c9e01", 0, 1, 1);
    for (std::int32_t tick = 1; tick <= ticks; ++tick) {
        auto set = lockstep::DeterministicTickInputSet::blank(tick, 2, 4);
        set.inputs[1].flags = lockstep::InputFlags::PlayerNotPresent;
        recorder.fixed(set);
    }
    return recorder.record();
}

/// A raw connection to the listener, as anyone who reaches its port can open.
struct RawConnection {
    int socket = -1;
    lockstep::Bytes challenge = lockstep::Bytes(corvex::witness_channel::challengeBytes);

    /// `receiveBuffer` bytes, where not 0, hold what the server sends it until it is read.
    explicit RawConnection(int port, int receiveBuffer = 0) {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
        // Only a hang lasts this long.
        timeval timeout{60, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        for (std::size_t got = 0; got < challenge.size();) {
            const ssize_t now = ::recv(socket, challenge.data() + got, challenge.size() - got, 0);
            // Broken off by a stop and continue of this process, as a stall makes it.
            if (now < 0 && errno == EINTR) continue;
            if (now <= 0) break;
            got += std::size_t(now);
        }
    }
    ~RawConnection() { ::close(socket); }
    bool send(lockstep::ByteView bytes) {
        return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    /// Sends the hello of a relay that holds the secret; true once the server has answered it with its clock.
    bool signIn() {
        constexpr std::uint64_t run = 1;
        if (!send(corvex::witness_channel::helloOf(secret, challenge, run))) return false;
        lockstep::Bytes clock(corvex::witness_channel::clockAnswerBytes);
        if (!receive(clock)) return false;
        return corvex::witness_channel::clockOfAnswer(secret, challenge, run, clock).isSome();
    }
    /// The frame of `number` as the relay signs it under this connection's challenge.
    static lockstep::Bytes frame(const lockstep::Bytes& record, lockstep::ByteView challenge, std::uint64_t number) {
        lockstep::Bytes frame;
        for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(std::uint8_t(record.size() >> shift));
        frame.insert(frame.end(), record.begin(), record.end());
        const auto mac = corvex::witness_channel::macOf(secret, challenge, number, record);
        frame.insert(frame.end(), mac.begin(), mac.end());
        return frame;
    }
    /// Fills `bytes` with what the server sends; false when the connection closed first.
    bool receive(lockstep::Bytes& bytes) {
        for (std::size_t got = 0; got < bytes.size();) {
            const ssize_t now = ::recv(socket, bytes.data() + got, bytes.size() - got, 0);
            if (now < 0 && errno == EINTR) continue;
            if (now <= 0) {
                ended_ = true;
                return false;
            }
            got += std::size_t(now);
        }
        return true;
    }
    /// The acknowledgement of a frame, or 0 when the connection closed.
    std::uint64_t answer() {
        lockstep::Bytes bytes(8);
        if (!receive(bytes)) return 0;
        std::uint64_t number = 0;
        for (const std::uint8_t byte : bytes) number = number << 8 | byte;
        return number;
    }
    /// Whether the last answer was the end of the connection.
    bool closed() const { return ended_; }

private:
    bool ended_ = false;
};

} // namespace server::testing
