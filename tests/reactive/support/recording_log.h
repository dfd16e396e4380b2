#pragma once

#include <mutex>

#include "reactive/log/loggers.h"
#include "reactive/threads/on_main_thread.h"

namespace support {

/// While it lives it is the default logger, keeps what is logged, and the thread that made it is the main one.
class RecordingLog final : public vrk::LogBase {
public:
    RecordingLog() : previous_(vrk::Log::setDefault(*this)) { vrk::OnMainThread::init(); }
    ~RecordingLog() override { vrk::Log::setDefault(previous_); }

    /// As written, with their prefix.
    std::vector<std::string> lines() const {
        const std::scoped_lock lock(mutex_);
        return lines_;
    }

    /// The messages of the errors since the last call.
    std::vector<std::string> takeErrors() {
        const std::scoped_lock lock(mutex_);
        return std::exchange(errors_, {});
    }

private:
    void logInner(vrk::LogLevel level, const vrk::LogEntry& entry) override {
        const std::scoped_lock lock(mutex_);
        lines_.push_back(entry.message);
        if (level == vrk::LogLevel::ERROR) errors_.push_back(entry.message.substr(entry.message.find("]> ") + 3));
    }

    vrk::ILog& previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> errors_;
};

} // namespace support
