/*
 * Keeps one process-wide hook pointer that logging calls read and `setLogHook` swaps atomically,
 * starting with a hook that prints to standard error.
 */
#include "core/log_hook.h"

#include <atomic>
#include <cstdio>

namespace qel::lib {
namespace {

constexpr LogHook standardError{
    .willLog = [](LogSeverity severity) { return severity >= LogSeverity::Info; },
    .log =
        [](LogSeverity severity, std::string_view text) {
            const char* prefix = severity == LogSeverity::Error  ? "error: "
                                 : severity == LogSeverity::Warn ? "warning: "
                                                                 : "";
            // The text need not end in a zero byte, so its length is passed as the precision.
            std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
        },
};

constinit std::atomic<const LogHook*> current{&standardError};

} // namespace

const LogHook& setLogHook(const LogHook& hook) { return *current.exchange(&hook); }

bool willLog(LogSeverity severity) { return current.load()->willLog(severity); }

void logLine(LogSeverity severity, std::string_view text) {
    // One load serves both the test and the write, so a swap in between cannot pair one hook's
    // answer with another's output.
    const LogHook& hook = *current.load();
    if (hook.willLog(severity)) hook.log(severity, text);
}

} // namespace qel::lib
