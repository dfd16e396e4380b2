#pragma once

#include <variant>

#include "core/data/duration.h"
#include "toolkit/async/time_context.h"
#include "toolkit/web/downloads.h"

namespace vrk {

namespace ConfigFetcher {

/// An address, with the tags and extras that error reports about it carry.
struct UrlWithContext {
    Uri url;
    LogFields tags, extras;

    static const ISerializedRW<UrlWithContext>& serializedRW();

    bool operator==(const UrlWithContext&) const = default;
    std::int32_t GetHashCode() const { return url.GetHashCode(); }
    std::string ToString() const;
};

} // namespace ConfigFetcher

struct ConfigTimeoutError {
    Duration timeout;
};

struct ConfigWebFetchError {
    WebFetchWithHeaders webFetchWithHeaders;
};

struct ConfigHeaderCheckFailed {};
struct ConfigWrongContentType {};

struct ConfigFetchError {
    ConfigFetcher::UrlWithContext url;
    std::string message;
    std::variant<ConfigTimeoutError, ConfigWebFetchError, ConfigHeaderCheckFailed, ConfigWrongContentType> cause;

    std::string ToString() const { return format("{0}[{1}, {2}]", "ConfigFetchError", url, message); }
};

/// Steps that are chained from `fetch` to `content`. Errors are results; nothing is logged.
namespace ConfigFetcher {

using Fetched = Either<ConfigFetchError, WebFetchWithHeaders>;
using Pipeline = Tpl<UrlWithContext, Future<Fetched>>;

Pipeline fetch(const UrlWithContext& urls);
/// The download itself is not stopped.
Pipeline withTimeout(const Pipeline& tpl, Duration timeout, const TimeContextPtr& timeContext = nullptr);
/// Also checks a failed download, whose error it then replaces.
Pipeline checkingServerHeader(const Pipeline& tpl, std::string headerName, std::string expectedValue);
/// The whole text is compared, so a charset parameter fails.
Pipeline checkingContentType(const Pipeline& tpl, std::string expectedContentType = "application/json");
Future<Either<ConfigFetchError, std::string>> content(const Future<Fetched>& future);

} // namespace ConfigFetcher
} // namespace vrk
