#pragma once

#include "core/json/json.h"
#include "core/time/date_time.h"
#include "core/values/guid.h"
#include "toolkit/reporting/sentry_api.h"
#include "toolkit/web/web_fetch.h"

namespace vrk::SentryRESTAPI {

/// One report.
struct Message {
    SentryAPI::ApiKeys keys;
    Guid eventId;
    /// UTC.
    DateTime timestamp;
    /// Everything but the two fields above.
    JsonObject jsonDict;

    std::string json() const;
    /// Equal for equal events.
    std::string jsonWithoutTimestamps() const { return Json::Serialize(jsonDict); }
    /// A failure is only logged.
    WebFetchPtr send(const Uri& reportingUrl) const;

    std::string ToString() const {
        return format("SentryMessage[\n{0}\ntimestamp={1}\njson={2}\n]", keys, timestamp, json());
    }
};

/// Throws when two tags, or two extras, have one key.
Message message(const SentryAPI::ApiKeys& keys, const SentryAPI::SendOnErrorData& data, const LogEvent& event);
JsonObject userInterfaceParametersJson(const SentryAPI::UserInterface& user);
JsonObject backtraceElemToJson(const BacktraceElem& element);

ErrorReporter::OnError createSendOnError(SentryAPI::SendOnErrorData data, Uri reportingUrl, SentryAPI::ApiKeys keys,
                                         bool onlySendUnique);

} // namespace vrk::SentryRESTAPI
