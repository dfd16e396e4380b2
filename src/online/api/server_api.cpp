/*
 * Posts JSON to the game server and hands back the reply text, a parsed Config or a failure
 * described as a log entry. A post goes through Client::send, which passes it to the HTTP client
 * and, while the server answers 503 with a wait, parks it in the client's list of retries. A hook
 * in the frame loop collects answers and sends the retries that are due, so the loop has to run
 * for requests to progress. Failures are later told apart by the text that badStatus and
 * TaskFailed write, so that wording binds the functions here together.
 */
#include "online/api/server_api.h"

#include <charconv>

#include "core/exts/string_exts.h"
#include "online/wire/credentials.h"
#include "platform/engine/loop/frame_loop.h"
#include "reactive/log/default_scoped_log.h"
#include "reactive/log/loggers.h"
#include "toolkit/diagnostics/test_channel.h"

namespace online {
namespace {

QEL_EXCEPTION(HttpRequestException);

/// A transport failure whose server answered and was refused by the check of its certificate.
class CertificateRefusedException final : public HttpRequestException {
public:
    CertificateRefusedException(std::string message, net::CertificateRefusal refusal)
        : HttpRequestException(std::move(message)), refusal(refusal) {}
    net::CertificateRefusal refusal;
};

// Gets the refusal back out of the stored exception by rethrowing it and catching by type. A
// timeout holds no exception, and rethrowing a null pointer is undefined, so that case returns
// first.
net::CertificateRefusal refusalOf(const TaskFailed& failed) {
    if (!failed.exception) return net::CertificateRefusal::None;
    try {
        std::rethrow_exception(failed.exception);
    } catch (const CertificateRefusedException& refused) {
        return refused.refusal;
    } catch (...) {
        return net::CertificateRefusal::None;
    }
}

// Both tables and ExpectedErrorType share one order: parseExpectedErrors casts the index of a text
// to the enum, and ToString indexes the names with it. "bad-session-token" has index 1 and prints
// as BadSessionToken, so a new error takes the same place in all three.
constexpr std::string_view expectedErrorTexts[] = {"client-version-mismatch", "bad-session-token",
                                                   "server-shutting-down"};
constexpr std::string_view expectedErrorNames[] = {"ClientVersionMismatch", "BadSessionToken", "ServerShuttingDown"};

bool isSuccessStatus(std::int64_t code) { return code >= 200 && code <= 299; }

/// Of a failure that `badStatus` logged: its status and the colon after it ("409:"), which follow the quoted address;
/// empty for any other text.
std::string_view statusIn(std::string_view text) {
    const auto quoted = text.find("' (");
    if (!text.starts_with("Error retrieving url: '") || quoted == std::string_view::npos) return {};
    // Skips the quote, the space and the bracket, then takes three digits and the colon: from "'
    // (409: Conflict)" it returns "409:".
    return text.substr(quoted + 3, 4);
}

/// Step 6 of the exchange: the failure as a log entry, with every header value as an extra.
LogEntry badStatus(const Url& url, const net::HttpResponse& response) {
    // retryAfter looks for its header among these extras, so leaving them out would end the
    // resending to a busy server.
    LogFields headers;
    for (const auto& [name, value] : response.headers) headers.push_back({name, value});
    // statusIn and refusal take this text apart again: the opening words, the quote and bracket
    // before the status and the "Response:" line can only change together with them. The body is
    // masked here, so refusal reads the masked form.
    return LogEntry::extras_(
        format("Error retrieving url: '{0}' ({1}: {2})\n\nResponse:\n{3}", url.url(), response.responseCode,
               net::statusName(response.responseCode), wire::maskCredentials(response.body)),
        std::move(headers), true);
}

// A timeout comes first and is told by a null exception; isOutage compares against the text of
// such an empty TaskFailed. A certificate refusal keeps its reason in the exception's type, for
// refusalOf; any other failure carries just its text.
TaskFailed transportFailure(const net::HttpResponse& response) {
    if (response.timedOut) return TaskFailed{nullptr};
    if (response.certificateRefusal != net::CertificateRefusal::None)
        return TaskFailed{
            std::make_exception_ptr(CertificateRefusedException(response.error, response.certificateRefusal))};
    return TaskFailed{std::make_exception_ptr(HttpRequestException(response.error))};
}

} // namespace

/// The HTTP client of one `ServerAPI`, polled at the start of every frame.
struct ServerAPI::Client {
    using Clock = std::chrono::steady_clock;
    using Result = Either<WebRequestError, std::string>;

    /// A request that a busy server asked to be sent again.
    struct Retry {
        Clock::time_point due;
        // Set when the request is first posted; a resend does not extend it.
        Clock::time_point deadline;
        Url url;
        std::string json;
        // The caller's promise, handed on from attempt to attempt and completed by the answer that
        // is not followed by another.
        Promise<Result> promise;
        /// The server has answered it busy: counted in `busyRequests` until it is answered otherwise.
        bool toldBusy = false;
    };

    net::HttpClient http;
    // Kept so that the destructor can take the hook off the frame loop.
    kestrum::ListenerId polling = 0;
    // In no particular order; sendDue picks the due ones by their time.
    std::vector<Retry> retries;
    /// Requests that the server answered busy and that wait for another answer, sent again or not yet.
    int busyRequests = 0;
    // True while busyRequests is above 0; send updates it at each answer.
    RxRef<bool> busy{false};

    explicit Client(const std::string& caFile) { http.setCaFile(caFile); }

    /// Sends the request, and again while the server is busy, until `deadline`; completes `promise` with the answer.
    static void send(const std::shared_ptr<Client>& self, const Options& options, Retry retry);
    /// Sends the retries that are due.
    static void sendDue(const std::shared_ptr<Client>& self, const Options& options);
};

// Makes one attempt. A 503 with a usable wait is parked for sendDue if it falls due within the
// deadline; any other answer goes to the caller. With 30 s of patience and waits of 20 s, a 503 at
// 1 s is sent again at 21 s, and a second one at 22 s is delivered as the failure, since 42 is
// past 30.
void ServerAPI::Client::send(const std::shared_ptr<Client>& self, const Options& options, Retry retry) {
    const std::weak_ptr<Client> weak = self;
    const Url url = retry.url;
    // A copy, because the retry keeps its own body for another attempt and moves into the
    // continuation below.
    std::string json = retry.json;
    postSimple(self->http, url, std::move(json), options)
        .onComplete([weak, retry = std::move(retry)](const Result& reply) mutable {
            // Held weakly, so a pending answer does not keep the client alive; once the client is
            // gone, the answer is dropped.
            const auto alive = weak.lock();
            if (!alive) return;
            const auto seconds = reply.isLeft() && reply.unsafeGetLeft().message.isLeft()
                                     ? retryAfter(reply.unsafeGetLeft().message.unsafeGetLeft())
                                     : Option<std::int64_t>();
            // A day bounds the wait before it is added to the clock; any patience is shorter. A wait of 0 would
            // send it again at each answer, so the least wait holds.
            const auto wait = std::chrono::seconds(
                std::clamp<std::int64_t>(seconds.getOrElse(0), std::int64_t(leastBusyWait.count()), 24 * 60 * 60));
            const auto due = Clock::now() + wait;
            const bool again = seconds.isSome() && due <= retry.deadline;
            // Counts a request only when its state changes: answers of 503, 503 and 200 add 1, 0
            // and -1. Without toldBusy the second 503 would be counted again and busy would stay
            // true after the success.
            if (again != retry.toldBusy) alive->busyRequests += again ? 1 : -1;
            retry.toldBusy = again;
            // Set before the promise completes, so a continuation that reads serverBusy sees the
            // new state.
            alive->busy.setValue(alive->busyRequests > 0);
            if (!again) {
                retry.promise.complete(reply);
                return;
            }
            log().warn(format("{0} answered that the server is busy; sent again in {1} s", retry.url.url(),
                              std::int64_t(wait.count())));
            retry.due = due;
            alive->retries.push_back(std::move(retry));
        });
}

void ServerAPI::Client::sendDue(const std::shared_ptr<Client>& self, const Options& options) {
    if (self->retries.empty()) return;
    const auto now = Clock::now();
    // The partition moves the waiting retries to the front and returns the range of the due ones
    // behind them.
    const auto due = std::ranges::partition(self->retries, [now](const Retry& retry) { return retry.due > now; });
    // Moved out and erased before anything is sent, because the answer to a send appends to the
    // same list.
    std::vector<Retry> sent(std::make_move_iterator(due.begin()), std::make_move_iterator(due.end()));
    self->retries.erase(due.begin(), due.end());
    for (Retry& retry : sent) send(self, options, std::move(retry));
}

std::string ServerAPI::ExpectedError::ToString() const {
    return format("ExpectedError(value: {0})", expectedErrorNames[static_cast<int>(value)]);
}

// Lookup errors and exceptions are hashed by their text, so two exceptions with the same text hash
// alike.
std::int32_t ServerAPI::RequestError::GetHashCode() const {
    return value.fold([](const WebRequestError& error) { return error.GetHashCode(); },
                      [](const ConfigLookupError& error) { return hashOf(error.ToString()); },
                      [](const std::string& text) { return hashOf(text); },
                      [](const std::exception_ptr& exception) { return hashOf(exceptionText(exception)); },
                      [](const ExpectedError& error) { return error.GetHashCode(); });
}

std::string ServerAPI::RequestError::ToString() const {
    const std::string held = value.fold([](const WebRequestError& error) { return error.ToString(); },
                                        [](const ConfigLookupError& error) { return error.ToString(); },
                                        [](const std::string& text) { return text; },
                                        [](const std::exception_ptr& exception) { return exceptionText(exception); },
                                        [](const ExpectedError& error) { return error.ToString(); });
    return "RequestError(" + held + ")";
}

// E is the named server error, the fifth alternative in the folds above. A refusal such as 409 is
// neither that nor an outage, so sending it again is not suggested.
bool ServerAPI::RequestError::mayBeSentAgain() const { return value.isE() || isOutage(); }

// Takes as an outage a timeout or other transport failure, told by the TaskFailed text, a web
// error whose message is not a log entry, and the statuses 502, 503 and 504. A 503 still counts
// once the resending has given up; 500 and 409 do not.
bool ServerAPI::RequestError::isOutage() const {
    if (!value.isA()) return false;
    const WebRequestError web = value.aValue().get();
    if (web.message.isRight()) return true;
    const std::string& text = web.message.unsafeGetLeft().message;
    if (text == TaskFailed{}.ToString() || text.starts_with("TaskFailed(")) return true;
    const std::string_view status = statusIn(text);
    return status == "502:" || status == "503:" || status == "504:";
}

net::CertificateRefusal ServerAPI::RequestError::certificateRefusal() const {
    return value.isA() ? value.aValue().get().certificateRefusal : net::CertificateRefusal::None;
}

// The server's own reason for a 409, read from the body that badStatus quoted: {"error":
// "name-taken"} gives "name-taken". Another status, a body that is not JSON or a missing member
// gives none.
Option<std::string> ServerAPI::RequestError::refusal() const {
    if (!value.isA()) return None;
    const WebRequestError web = value.aValue().get();
    if (web.message.isRight()) return None;
    const std::string& text = web.message.unsafeGetLeft().message;
    constexpr std::string_view replyStart = "\n\nResponse:\n";
    const auto reply = text.find(replyStart);
    if (statusIn(text) != "409:" || reply == std::string::npos) return None;
    const auto parsed = Config::parseJson(text.substr(reply + replyStart.size()));
    if (parsed.isLeft()) return None;
    return parsed.unsafeGetRight().optGet("error", Config::stringParser());
}

ServerAPI::ServerAPI(ServerUrl serverUrl) : ServerAPI(std::move(serverUrl), Options()) {}

ServerAPI::ServerAPI(ServerUrl serverUrl, Options options)
    : serverUrl_(std::move(serverUrl)),
      options_(std::move(options)),
      client_(std::make_shared<Client>(options_.caFile)) {
    // The hook holds the client weakly and the options by copy, so it refers to nothing of this
    // object. The lock keeps the client alive for the whole step, even if a continuation run by
    // poll destroys the ServerAPI.
    client_->polling = kestrum::FrameLoop::hooks(kestrum::Phase::Input)
                           .add([client = std::weak_ptr<Client>(client_), options = options_] {
                               if (const auto alive = client.lock()) {
                                   const TestChannel::FramePoll polling(alive.get());
                                   alive->http.poll();
                                   Client::sendDue(alive, options);
                               }
                           });
}

ServerAPI::~ServerAPI() { kestrum::FrameLoop::hooks(kestrum::Phase::Input).remove(client_->polling); }

ILog& ServerAPI::log() {
    // Never destroyed, so it can still be used while other statics are torn down at exit.
    static DefaultScopedLog& scoped = *new DefaultScopedLog("[ServerAPI]");
    return scoped;
}

Url ServerAPI::routeUrl(std::string_view route) const { return serverUrl_.httpUrl() / route; }

namespace {

/// "/login" of "https://host:port/login": the route as the test channel names it.
std::string routeOf(const Url& url) {
    const std::string& text = url.url();
    const auto scheme = text.find("://");
    // Starts past the "://", whose own slashes would otherwise be taken for the path.
    const auto path = text.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return path == std::string::npos ? std::string("/") : text.substr(path);
}

} // namespace

// Makes one exchange, without resending. The outer Left means that no answer came, the inner Left
// an answer outside 200 to 299, and the inner Right holds the body.
Future<Either<TaskFailed, ServerAPI::Exchange>> ServerAPI::postSimpleAsync(net::HttpClient& client, const Url& url,
                                                                           std::string json, const Options& options) {
    using Outcome = Either<TaskFailed, Exchange>;
    // Bodies carry credentials, so the lines show them masked; what is sent stays as it is.
    std::string shownRequest = log().isDebug() ? wire::maskCredentials(json) : std::string();
    if (log().isDebug()) log().debug(format("URL: {0}\n\nRequest:\n{1}", url.url(), shownRequest));

    // This moves the body away, so the masked copy has to be made before it; the log line of the
    // answer shows that copy.
    auto request = net::HttpRequest::post(url.url(), std::move(json), "application/json");
    // A timeout of 0 or less becomes 1 ms, and the upper bound keeps the narrowing to int from
    // overflowing.
    request.timeoutMillis = static_cast<int>(
        std::clamp<std::chrono::milliseconds::rep>(options.timeout.count(), 1, std::numeric_limits<int>::max()));
    request.maxBodyBytes = some(options.maxReplyBytes);
    // A redirect would carry the tokens of the body on to another address.
    request.followRedirects = false;

    Promise<Outcome> promise;
    const auto future = Future<Outcome>::async(promise);
    std::uint64_t travel = 0;
    if (TestChannel::isOpen()) {
        TestChannel::event("request", JsonObject{{"route", JsonNode(routeOf(url))}});
        travel = TestChannel::travelStarted();
    }
    client.send(std::move(request),
                [promise, url, shownRequest = std::move(shownRequest), travel](net::HttpResponse response) {
                    // Status 0: no answer came.
                    if (TestChannel::isOpen()) {
                        JsonObject fields{{"route", JsonNode(routeOf(url))},
                                          {"status", JsonNode(response.isNetworkError ? 0 : response.responseCode)}};
                        for (const auto& [key, value] : TestChannel::travelEnded(travel)) fields.set(key, value);
                        TestChannel::event("answer", std::move(fields));
                    }
                    if (response.isNetworkError) {
                        promise.complete(Outcome::Left(transportFailure(response)));
                        return;
                    }
                    if (log().isDebug()) {
                        log().debug(format("URL: {0}\n\nResponse:\n{1}\n\nRequest:\n{2}", url.url(),
                                           wire::maskCredentials(response.body), shownRequest));
                    }
                    // With redirects off, a 3xx status arrives here too and counts as a failure
                    // like 4xx and 5xx.
                    if (isSuccessStatus(response.responseCode))
                        promise.complete(Outcome::Right(Exchange::Right(std::move(response.body))));
                    else
                        promise.complete(Outcome::Right(Exchange::Left(badStatus(url, response))));
                });
    return future;
}

// Folds both kinds of failure into one WebRequestError. Only a transport failure can bring a
// certificate refusal; a bad status leaves that field at its default.
Future<Either<WebRequestError, std::string>> ServerAPI::postSimple(net::HttpClient& client, const Url& url,
                                                                   std::string json, const Options& options) {
    using Result = Either<WebRequestError, std::string>;
    return postSimpleAsync(client, url, std::move(json), options).map([url](const Either<TaskFailed, Exchange>& done) {
        return done.fold(
            [&](const TaskFailed& failed) {
                return Result::Left({url, LogEntry::simple(failed.ToString(), true), refusalOf(failed)});
            },
            [&](const Exchange& exchange) {
                return exchange.fold(
                    [&](const LogEntry& entry) {
                        return Result::Left({url, entry});
                    },
                    [](const std::string& text) { return Result::Right(text); });
            });
    });
}

// The first attempt goes out at once, not at the next frame. The patience counts from this call
// and covers all waits and resends together.
Future<Either<WebRequestError, std::string>> ServerAPI::postSimple(std::string_view route, std::string json) {
    Promise<Client::Result> promise;
    const auto future = Future<Client::Result>::async(promise);
    const auto now = Client::Clock::now();
    Client::send(client_, options_, {now, now + options_.busyPatience, routeUrl(route), std::move(json), promise});
    return future;
}

RxVal<bool> ServerAPI::serverBusy() const { return client_->busy; }

// Gives a wait for a 503 only, and the whole header value must be a number: "120" gives 120 and
// "0" gives 0, which send raises to the least wait. "120s", "-5", a date or a number beyond 64
// bits gives none, and the 503 is then final.
Option<std::int64_t> ServerAPI::retryAfter(const LogEntry& failure) {
    if (statusIn(failure.message) != "503:") return None;
    for (const auto& [name, value] : failure.extras) {
        // Header names are case-insensitive in HTTP, so they are compared in lower case.
        if (Extensions::StringExts::toLowerAscii(name) != "retry-after") continue;
        // Whole seconds; the date form names no wait that this clock can tell.
        std::int64_t seconds = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (error != std::errc() || end != value.data() + value.size() || seconds < 0) return None;
        return some(seconds);
    }
    return None;
}

// A body that is not JSON becomes a WebRequestError too, so callers have one failure type for
// transport, status and parsing. A named server error in a successful reply is still inside the
// Config, for parseExpectedErrors to find.
Future<Either<WebRequestError, Config>> ServerAPI::post(std::string_view route, std::string json) {
    using Result = Either<WebRequestError, Config>;
    return postSimple(route, std::move(json))
        .map([this, route = std::string(route)](const Either<WebRequestError, std::string>& reply) {
            return reply.fold([](const WebRequestError& error) { return Result::Left(error); },
                              [&](const std::string& text) { return parseResponseAsJson(route, text); });
        });
}

Either<WebRequestError, Config> ServerAPI::parseResponseAsJson(std::string_view route, std::string_view text) const {
    using Result = Either<WebRequestError, Config>;
    // The parsing error's text form masks credentials itself.
    return Config::parseJson(text).fold(
        [&](const Config::ParsingError& error) {
            return Result::Left({routeUrl(route), LogEntry::simple(error.ToString(), true)});
        },
        [](const Config& config) { return Result::Right(config); });
}

// An error text that is not in the table gives none, and callers then go on to read the reply as
// their normal result.
Option<ServerAPI::ExpectedError> ServerAPI::parseExpectedErrors(const Config& config) {
    const Option<std::string> error = config.optGet("error", Config::stringParser());
    for (std::size_t index = 0; index < std::size(expectedErrorTexts); ++index) {
        if (error.isSome() && error.get() == expectedErrorTexts[index])
            return some(ExpectedError{static_cast<ExpectedErrorType>(index)});
    }
    return None;
}

} // namespace online
