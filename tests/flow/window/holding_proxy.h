#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace flow::testing {

/// A TCP relay on the loopback in front of a server's port, as a line between the game and its server: it passes
/// bytes both ways as they come, and while held it passes nothing more that the game sends, so that a request under
/// way is answered only once the line is released, as over a slow line. Its threads end with it.
class HoldingProxy {
public:
    explicit HoldingProxy(int serverPort);
    ~HoldingProxy();
    HoldingProxy(const HoldingProxy&) = delete;
    HoldingProxy& operator=(const HoldingProxy&) = delete;

    /// The loopback port that the game connects to instead of the server's.
    int port() const { return port_; }
    /// From now on, what the game sends waits in the line; what the server sends still comes through.
    void hold();
    /// What waited goes on to the server, and all that follows.
    void release();

private:
    void accept();
    /// Copies from `from` to `to` until either closes; from the game when `up`, which waits while held.
    void pass(int from, int to, bool up);
    /// False once the proxy is going.
    bool waitWhileHeld();

    int serverPort_, listener_ = -1, port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    /// Both ends of every connection, closed as the proxy goes.
    std::vector<int> sockets_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

} // namespace flow::testing
