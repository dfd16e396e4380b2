#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/relay/region.h"
#include "support/child_process.h"
#include "support/eventually.h"

namespace corvex::test {

/// The relay program, beside this one, on the loopback interface; what it logs is kept for a failure's message, and
/// what it counts is read from its status file. Killed when it goes.
class RelayProcess {
public:
    /// Port 0 takes a free one. `arguments` follow the test's own, and `environment` ("NAME=value") is added to
    /// this process's. The status file is `statusFile`, or by default one of its own.
    explicit RelayProcess(std::uint16_t port = 0, std::vector<std::string> arguments = {},
                          std::vector<std::string> environment = {}, std::string statusFile = {})
        : arguments_(std::move(arguments)),
          environment_(std::move(environment)),
          statusFile_(statusFile.empty() ? newStatusFile() : std::move(statusFile)) {
        start(port);
    }
    RelayProcess(const RelayProcess&) = delete;
    RelayProcess& operator=(const RelayProcess&) = delete;
    ~RelayProcess() {
        kill();
        std::filesystem::remove(statusFile_);
    }

    Endpoint endpoint() const { return {"127.0.0.1", port_}; }

    /// At once, as a crash would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        support::waitForProcess(pid_);
        pid_ = 0;
        readLog();
        reader_ = {};
    }

    /// As a supervisor stops it, by `signal`; its exit code, or -1 when the signal ended it. The limit only guards
    /// against a hang.
    int stop(int signal) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        readLog();
        const int code = support::waitForProcess(pid_, 60);
        pid_ = 0;
        reader_ = {};
        return code;
    }

    /// Again, on the same port.
    void restart() {
        kill();
        start(port_);
    }

    /// Leaves what it logs unread from now on, as a reader of its pipe that stalls, until `readLog`: the pipe fills.
    void holdLog() { logHeld_ = true; }
    void readLog() { logHeld_ = false; }

    std::string log() const {
        const std::scoped_lock lock(mutex_);
        return log_;
    }

    const std::string& statusFile() const { return statusFile_; }
    /// A path of its own for a status file.
    static std::string newStatusFile() {
        static std::atomic<int> made = 0;
        return std::filesystem::temp_directory_path() / format("relay-status-{0}-{1}", getpid(), ++made);
    }

    /// The relay's status as it last wrote it, by key; empty before it has.
    std::map<std::string, long> status() const {
        std::map<std::string, long> values;
        std::istringstream lines(std::filesystem::exists(statusFile_) ? support::fileContents(statusFile_) : "");
        for (std::string line; std::getline(lines, line);) {
            if (const auto equals = line.find('='); equals != std::string::npos)
                values[line.substr(0, equals)] = std::stol(line.substr(equals + 1));
        }
        return values;
    }
    /// One count of the status; -1 while there is none.
    long count(const std::string& key) const {
        const auto values = status();
        const auto found = values.find(key);
        return found == values.end() ? -1 : found->second;
    }
    /// Whether the count `key` reached `atLeast`; the limit only guards against a hang.
    bool waitForCount(const std::string& key, long atLeast) const {
        return support::eventually([&] { return count(key) >= atLeast; }, std::chrono::minutes(1),
                                   std::chrono::milliseconds(10));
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

private:
    void start(std::uint16_t port) {
        // Another build of the relay may stand in, to compare their costs.
        const char* other = std::getenv("STRAVELLE_RELAY_PROGRAM");
        const auto program = other ? std::filesystem::path(other)
                                   : std::filesystem::path(support::thisProgram()).parent_path() / "stravelle-relay";
        // The last relay's counts are not this one's.
        std::filesystem::remove(statusFile_);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw Exception("No pipe.");
        std::vector<std::string> arguments{program,         "--bind",   "127.0.0.1", "--port", std::to_string(port),
                                           "--status-file", statusFile_};
        arguments.insert(arguments.end(), arguments_.begin(), arguments_.end());
        pid_ = support::startProcess(arguments, environment_, fds[1]);
        close(fds[1]);
        {
            const std::scoped_lock lock(mutex_);
            log_.clear();
        }
        reader_ = std::jthread([this, fd = fds[0]] {
            char buffer[4096];
            for (ssize_t length; (length = read(fd, buffer, sizeof buffer)) > 0;) {
                while (logHeld_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                const std::scoped_lock lock(mutex_);
                log_.append(buffer, static_cast<std::size_t>(length));
            }
            close(fd);
        });
        if (!support::eventually([this] { return count("port") > 0; }, std::chrono::minutes(1),
                                 std::chrono::milliseconds(10)))
            throw Exception(format("The relay did not start:\n{0}", log()));
        port_ = static_cast<std::uint16_t>(count("port"));
    }

    const std::vector<std::string> arguments_, environment_;
    const std::string statusFile_;
    pid_t pid_ = 0;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::string log_;
    std::atomic<bool> logHeld_ = false;
    std::jthread reader_;
};

} // namespace corvex::test
