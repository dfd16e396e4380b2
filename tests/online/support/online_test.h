#pragma once

#include <mutex>
#include <thread>

#include "online/base.h"
#include "platform/net/net_tcp_client.h"
#include "reactive/futures/future.h"
#include "reactive/log/loggers.h"
#include "toolkit/support/toolkit_test.h"

namespace online {

/// Keeps every line that the default logger is given while it lives, DEBUG included.
class LinesLog final : public LogBase {
public:
    LinesLog() : previous_(Log::setDefault(*this)) { setLevel(LogLevel::DEBUG); }
    ~LinesLog() override {
        // A connection's thread outlives its owner and logs until it ends, so it ends before these lines go.
        net::NetTcpClient::joinAll();
        Log::setDefault(previous_);
    }

    std::vector<std::string> lines() const {
        const std::scoped_lock hold(lock_);
        return lines_;
    }
    std::string all() const {
        std::string text;
        for (const auto& line : lines()) text += line + '\n';
        return text;
    }

private:
    void logInner(LogLevel, const LogEntry& entry) override {
        const std::scoped_lock hold(lock_);
        lines_.push_back(entry.message);
    }

    ILog& previous_;
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

/// A fresh engine, stepped until a future completes.
class OnlineTest : public ToolkitTest {
protected:
    /// Connections log to the test's logger until their threads end.
    ~OnlineTest() override { net::NetTcpClient::joinAll(); }

    template <class A>
    A await(const Future<A>& future) {
        for (int waited = 0; !future.isCompleted(); ++waited) {
            if (waited == 60'000) throw std::runtime_error("The future was not completed within a minute.");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
        return future.value().get();
    }
};

} // namespace online
