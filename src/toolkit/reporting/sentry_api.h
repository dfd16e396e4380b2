/*
 * Defines what a report to Sentry is made from: the address and keys to send with, and the data
 * that accompanies each logged event. `SendOnErrorData` is filled once and handed to an error
 * handler, which reads it again for each event. Tags known beforehand are stored in it, while
 * `dynamicTags` is called anew whenever a report is built.
 */
#pragma once

#include "core/collections/dictionary.h"
#include "core/data/url.h"
#include "core/values/these.h"
#include "toolkit/reporting/error_reporter.h"

namespace vrk::SentryAPI {

enum class LogLevel : std::uint8_t { FATAL, ERROR, WARNING, INFO, DEBUG };

// The text for the report's "level" field; a library level passes through `asSentry` first.
std::string_view str(LogLevel level);
LogLevel asSentry(vrk::LogLevel type);

/// A text cut to the 200 characters that the service takes.
struct Tag {
    std::string s;

    Tag() = default;
    Tag(std::string_view text);
    static Tag a(const auto& value) { return {toText(value)}; }

    bool operator==(const Tag&) const = default;
    std::int32_t GetHashCode() const { return hashOf(s); }
    std::string ToString() const { return format("{0}.{1}({2})", "SentryAPI", "Tag", s); }
};

using Tags = Dictionary<std::string, Tag>;
using Extras = Dictionary<std::string, std::string>;

struct ApiKeys {
    std::string publicKey, secretKey;

    // Masks the secret key, so the texts of `DSN` and of a message, which include this one, can be
    // logged without it.
    std::string ToString() const { return format("SentryAPI.ApiKeys[publicKey={0}, secretKey=#####]", publicKey); }
};

/// Where reports go.
struct DSN {
    Uri reportingUrl;
    std::string projectId;
    ApiKeys keys;

    static Either<std::string, DSN> fromDSN(const Option<std::string>& dsn);

    std::string ToString() const {
        return format("SentryAPI.DSN[reportingUrl: {0}, projectId: {1}, keys: {2}]", reportingUrl, projectId, keys);
    }
};

/// The application's own additions to each report.
struct ExtraData {
    using AddTag = std::function<void(const std::string& key, const Tag&)>;
    using AddExtra = std::function<void(const std::string& key, const std::string&)>;

    // The callback gets a function to call once for each pair it adds, not the dictionary itself.
    std::function<void(const AddTag&)> addTags;
    std::function<void(const AddExtra&)> addExtras;

    void addTagsToDictionary(Tags& tags) const;
    void addExtrasToDictionary(Extras& extras) const;
};

struct UserInterface {
    struct Id {
        std::string value;

        std::string ToString() const { return format("{0}({1})", "Id", value); }
    };

    struct IpAddress {
        std::string value;

        std::string ToString() const { return format("{0}({1})", "IpAddress", value); }
    };

    // Whichever part is absent comes back as an empty option from `id()` or `ipAddress()`.
    These<Id, IpAddress> uniqueIdentifier;
    Option<std::string> email, username;
    LogFields extras;

    Option<Id> id() const { return uniqueIdentifier.thisValue(); }
    Option<IpAddress> ipAddress() const { return uniqueIdentifier.thatValue(); }
};

struct SendOnErrorData {
    ErrorReporter::AppInfo appInfo;
    ExtraData addExtraData;
    Option<UserInterface> userOpt;
    // Share one dictionary with the dynamic tags and those of the log entry, so their keys must
    // differ.
    Tags staticTags;
    Extras staticExtras;
};

Tags dynamicTags();
Tags staticTags(const ErrorReporter::AppInfo& appInfo);
/// Logs what would be sent.
ErrorReporter::OnError createLogOnError(SendOnErrorData data, DSN dsn);

} // namespace vrk::SentryAPI
