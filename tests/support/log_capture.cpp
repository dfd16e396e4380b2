/*
 * Swaps the log's hook for one that files lines by severity in a map shared by the whole process,
 * and restores the former hook at the end.
 */
#include "support/log_capture.h"

#include <map>
#include <mutex>

namespace support {
namespace {

using qel::lib::LogSeverity;

std::mutex mutex;
std::map<LogSeverity, std::vector<std::string>> captured;

constexpr qel::lib::LogHook hook{
    .willLog = [](LogSeverity severity) { return severity >= LogSeverity::Info; },
    .log =
        [](LogSeverity severity, std::string_view text) {
            const std::scoped_lock lock(mutex);
            captured[severity].emplace_back(text);
        },
};

} // namespace

LogCapture::LogCapture() : previous_(qel::lib::setLogHook(hook)) {}

LogCapture::~LogCapture() {
    // The hook goes back first: a line logged after the clearing would otherwise stay for the next
    // capture.
    qel::lib::setLogHook(previous_);
    clear();
}

std::vector<std::string> LogCapture::lines(LogSeverity severity) const {
    const std::scoped_lock lock(mutex);
    return captured[severity];
}

void LogCapture::clear() {
    const std::scoped_lock lock(mutex);
    captured.clear();
}

} // namespace support
