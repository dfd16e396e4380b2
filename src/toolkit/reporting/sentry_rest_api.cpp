/*
 * Turns log events into JSON reports and posts them to Sentry. The handler from
 * `createSendOnError` calls `message` for each event, which gathers tags, extras, stack frames and
 * user data into one JSON object. `Message::send` then adds the event id and time to a copy of it
 * and puts the keys in a header. Because id and time stay out of the stored object, the handler
 * can compare reports by its text to drop repeats.
 */
#include "toolkit/reporting/sentry_rest_api.h"

#include <ranges>

#include "core/time/unix_time.h"
#include "platform/engine/system/application.h"
#include "toolkit/web/downloads.h"

namespace vrk::SentryRESTAPI {

using namespace SentryAPI;

namespace {

constexpr const char* client = "raven-kestrum-vrklib/HEAD";

std::string orDash(const std::string& value) { return value.empty() ? "-" : value; }

// The application's tags come last, so its callback adds to a dictionary that already holds the
// dynamic, static and entry tags.
JsonObject tagsJson(const SendOnErrorData& data, const LogEntry& entry) {
    Tags tags = dynamicTags();
    for (const auto& [key, tag] : data.staticTags) tags.add(key, tag);
    for (const auto& [key, value] : entry.tags) tags.add(key, Tag(orDash(value)));
    data.addExtraData.addTagsToDictionary(tags);

    JsonObject json;
    for (const auto& [key, tag] : tags) json.set(key, tag.s);
    return json;
}

JsonObject extrasJson(const SendOnErrorData& data, const LogEntry& entry) {
    Extras extras;
    // A failed `tryAdd` keeps the first value, so the exception can show both: "a" given as 1 and
    // then as 2 reports current value=1, new value=2.
    for (const auto& [key, value] : entry.extras)
        if (!extras.tryAdd(key, orDash(value)))
            fail<ArgumentException>("Can't add duplicate key '{0}', current value={1}, new value={2}", key,
                                    extras.at(key), orDash(value));
    data.addExtraData.addExtrasToDictionary(extras);

    JsonObject json;
    for (const auto& [key, value] : extras) json.set(key, value);
    return json;
}

// Sentry replaces "{{ default }}" with its own grouping, so the message refines it: two events
// with the same stack but different messages form two groups.
JsonList toSentryFingerprint(const LogEntry& entry) { return {"{{ default }}", entry.message}; }

} // namespace

std::string Message::json() const {
    // Works on a copy, since `jsonWithoutTimestamps` relies on `jsonDict` never receiving the id
    // or the time.
    JsonObject whole = jsonDict;
    whole.set("event_id", format("{0:N}", eventId));
    whole.set("timestamp", format("{0:yyyy-MM-ddTHH:mm:ss}", timestamp));
    return Json::Serialize(whole);
}

WebFetchPtr Message::send(const Uri& reportingUrl) const {
    net::HttpRequest request = net::HttpRequest::post(reportingUrl.ToString(), json(), "application/json");
    request.headers.emplace_back("User-Agent", client);
    // The timestamp is the moment the report was built, the same as in the body, not the moment of
    // sending.
    request.headers.emplace_back(
        "X-Sentry-Auth",
        format("Sentry sentry_version=7, sentry_client={0}, sentry_timestamp={1}, sentry_key={2}, sentry_secret={3}",
               client, DateTimeExts::toUnixTimestamp(timestamp), keys.publicKey, keys.secretKey));
    const WebFetchPtr download = WebFetch::start(request);
    WebFetchExts::trackWebFetchSend(download, "Sentry API", request.headers);
    return download;
}

Message message(const ApiKeys& keys, const SendOnErrorData& data, const LogEvent& event) {
    const LogEntry& entry = event.entry;
    JsonObject json{{"message", entry.message},
                    {"level", std::string(str(asSentry(event.level)))},
                    {"logger", "vrklib-SentryRESTAPI"},
                    {"platform", toText(Application::platform())},
                    {"release", toText(data.appInfo.bundleVersion)},
                    {"tags", tagsJson(data, entry)},
                    {"extra", extrasJson(data, entry)},
                    {"fingerprint", toSentryFingerprint(entry)}};
    if (entry.backtrace) {
        JsonList frames;
        // Sentry expects the outermost call first and the innermost last, hence the reversal:
        // elements c, b, a become frames a, b, c.
        for (const BacktraceElem& element : std::views::reverse(entry.backtrace.get().elements))
            frames.push_back(backtraceElemToJson(element));
        json.set("stacktrace", JsonObject{{"frames", frames}});
    }
    if (data.userOpt) json.set("user", userInterfaceParametersJson(data.userOpt.get()));
    return {keys, Guid::NewGuid(), DateTime::utcNow(), json};
}

// Absent fields are left out rather than written as null.
JsonObject userInterfaceParametersJson(const UserInterface& user) {
    JsonObject json;
    if (user.id()) json.set("id", user.id().get().value);
    if (user.username) json.set("username", user.username.get());
    if (user.email) json.set("email", user.email.get());
    if (user.ipAddress()) json.set("ip_address", user.ipAddress().get().value);
    for (const auto& [key, value] : user.extras) json.set(key, value);
    return json;
}

JsonObject backtraceElemToJson(const BacktraceElem& element) {
    JsonObject json{{"function", element.method}, {"in_app", element.inApp()}};
    if (element.fileInfo) {
        json.set("lineno", element.fileInfo.get().lineNo);
        json.set("filename", element.fileInfo.get().file);
    }
    return json;
}

ErrorReporter::OnError createSendOnError(SendOnErrorData data, Uri reportingUrl, ApiKeys keys, bool onlySendUnique) {
    // Copies of the handler share one set through the pointer, so a report sent by one copy counts
    // as sent for all. The pointer also lets this const lambda insert into it.
    return [=, sent = std::make_shared<std::set<std::string>>()](const LogEvent& event) {
        const Message report = message(keys, data, event);
        // The set is touched only when `onlySendUnique` is on. The text is recorded before
        // sending, so a report whose sending fails is not tried again when the same event recurs.
        if (!onlySendUnique || sent->insert(report.jsonWithoutTimestamps()).second) {
            report.send(reportingUrl);
        } else if (Log::d().isDebug()) {
            Log::d().debug(format("Not sending duplicate Sentry msg: {0}", report));
        }
    };
}

} // namespace vrk::SentryRESTAPI
