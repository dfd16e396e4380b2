#pragma once

#include <chrono>
#include <exception>
#include <memory>

#include "core/data/url.h"
#include "core/json/config.h"
#include "core/values/one_of.h"
#include "online/base.h"
#include "platform/net/http_client.h"
#include "progression/data/server_address.h"
#include "reactive/futures/future.h"
#include "reactive/log/log_entry.h"
#include "reactive/threads/task_future.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/web/web_request.h"

namespace online {

/// The game server's HTTPS JSON interface: one POST of a JSON text to a route under the server's base URL, whose
/// reply is the JSON string "OK" or a JSON object. Main thread only; every future completes on the main thread.
class ServerAPI {
public:
    /// A request whose reply is only an acknowledgement.
    struct Success {
        bool operator==(const Success&) const = default;
        std::int32_t GetHashCode() const { return 0; }
        std::string ToString() const { return "Success()"; }
    };

    /// The errors that the server reports by name under "error".
    enum class ExpectedErrorType : std::uint8_t {
        ClientVersionMismatch = 0,
        BadSessionToken = 1,
        ServerShuttingDown = 2
    };

    struct ExpectedError {
        ExpectedErrorType value = ExpectedErrorType::ClientVersionMismatch;

        bool operator==(const ExpectedError&) const = default;
        std::int32_t GetHashCode() const { return static_cast<std::int32_t>(value); }
        std::string ToString() const;
    };

    /// What every game-server request reports when it fails.
    struct RequestError {
        /// A: below the game's protocol (transport, status, reply form); B: the route's reader rejected the reply;
        /// C: a text; D: an exception; E: a named server error.
        OneOf<WebRequestError, ConfigLookupError, std::string, std::exception_ptr, ExpectedError> value;

        bool operator==(const RequestError&) const = default;
        std::int32_t GetHashCode() const;
        std::string ToString() const;
        /// The server was not reached, did not answer in time, or said that it is away for now (a gateway's 502 to
        /// 504, a named error): what was sent may be sent again. Any other failure is an answer that refused it.
        bool mayBeSentAgain() const;
        /// The server was not reached, did not answer in time, or a gateway said that it is away (502 to 504): the
        /// server is out of reach for now, whatever the request. Not a named error, which the server answered.
        bool isOutage() const;
        /// The server answered, but its certificate was refused: not trusted, or not for the address asked.
        net::CertificateRefusal certificateRefusal() const;
        /// The server's refusal by its rules (409), with the code it gave ("not-due"); none for any other failure.
        Option<std::string> refusal() const;
    };

    struct Options {
        /// A server that never answers must not hold the caller for ever: the exchange then ends "TaskCancelled".
        std::chrono::milliseconds timeout = std::chrono::seconds(100);
        /// The certificates to trust, as a PEM file; empty for those of the system. Peer and host name are always
        /// verified.
        std::string caFile = {};
        /// A longer reply is a transport failure rather than an allocation of whatever the server sends.
        std::size_t maxReplyBytes = 64 << 20;
        /// How long a request to a route waits in all while the server answers that it is busy and names when to ask
        /// again (503 with a Retry-After in whole seconds): it is sent again at each time named, but no sooner than
        /// `leastBusyWait`, and past this its last answer is its failure. A busy answer without a readable time is the
        /// failure at once.
        std::chrono::seconds busyPatience = std::chrono::minutes(5);
    };

    /// The shortest wait before a busy server is asked again, whatever shorter time it names.
    static constexpr std::chrono::seconds leastBusyWait{1};

    /// What the game tells the player while a request waits for a busy server.
    static constexpr std::string_view busyMessage = "Server is busy!";
    static constexpr std::string_view busyInfo = "Your request is sent again in a moment.";

    /// The background exchange: a log entry for a status outside 200 to 299, or the reply text.
    using Exchange = Either<LogEntry, std::string>;

    explicit ServerAPI(ServerUrl serverUrl);
    ServerAPI(ServerUrl serverUrl, Options options);
    ServerAPI(const ServerAPI&) = delete;
    ServerAPI& operator=(const ServerAPI&) = delete;
    /// Exchanges still under way end without completing their futures.
    ~ServerAPI();

    const ServerUrl& serverUrl() const { return serverUrl_; }
    const Options& options() const { return options_; }
    /// The logger with the scope "[ServerAPI]".
    static ILog& log();

    /// The base URL, "/" and the route.
    Url routeUrl(std::string_view route) const;

    /// The raw exchange with a route of this server, sent again while the server answers that it is busy for a time
    /// it names (see `Options::busyPatience`).
    Future<Either<WebRequestError, std::string>> postSimple(std::string_view route, std::string json);
    /// Whether a request waits to be sent again because the server said that it is busy.
    RxVal<bool> serverBusy() const;
    /// The seconds after which a failure's server asked to be sent the request again: a 503 with a Retry-After in
    /// whole seconds; none for any other failure.
    static Option<std::int64_t> retryAfter(const LogEntry& failure);
    /// The raw exchange with a full URL, on `client`, which must be polled on the main thread.
    static Future<Either<WebRequestError, std::string>> postSimple(net::HttpClient& client, const Url& url,
                                                                   std::string json, const Options& options);
    static Future<Either<TaskFailed, Exchange>> postSimpleAsync(net::HttpClient& client, const Url& url,
                                                                std::string json, const Options& options);

    /// A route whose reply is a JSON object.
    Future<Either<WebRequestError, Config>> post(std::string_view route, std::string json);
    Either<WebRequestError, Config> parseResponseAsJson(std::string_view route, std::string_view text) const;

    /// The named error of a reply under a status from 200 to 299; none for any other "error" or none at all.
    static Option<ExpectedError> parseExpectedErrors(const Config& config);

private:
    struct Client;

    ServerUrl serverUrl_;
    Options options_;
    std::shared_ptr<Client> client_;
};

} // namespace online
