#pragma once

#include <string>
#include <utility>
#include <vector>

#include "reactive/log/loggers.h"

namespace menus::testing {

/// Keeps every line at or above its level, with the level.
class RecordingLog final : public vrk::LogBase {
public:
    explicit RecordingLog(vrk::LogLevel level = vrk::LogLevel::DEBUG) { setLevel(level); }

    std::vector<std::string> at(vrk::LogLevel level) const {
        std::vector<std::string> result;
        for (const auto& [lineLevel, message] : lines)
            if (lineLevel == level) result.push_back(message);
        return result;
    }

    std::vector<std::pair<vrk::LogLevel, std::string>> lines;

private:
    // The message arrives as the finished line: "[seconds|thread|level]> message".
    void logInner(vrk::LogLevel level, const vrk::LogEntry& entry) override {
        const auto start = entry.message.find("]> ");
        lines.emplace_back(level, start == std::string::npos ? entry.message : entry.message.substr(start + 3));
    }
};

} // namespace menus::testing
