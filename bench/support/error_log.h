#pragma once

#include <cstdio>
#include <string>

#include "reactive/log/loggers.h"

namespace bench {

/// The game's log lines on standard error, so that standard output holds the benchmark's report alone (valid JSON with
/// `--benchmark_format=json`).
class StandardErrorLog final : public vrk::LogBase {
public:
    static StandardErrorLog& instance() {
        static auto& log = *new StandardErrorLog;
        return log;
    }

private:
    void logInner(vrk::LogLevel, const vrk::LogEntry& entry) override {
        // One write, so that the lines of several threads do not mix.
        const std::string text = entry.ToString() + '\n';
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
};

} // namespace bench
