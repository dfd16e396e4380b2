/*
 * Joins the engine's log lines with the default logger's, filters them for a reporting handler,
 * and separately collects a limited number of distinct events as text.
 */
#include "toolkit/reporting/error_reporter.h"

#include "core/time/date_time.h"
#include "reactive/streams/observable_ops.h"
#include "toolkit/log/kestrum_log.h"
#include "toolkit/runtime.h"
#include "toolkit/storage/crypto_hash.h"

namespace vrk {

Observable<LogEvent> ErrorReporter::defaultStream() {
    struct Joined {
        Observable<LogEvent> stream =
            ObservableOps::join(KestrumLog::fromKestrumLogMessages(), Log::d().messageLogged());
    };
    // The joined stream is kept until a reset, so callers share one join.
    return untilReset<Joined>().stream;
}

SubscriptionPtr ErrorReporter::registerDefault(OnError handler, IDisposableTracker& tracker, LogLevel minimumLevel) {
    const auto isReported = [minimumLevel](const LogEvent& event) {
        return event.entry.reportToErrorTracking && event.level >= minimumLevel;
    };
    return defaultStream().filter(isReported).subscribe(tracker, std::move(handler));
}

void LogEventCollector::onEvent(const LogEvent& event) {
    using Cryptography::CryptoHash;
    // Tested before hashing, so a full collector does little work; a limit of 0 keeps nothing.
    if (events_.size() >= limit_) return;
    const std::string text = event.ToString();
    // The time is added after hashing, so a later event with the same text is still dropped.
    if (hashes_.insert(CryptoHash::calculate(text, CryptoHash::Kind::MD5).asString()).second)
        events_.push_back(format("{0} {1}", DateTime::now(), text));
}

} // namespace vrk
