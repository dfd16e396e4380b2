#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "core/text/format.h"
#include "platform/relay/support/lossy_proxy.h"

namespace corvex::test {

/// A line of its own to the relay for each of several clients, whose faults can change while it runs on its thread.
class FaultProxy {
public:
    FaultProxy(const Endpoint& relay, int clients, const lockstep::LinkConditions& conditions) {
        // Each from an address of its own, as players are.
        for (int client = 0; client < clients; ++client)
            lines_.emplace_back(relay, static_cast<std::uint32_t>(client * 7919 + 1), conditions,
                                UdpSocket::Address::of({format("127.0.1.{0}", client + 1), 0}));
        thread_ = std::jthread([this](const std::stop_token& stop) {
            for (auto last = std::chrono::steady_clock::now(); !stop.stop_requested();) {
                const auto now = std::chrono::steady_clock::now();
                if (now - last > stallAfter)
                    stalledMicros_ += std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
                last = now;
                {
                    const std::scoped_lock lock(mutex_);
                    for (auto& line : lines_) line.update();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }

    /// Where client `index` should connect.
    Endpoint endpoint(int index) const { return lines_.at(index).endpoint(); }

    /// See `LossyProxy::passRefusals`.
    void setPassRefusals(bool pass) {
        const std::scoped_lock lock(mutex_);
        for (auto& line : lines_) line.passRefusals = pass;
    }

    void setConditions(const lockstep::LinkConditions& up, const lockstep::LinkConditions& down) {
        const std::scoped_lock lock(mutex_);
        for (auto& line : lines_) line.setConditions(up, down);
    }

    /// Seconds in all that the proxy stood still, in pauses of its loop longer than `stallAfter`, as a busy machine or
    /// a stalled process makes them: each was an outage of every line that no test asked for.
    double stalledSeconds() const { return double(stalledMicros_.load()) / 1e6; }

    /// In both directions, over all clients.
    std::int64_t totalBytes() {
        const std::scoped_lock lock(mutex_);
        std::int64_t total = 0;
        for (const auto& line : lines_) total += line.upstreamBytes + line.downstreamBytes;
        return total;
    }

private:
    /// Far beyond a round of the loop, far below what a line's faults make of a datagram's way.
    static constexpr auto stallAfter = std::chrono::milliseconds(20);

    std::atomic<std::int64_t> stalledMicros_ = 0;
    std::mutex mutex_;
    std::deque<LossyProxy> lines_;
    std::jthread thread_;
};

} // namespace corvex::test
