#pragma once

#include <string>
#include <vector>

#include "core/log_hook.h"

namespace support {

/// While it lives, keeps the lines from `Info` up that any thread gives to `logLine`. One at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines(qel::lib::LogSeverity severity) const;
    std::vector<std::string> errors() const { return lines(qel::lib::LogSeverity::Error); }
    std::vector<std::string> warnings() const { return lines(qel::lib::LogSeverity::Warn); }
    void clear();

private:
    const qel::lib::LogHook& previous_;
};

} // namespace support
