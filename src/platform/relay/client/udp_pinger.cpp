#include "platform/relay/client/udp_pinger.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace corvex {
namespace {

/// Datagrams that a ping's start reads and drops: far more than a relay's answers to earlier pings.
constexpr int drainedAtMost = 256;

wire::PingDatagram datagramOf(const wire::PingTag& tag, std::uint32_t serial) {
    wire::PingDatagram datagram;
    std::ranges::copy(tag, datagram.begin());
    std::memcpy(datagram.data() + tag.size(), &serial, sizeof serial);
    return datagram;
}

} // namespace

UdpPinger::UdpPinger() : serial_(std::random_device{}()) {
    socket_.keepRefusals();
    socket_.stampArrivals();
}

void UdpPinger::startPing(const Endpoint& relay) {
    waiting_ = successful_ = refused_ = false;
    target_ = UdpSocket::Address::of(relay);
    // What was kept of an earlier ping is not this one's.
    (void)socket_.refused(target_);
    // Nor is what waits already: it came before this ping left, whatever its stamp says, as the system stamps at
    // the read a datagram that arrived before its stamps were switched on. A bounded number, so that a flood cannot
    // hold the caller; what is left still meets the stamp's check.
    UdpSocket::Address from;
    Bytes waiting;
    for (int left = drainedAtMost; left > 0 && socket_.receive(from, waiting); --left) continue;
    roundTrip_ = {};
    const auto datagram = datagramOf(wire::pingTag, ++serial_);
    sentAt_ = std::chrono::system_clock::now();
    sentSteadily_ = std::chrono::steady_clock::now();
    waiting_ = socket_.send(target_, datagram);
}

bool UdpPinger::done() {
    UdpSocket::Address from;
    std::chrono::system_clock::time_point arrived;
    for (Bytes datagram; waiting_ && socket_.receive(from, datagram, arrived);) {
        // One that arrived before the ping left is no answer to it: sent ahead by someone who guessed the serial, or
        // seen across a step back of the system's clock.
        successful_ =
            from == target_ && arrived >= sentAt_ && std::ranges::equal(datagram, datagramOf(wire::pongTag, serial_));
        waiting_ = !successful_;
        // Never longer than the steady clock has run since the send, should the system's clock have stepped on.
        if (successful_)
            roundTrip_ = std::min(std::chrono::duration_cast<std::chrono::microseconds>(arrived - sentAt_),
                                  std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::steady_clock::now() - sentSteadily_));
    }
    // A refusing host quotes the whole of a datagram this short, and one that adds extensions to its report pads the
    // quote after it.
    const auto isThisPing = [this](ByteView quoted) {
        const auto ping = datagramOf(wire::pingTag, serial_);
        return quoted.size() >= ping.size() && std::ranges::equal(quoted.first(ping.size()), ping);
    };
    if (waiting_ && socket_.refused(target_, isThisPing)) {
        refused_ = true;
        waiting_ = false;
    }
    return !waiting_;
}

} // namespace corvex
