#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/relay/region.h"
#include "support/child_process.h"

namespace corvex::test {

/// The relay program, beside this one, on the loopback interface; what it logs is kept. Killed when it goes.
class RelayProcess {
public:
    /// Port 0 takes a free one.
    explicit RelayProcess(std::uint16_t port = 0) { start(port); }
    RelayProcess(const RelayProcess&) = delete;
    RelayProcess& operator=(const RelayProcess&) = delete;
    ~RelayProcess() { kill(); }

    Endpoint endpoint() const { return {"127.0.0.1", port_}; }

    /// At once, as a crash would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        support::waitForProcess(pid_);
        pid_ = 0;
        reader_ = {};
    }

    /// Again, on the same port.
    void restart() {
        kill();
        start(port_);
    }

    std::string log() const {
        const std::scoped_lock lock(mutex_);
        return log_;
    }

    /// Waits up to `seconds` until the log holds `text` `count` times.
    bool waitForLines(std::string_view text, int count, double seconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (occurrences(text) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    /// Processor seconds that it has used, in user and system time.
    double cpuSeconds() const {
        std::istringstream stat(support::fileContents(format("/proc/{0}/stat", pid_)));
        std::string field;
        double ticks = 0;
        for (int index = 1; index <= 15 && stat >> field; ++index) {
            if (index >= 14) ticks += std::stod(field);
        }
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    /// Its largest resident memory so far, in kilobytes.
    long peakMemoryKb() const {
        const auto status = support::fileContents(format("/proc/{0}/status", pid_));
        const auto at = status.find("VmHWM:");
        return at == std::string::npos ? 0 : std::stol(status.substr(at + 6));
    }

    int occurrences(std::string_view text) const {
        const auto all = log();
        int found = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++found;
        return found;
    }

private:
    void start(std::uint16_t port) {
        // Another build of the relay may stand in, to compare their costs.
        const char* other = std::getenv("STRAVELLE_RELAY_PROGRAM");
        const auto program = other ? std::filesystem::path(other)
                                   : std::filesystem::path(support::thisProgram()).parent_path() / "stravelle-relay";
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw Exception("No pipe.");
        pid_ = support::startProcess({program, "--bind", "127.0.0.1", "--port", std::to_string(port)}, {}, fds[1]);
        close(fds[1]);
        {
            const std::scoped_lock lock(mutex_);
            log_.clear();
        }
        reader_ = std::jthread([this, fd = fds[0]] {
            char buffer[4096];
            for (ssize_t length; (length = read(fd, buffer, sizeof buffer)) > 0;) {
                const std::scoped_lock lock(mutex_);
                log_.append(buffer, static_cast<std::size_t>(length));
            }
            close(fd);
        });
        if (!waitForLines("Listening on", 1, 20)) throw Exception("The relay did not start.");
        const auto line = log();
        const auto colon = line.find(':', line.find("Listening on"));
        port_ = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
    }

    pid_t pid_ = 0;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::string log_;
    std::jthread reader_;
};

} // namespace corvex::test
