#pragma once

#include <set>

#include "core/data/version_number.h"
#include "reactive/log/log_entry.h"
#include "reactive/streams/observable.h"
#include "toolkit/base.h"

namespace vrk {

namespace ErrorReporter {

using OnError = std::function<void(const LogEvent&)>;

struct AppInfo {
    std::string bundleIdentifier, productName;
    VersionNumber bundleVersion;
};

/// The lines of the engine and of the logger that is the default at first use, on the main thread.
Observable<LogEvent> defaultStream();
/// Passes on the events of at least `minimumLevel` that are marked for error tracking.
SubscriptionPtr registerDefault(OnError handler, IDisposableTracker& tracker, LogLevel minimumLevel);

} // namespace ErrorReporter

/// Keeps the first so many different events as texts, each with the time when it came.
class LogEventCollector {
public:
    explicit LogEventCollector(std::uint32_t limit) : limit_(limit) {}

    void onEvent(const LogEvent& event);
    const std::vector<std::string>& events() const { return events_; }

private:
    std::uint32_t limit_;
    std::vector<std::string> events_;
    std::set<std::string> hashes_;
};

} // namespace vrk
