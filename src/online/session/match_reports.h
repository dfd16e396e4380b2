#pragma once

#include <map>

#include "online/api/connected_server_api.h"
#include "online/records/match/match_finished.h"
#include "reactive/log/loggers.h"
#include "reactive/streams/storing_subjects.h"
#include "toolkit/prefs/pref_backend.h"

namespace online {

/// A finished match's report as the device keeps it until the game server has acknowledged it: the match-finished
/// body without the session fields, and what the reward screens need besides the reply.
struct KeptMatchReport {
    Guid id;
    /// The player who played it; only their sessions send it.
    std::string userId;
    /// `MatchFinished::Request::toJsonObj` with the report's id under "reportId".
    JsonObject body;
    MapGuid map;
    GameMode gameMode{};
    bool online = false;
    Option<CampaignStage> campaignStage;

    static KeptMatchReport of(const UserId& player, const MatchFinished::Request& request, GameMode gameMode,
                              bool online, Option<CampaignStage> campaignStage);
    /// The match results of the body, read back. Throws for a body that holds none.
    MatchResults results() const;

    JsonObject toJson() const;
    /// Throws for a stored form that is not one.
    static KeptMatchReport fromJson(const JsonNode& json);
};

/// What one attempt to report a match came to.
struct MatchReportOutcome {
    enum class Kind : std::uint8_t {
        /// The server credited it and replied.
        Acknowledged,
        /// The server could not be reached, or did not answer in time: the report is kept and sent again.
        Waiting,
        /// The server answered with a refusal or a reply that does not read: it is not sent again.
        Refused,
    };
    Kind kind = Kind::Waiting;
    KeptMatchReport report;
    Option<MatchFinished::Response> reply;
    Option<ServerAPI::RequestError> error;
    /// Acknowledged, and credited before this session's login: the state it logged in with holds it already (a try
    /// that reached the server after the game had quit), so its rewards are shown and not added again.
    bool inLoginState = false;
};

/// The player's finished matches on their way to the game server. Each is kept in the device's store from before its
/// first attempt until the server acknowledges or refuses it, so that neither a hung server nor a restart of the game
/// loses it; a kept one is sent again, one at a time, with a growing pause between attempts. Main thread only.
class MatchReports {
public:
    using Post = std::function<ConnectedServerAPI::Result<MatchFinished::Response>(const JsonObject& body)>;
    /// Seconds of a clock that never goes back.
    using Clock = std::function<double()>;

    /// In seconds.
    struct Timing {
        /// How long the first attempt holds the end of a match before the report waits in the background.
        double patience = 5;
        /// The pause after the first failed attempt; it doubles after each further one, up to the longest.
        double firstRetry = 5, longestRetry = 60;
    };
    /// The process's timing, read when a report is made and after each attempt; tests shorten it.
    static Timing& timing();

    /// Over the device's store `prefs`, under `prefKey`, for `userId`'s reports; `creditedAtLogin` are the reports
    /// whose credit the session's state held when it logged in.
    MatchReports(PrefBackendPtr prefs, std::string prefKey, std::string userId, Post post, ILog& log,
                 Clock now = nullptr, std::vector<Guid> creditedAtLogin = {});
    MatchReports(const MatchReports&) = delete;
    MatchReports& operator=(const MatchReports&) = delete;

    /// "unsent-match-results-{0}" with the server's slot in the login-token store.
    static std::string prefKey(std::string_view serverKey);

    /// Keeps `report` and sends it at once. The future completes with the attempt's outcome, or with `Waiting` once
    /// the patience has passed without one; an outcome that comes later is published instead.
    Future<MatchReportOutcome> keepAndSend(KeptMatchReport report);
    /// One step a frame: the patience of a first attempt, and the next attempt when one is due.
    void update();

    /// This player's reports that wait for the server, oldest first.
    std::vector<KeptMatchReport> waiting() const;
    bool anyWaiting() const { return !waiting().empty(); }
    /// Later attempts that the server acknowledged or refused; one that nobody hears is kept for the next subscriber.
    Observable<MatchReportOutcome> settled() const { return settled_; }

private:
    std::vector<KeptMatchReport> readAll() const;
    void writeAll(const std::vector<KeptMatchReport>& reports);
    void forget(const Guid& id);
    /// Posts the report; `first` is the promise of a first attempt, if any.
    void attempt(const KeptMatchReport& report, std::shared_ptr<Promise<MatchReportOutcome>> first);
    void settle(MatchReportOutcome outcome, const std::shared_ptr<Promise<MatchReportOutcome>>& first);

    PrefBackendPtr prefs_;
    std::string prefKey_, userId_;
    Post post_;
    ILog& log_;
    Clock now_;
    std::vector<Guid> creditedAtLogin_;
    /// No attempt starts before this.
    double nextAttemptAt_ = 0, retryDelay_ = timing().firstRetry;
    /// The first attempt that still holds the end of a match, and when it stops holding it.
    std::shared_ptr<Promise<MatchReportOutcome>> holding_;
    KeptMatchReport holdingReport_;
    double holdingUntil_ = 0;
    CacheSubject<MatchReportOutcome> settled_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

namespace MatchReportsInFlight {
/// The reports of this process that are being posted, each by the liveness of the `MatchReports` that posts it: a
/// report is never posted twice at once, and one whose poster went away with its exchange may be posted again.
std::map<Guid, std::weak_ptr<bool>>& posters();
bool contains(const Guid& id);
} // namespace MatchReportsInFlight

} // namespace online
