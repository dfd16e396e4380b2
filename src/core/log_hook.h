#pragma once

#include <string_view>

// Logging for the layers below the logger. Callable on any thread.
namespace qel::lib {

enum class LogSeverity { Verbose = 10, Debug = 20, Info = 30, Warn = 40, Error = 50 };

struct LogHook {
    bool (*willLog)(LogSeverity severity);
    void (*log)(LogSeverity severity, std::string_view text);
};

/// Routes later lines to `hook`, which must outlive its use, and returns the one before. At first lines from
/// `Info` up go to standard error.
const LogHook& setLogHook(const LogHook& hook);

/// Whether a line of that severity would be kept; ask before building an expensive one.
bool willLog(LogSeverity severity);
void logLine(LogSeverity severity, std::string_view text);

} // namespace qel::lib
