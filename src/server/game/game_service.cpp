#include "server/game/game_service.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <semaphore>
#include <thread>

#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "core/values/guid.h"
#include "platform/lockstep/session/session_config.h"
#include "server/content/json_body.h"
#include "server/game/match_check.h"
#include "server/game/matched.h"
#include "server/game/routes.h"
#include "sim/systems/detrix_game.h"
#include "sim/values/match_credit.h"
#include "sim/values/qguid.h"

namespace server {
namespace {

constexpr std::string_view loginRoute = "login";
constexpr std::string_view badSessionToken = R"({"error":"bad-session-token"})";
constexpr std::string_view versionMismatch = R"({"error":"client-version-mismatch"})";
/// How long a seat ticket holds beyond the longest match: the players' way to its room, and a player's way back after
/// a crash, in seconds.
constexpr std::int64_t seatTicketSlackSeconds = 10 * 60;

HttpReply errorReply(int status, std::string_view code) {
    return {status, Json::Serialize(JsonObject{{"error", code}})};
}

bool isUtf8(std::string_view text) {
    return EncodingExts::GetStringTry(Encoding::StrictUtf8,
                                      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})
        .isSuccess();
}

/// A login token or GUID text as the client writes it: lower-case 8-4-4-4-12.
bool isGuidText(std::string_view text) {
    detrix::QGuid parsed;
    return text.size() == 36 && detrix::QGuid::tryParseAllocating(text, parsed) && parsed.asString() == text;
}

JsonObject preferencesJson(const StoredPreferences& stored) {
    JsonObject strings, integers, floats;
    for (const auto& [name, value] : stored.strings) strings.set(name, value);
    for (const auto& [name, value] : stored.integers) integers.set(name, value);
    for (const auto& [name, value] : stored.floats) floats.set(name, value);
    return {{"s", std::move(strings)}, {"i", std::move(integers)}, {"f", std::move(floats)}};
}

const Route* findRoute(std::string_view name) {
    for (const auto routes : {sessionActionRoutes(), economyRoutes(), accountRoutes()}) {
        for (const Route& route : routes) {
            if (route.name == name) return &route;
        }
    }
    return nullptr;
}

/// Which team mode a replay's description names on its third line ("BR/foundry"), and the map.
std::pair<std::string, std::string> modeAndMapOf(std::string_view meta) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> modes = {{
        {"BR", "bombing-run"},
        {"CTF", "capture-the-flag"},
        {"PL", "payload"},
        {"HV", "harvest"},
        {"TDM", "team-deathmatch"},
        {"CQ", "conquest"},
    }};
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= meta.size();) {
        const std::size_t end = std::min(meta.find('\n', start), meta.size());
        lines.push_back(meta.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 3) return {};
    const std::string_view line = lines[2];
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos) return {};
    const auto mode =
        std::ranges::find(modes, line.substr(0, slash), &std::pair<std::string_view, std::string_view>::first);
    return {mode == modes.end() ? std::string() : std::string(mode->second), std::string(line.substr(slash + 1))};
}

/// Connections of the file's own for the routes that only read: in WAL mode they see the last commit without waiting
/// for the writer, nor holding up the requests that change the file.
constexpr std::size_t readerCount = 4;
/// The credited report ids that a login names, the latest: far more than a device keeps waiting through an outage,
/// in about 5 KB.
constexpr std::size_t creditedReportsListed = 128;
/// How long a match report waits for its turn to be played again before it is answered that the server is busy.
constexpr std::chrono::seconds matchCheckWait{5};
/// When a client may send again a change that the store could not take: soon, as the operator may make room any time.
constexpr std::uint32_t storeRetrySeconds = 5;

/// A read transaction, so that what a route reads is of one commit.
class Snapshot {
public:
    explicit Snapshot(Database& database) : database_(database) { database_.execute("BEGIN"); }
    ~Snapshot() {
        try {
            database_.execute("COMMIT");
        } catch (const DatabaseException&) {
            // Nothing was written.
        }
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    Database& database_;
};

} // namespace

struct GameService::State {
    Database& database;
    Accounts accounts;
    StartedMatches matches;
    Standings standings;
    WitnessRecords witnessRecords;
    BoardIndex boards;
    std::shared_ptr<const GameContent> content;
    GameServiceSettings settings;
    AccountLimit accountLimit{settings.newAccounts};
    Random random{std::random_device()()};
    std::atomic<std::int64_t> fixedNow = 0;

    struct Reader {
        explicit Reader(const std::filesystem::path& file)
            : database(file), accounts(database), matches(database), standings(database) {}
        Database database;
        Accounts accounts;
        StartedMatches matches;
        Standings standings;
        Random random{std::random_device()()};
    };
    std::mutex readersMutex;
    std::condition_variable readerFree;
    std::vector<std::unique_ptr<Reader>> readers;

    /// Runs `work` on a free reader, in a read transaction, waiting for one to be free.
    template <class Work>
    auto read(Work&& work) {
        std::unique_ptr<Reader> reader;
        {
            std::unique_lock lock(readersMutex);
            readerFree.wait(lock, [&] { return !readers.empty(); });
            reader = std::move(readers.back());
            readers.pop_back();
        }
        // Given back however `work` ends.
        const auto lease =
            std::unique_ptr<Reader, std::function<void(Reader*)>>(reader.release(), [this](Reader* done) {
                {
                    const std::lock_guard lock(readersMutex);
                    readers.emplace_back(done);
                }
                readerFree.notify_one();
            });
        const Snapshot snapshot(lease->database);
        return work(*lease);
    }

    State(Database& database, std::shared_ptr<const GameContent> content, GameServiceSettings settings)
        : database(database),
          accounts(database),
          matches(database),
          standings(database),
          witnessRecords(database),
          content(std::move(content)),
          settings(std::move(settings)),
          clock(this->settings.runClock ? this->settings.runClock : std::make_shared<const RunClock>()),
          matchChecks(std::ptrdiff_t(std::max<std::size_t>(this->settings.matchChecksAtOnce, 1))) {}

    std::shared_ptr<const RunClock> clock;
    /// Bounds the processors that reported matches take.
    std::counting_semaphore<> matchChecks;
    RefusedReports refusedReports;
    WitnessedMatches witnessed;
    /// Under the database's lock.
    QuestDraws questDraws;

    std::int64_t now() const {
        if (const std::int64_t fixed = fixedNow; fixed != 0) return fixed;
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    /// Now on the boot's clock; none while a test fixes `now`, which then stands for both clocks.
    Option<SteadyMoment> steadyNow() const {
        if (fixedNow != 0) return None;
        return some(clock->moment());
    }
    /// Seconds for what this run alone keeps, which a step of the wall clock must not move.
    std::int64_t steadySeconds() const {
        if (const std::int64_t fixed = fixedNow; fixed != 0) return fixed;
        return clock->seconds();
    }

    /// Each change leaves itself in the database's open batch, named in `batch`, for `handle` to wait for.
    HttpReply login(const JsonFields& body, std::string_view address, std::uint64_t& batch);
    JsonNode loginReply(const std::string& userId, const std::string& loginToken, const std::string& sessionToken,
                        const PlayerState& state);
    /// The reply that refuses a request's session fields before any is read from the file; none for fields that
    /// may name a session.
    Option<HttpReply> refusal(const JsonFields& body) const;
    /// Under the database's lock.
    HttpReply session(const Route& route, const JsonFields& body, std::string& changed, std::uint64_t& batch,
                      const MatchCheck* check);
    /// A route that only reads, on a reader of its own, without the database's lock.
    HttpReply readOnly(const Route& route, const JsonFields& body);
    /// Plays a reported match again, without the database's lock; none when the report's session is unknown or the
    /// report was credited already, which its request then answers.
    Option<MatchCheck> checkMatch(const JsonFields& body);
    /// Gives the accounts stored before the leaderboards kept a table their rows, once, then reads every row into the
    /// boards.
    void rankUnranked();
    std::function<void(const std::string&)> changeListener;

    /// Stores what `witnessed` keeps of `rooms` now, or forgets those it no longer keeps, and waits for the commit.
    void storeWitnessed(const std::set<std::string>& rooms);
    /// Rooms whose records wait for the writer, which stores them until it is stopped with none left.
    std::mutex unstoredMutex;
    std::condition_variable_any unstoredCame;
    std::set<std::string> unstored;
    /// Last, so that it stops first.
    std::jthread witnessWriter;
};

void GameService::State::storeWitnessed(const std::set<std::string>& rooms) {
    std::uint64_t batch = 0;
    {
        const ChangeLock lock(database);
        Transaction transaction(database);
        for (const std::string& room : rooms) {
            if (const auto record = witnessed.stored(room))
                witnessRecords.keep(record.unsafeGet());
            else
                witnessRecords.forget(room);
        }
        batch = transaction.commitGrouped();
    }
    database.awaitCommit(batch);
}

HttpReply GameService::State::login(const JsonFields& body, std::string_view address, std::uint64_t& batch) {
    const std::string& version = body.text("gameVersion");
    body.text("clientPlatform");
    if (!settings.requiredVersion.empty() && version != settings.requiredVersion)
        return {200, Json::Serialize(JsonObject{{"requiredVersion", settings.requiredVersion},
                                                {"updateLink", settings.updateLink}})};
    // Platform sign-in data cannot be verified here, so it never picks an account: only a login token does.
    (void)body.optText("steamSignInTicket");
    (void)body.optText("googleSignInIdToken");
    const Option<std::string> presented = body.optText("serverLoginToken");

    Transaction transaction(database);
    Option<std::string> userId;
    Option<std::pair<Standing, std::int64_t>> made;
    if (presented && isGuidText(presented.unsafeGet())) userId = accounts.userOfLoginToken(presented.unsafeGet());
    std::string loginToken;
    PlayerState state;
    if (userId) {
        loginToken = presented.unsafeGet();
        state = accounts.load(userId.unsafeGet());
        // A character or weapon bought since the offers were drawn leaves its slot for another offer.
        if (redrawOwnedShopOffers(*content, state, random)) accounts.save(userId.unsafeGet(), state);
    } else {
        if (!address.empty() && !accountLimit.take(address)) {
            logLine(LogSeverity::Warn, format("Refused a new account to {0}: it made its share already", address));
            return errorReply(429, "too-many-accounts");
        }
        const std::int64_t createdOn = now();
        state = newPlayerState(*content, createdOn, random);
        userId = some(accounts.create(state, createdOn));
        if (const auto at = steadyNow()) questDraws.drawn(userId.unsafeGet(), state.dailyQuestRefresh, at.unsafeGet());
        made = some(std::pair{standingOf(*content, userId.unsafeGet(), state), createdOn});
        standings.record(made.unsafeGet().first);
        loginToken = randomId();
        accounts.addLoginToken(userId.unsafeGet(), loginToken);
        logLine(LogSeverity::Info, format("New account {0}", userId.unsafeGet()));
    }
    const std::string sessionToken = randomId();
    accounts.startSession(userId.unsafeGet(), sessionToken, version, now());
    HttpReply reply{200, Json::Serialize(loginReply(userId.unsafeGet(), loginToken, sessionToken, state))};
    batch = transaction.commitGrouped();
    // The boards follow the change as the requests after it see it.
    if (made) boards.add(made.unsafeGet().first, made.unsafeGet().second);
    return reply;
}

JsonNode GameService::State::loginReply(const std::string& userId, const std::string& loginToken,
                                        const std::string& sessionToken, const PlayerState& state) {
    JsonObject reply{{"mmr", state.mmr},
                     {"userId", userId},
                     {"loginToken", loginToken},
                     {"sessionToken", sessionToken},
                     {"state", state.loginStateJson()},
                     {"serverStoredData", preferencesJson(accounts.preferences(userId))},
                     {"inbox", state.inboxJson()}};
    // What the state above holds already: a report the client kept and sends again is not added twice there. The
    // latest ones only, so that the reply does not grow with every match; an older one is still credited once.
    JsonList credited;
    for (const auto& [id, answer] : state.creditedMatchReports) credited.emplace_back(id);
    for (std::string& id : accounts.recentCreditedReports(userId, creditedReportsListed))
        credited.emplace_back(std::move(id));
    reply.set("creditedMatchReports", std::move(credited));
    // What the content fixes for everyone, then what depends on this player and on the running listeners.
    for (const JsonMember& member : content->staticConfig) reply.set(member.Key, member.Value);
    reply.set("gameProgress", gameProgressJson(*content, state));
    reply.set("chests", content->chests);
    reply.set("shopOffers", JsonList(state.shopOffers.begin(), state.shopOffers.end()));
    reply.set("gold", content->gold);
    reply.set("doublers", content->doublers);
    reply.set("researchTokens", content->researchTokens);
    reply.set("skinTokens", content->skinTokens);
    JsonNode specialOffer;
    if (content->specialOffer) {
        JsonObject offer = *content->specialOffer.unsafeGet().asObject();
        offer.set("expiresAt", state.createdOn + content->specialOfferHours * 3600u);
        specialOffer = std::move(offer);
    }
    reply.set("specialOffer", specialOffer);
    reply.set("friendServiceConfig", JsonObject{{"port", std::uint32_t(settings.friendPort)},
                                                {"pingPeriod", content->friendServicePingPeriodMs}});
    reply.set("replaySenderConfig", settings.replayPort > 0
                                        ? JsonNode(JsonObject{{"port", std::uint32_t(settings.replayPort)}})
                                        : JsonNode());
    // The relay's name server is on this host too, under whatever address the player reached it.
    reply.set("relayConfig",
              settings.relayPort > 0 ? JsonNode(JsonObject{{"port", std::uint32_t(settings.relayPort)}}) : JsonNode());
    reply.set("isGoogleConnected", state.googleConnected);
    reply.set("vipState", JsonObject{{"vipLevel", state.vipLevel}, {"expiresAt", nullptr}});
    reply.set("maxCampaignStage", std::uint32_t(content->campaign.size() - 1));
    return reply;
}

Option<HttpReply> GameService::State::refusal(const JsonFields& body) const {
    const JsonNode* token = body.members().find("sessionToken");
    const JsonNode* version = body.members().find("ver");
    if (!token || !token->asText() || !isGuidText(*token->asText()))
        return some(HttpReply{200, std::string(badSessionToken)});
    if (!settings.requiredVersion.empty() &&
        (!version || !version->asText() || *version->asText() != settings.requiredVersion))
        return some(HttpReply{200, std::string(versionMismatch)});
    return None;
}

HttpReply GameService::State::readOnly(const Route& route, const JsonFields& body) {
    if (const auto refused = refusal(body)) return refused.unsafeGet();
    return read([&](Reader& reader) {
        HttpReply reply{200, std::string(badSessionToken)};
        if (const auto found = reader.accounts.session(*body.members().find("sessionToken")->asText())) {
            const std::string& userId = found.unsafeGet().userId;
            PlayerState state = reader.accounts.load(userId);
            RouteContext context{*content, reader.accounts, boards,       settings, userId, state,
                                 body,     now(),           reader.random};
            reply.body = Json::Serialize(route.handler(context));
        }
        return reply;
    });
}

Option<MatchCheck> GameService::State::checkMatch(const JsonFields& body) {
    if (refusal(body)) return None;
    const std::string token = *body.members().find("sessionToken")->asText();
    const Option<std::string> userId = read([&](Reader& reader) -> Option<std::string> {
        const auto found = reader.accounts.session(token);
        if (!found) return None;
        const JsonNode* reportId = body.members().find("reportId");
        if (reportId && reportId->asText()) {
            const auto id = Guid::parse(*reportId->asText());
            if (id && reader.accounts.creditedReport(found.unsafeGet().userId, id.get().ToString())) return None;
        }
        return some(found.unsafeGet().userId);
    });
    if (!userId) return None;
    if (!refusedReports.mayCheck(userId.unsafeGet(), steadySeconds())) {
        logLine(LogSeverity::Info,
                format("Held back the match report of {0}: its reports were refused too often", userId.unsafeGet()));
        throw NotYetException("busy");
    }
    requireSimulationAssets(settings.simulationAssets);
    const auto findStart = [&](const std::string& nonceHash) {
        return read([&](Reader& reader) { return reader.matches.find(userId.unsafeGet(), nonceHash); });
    };
    // A report does not hold its worker long: the client sends it again later.
    if (!matchChecks.try_acquire_for(matchCheckWait)) throw NotYetException("busy");
    const std::unique_ptr<std::counting_semaphore<>, void (*)(std::counting_semaphore<>*)> slot(
        &matchChecks, [](std::counting_semaphore<>* slots) { slots->release(); });
    const auto findWitnessed = [&](const std::string& room) { return witnessed.find(room, userId.unsafeGet()); };
    return some(checkReportedMatch(body, userId.unsafeGet(), content->matchRules.limits, settings.matchTimeLimitFrames,
                                   now(), findStart, findWitnessed, steadyNow()));
}

HttpReply GameService::State::session(const Route& route, const JsonFields& body, std::string& changed,
                                      std::uint64_t& batch, const MatchCheck* check) {
    if (const auto refused = refusal(body)) return refused.unsafeGet();
    const JsonNode* token = body.members().find("sessionToken");
    Transaction transaction(database);
    const auto found = accounts.session(*token->asText());
    if (!found) return {200, std::string(badSessionToken)};
    const std::string& userId = found.unsafeGet().userId;
    PlayerState state = accounts.load(userId);
    RouteContext context{*content, accounts, boards,   settings, userId,      state,      body,
                         now(),    random,   &matches, check,    steadyNow(), &questDraws};
    HttpReply reply{200, Json::Serialize(route.handler(context))};
    // The record that the report was credited by commits with it, however soon the relay's own write comes.
    if (check && !check->room.empty()) {
        if (const auto record = witnessed.stored(check->room)) witnessRecords.keep(record.unsafeGet());
    }
    accounts.save(userId, state);
    const Standing standing = standingOf(*content, userId, state);
    standings.record(standing);
    batch = transaction.commitGrouped();
    // The boards follow the change as the requests after it see it.
    boards.move(standing);
    changed = userId;
    return reply;
}

void GameService::State::rankUnranked() {
    const std::lock_guard lock(database.mutex());
    const std::vector<std::string> unranked = standings.missing();
    constexpr std::size_t batch = 1000;
    for (std::size_t start = 0; start < unranked.size(); start += batch) {
        Transaction transaction(database);
        for (std::size_t i = start; i < std::min(start + batch, unranked.size()); ++i) {
            standings.record(standingOf(*content, unranked[i], accounts.load(unranked[i])));
        }
        transaction.commit();
    }
    if (!unranked.empty())
        logLine(LogSeverity::Info, format("Ranked {0} accounts on the leaderboards", unranked.size()));
    for (const auto& [standing, createdOn] : standings.all()) boards.add(standing, createdOn);
}

GameService::GameService(Database& database, std::shared_ptr<const GameContent> content, GameServiceSettings settings)
    : state_(std::make_unique<State>(database, std::move(content), std::move(settings))) {
    // A new account is made from player.yaml at a first login; a fault there must stop the start instead.
    try {
        newPlayerState(*state_->content, 0, state_->random);
    } catch (const FieldException& error) {
        throw ContentException(error.message());
    }
    state_->rankUnranked();
    {
        const std::lock_guard lock(database.mutex());
        state_->witnessed.restore(state_->witnessRecords.all());
    }
    const std::filesystem::path file = database.file();
    for (std::size_t i = 0; i < readerCount; ++i) state_->readers.push_back(std::make_unique<State::Reader>(file));
    state_->witnessWriter = std::jthread([state = state_.get()](const std::stop_token& stop) {
        for (;;) {
            std::set<std::string> rooms;
            {
                std::unique_lock lock(state->unstoredMutex);
                if (!state->unstoredCame.wait(lock, stop, [state] { return !state->unstored.empty(); })) return;
                rooms.swap(state->unstored);
            }
            try {
                state->storeWitnessed(rooms);
            } catch (const DatabaseException& error) {
                logLine(LogSeverity::Error,
                        format("Could not store {0} witness records: {1}", rooms.size(), error.message()));
                // Tried again with the next that come.
                const std::lock_guard lock(state->unstoredMutex);
                state->unstored.merge(rooms);
            }
        }
    });
}

GameService::~GameService() = default;

HttpReply GameService::handle(std::string_view route, std::string_view body, std::string_view address) {
    const Route* found = route == loginRoute ? nullptr : findRoute(route);
    if (!found && route != loginRoute) return errorReply(404, "unknown-route");
    if (!isUtf8(body)) return errorReply(400, "invalid-request");
    Option<MatchCheck> check;
    try {
        const JsonNode parsed = readJsonBody(body);
        const JsonFields fields(parsed, "");
        if (found && found->readOnly) return state_->readOnly(*found, fields);
        // Played before the lock is taken, so that the other requests do not wait for it.
        if (route == detrix::credit::reportRoute) check = state_->checkMatch(fields);
        std::string changed;
        std::uint64_t batch = 0;
        HttpReply reply;
        {
            const ChangeLock lock(state_->database);
            reply = found ? state_->session(*found, fields, changed, batch, check ? &check.unsafeGet() : nullptr)
                          : state_->login(fields, address, batch);
        }
        // Nothing is acknowledged before it is on disk; the requests that wait meanwhile share the next sync.
        if (batch != 0) state_->database.awaitCommit(batch);
        if (!changed.empty() && state_->changeListener) state_->changeListener(changed);
        return reply;
    } catch (const FieldException& error) {
        logLine(LogSeverity::Info, format("Refused a request to {0}: {1}", route, error.message()));
        return errorReply(400, "invalid-request");
    } catch (const FormatException&) {
        return errorReply(400, "invalid-request");
    } catch (const NotYetException& later) {
        return errorReply(503, later.code);
    } catch (const RefusedException& refused) {
        if (check) state_->refusedReports.refused(check.unsafeGet().userId, state_->steadySeconds());
        return errorReply(409, refused.code);
    } catch (const StoreUnavailableException&) {
        // The server's own passing trouble, which the store has told the log of: nothing of the change was kept.
        HttpReply busy = errorReply(503, "busy");
        busy.retryAfterSeconds = storeRetrySeconds;
        return busy;
    } catch (const std::exception& error) {
        logLine(LogSeverity::Error, format("A request to {0} failed: {1}", route, error.what()));
        return errorReply(500, "internal-error");
    }
}

std::vector<std::string> GameService::playersNamed(std::string_view prefix, const std::string& except,
                                                   std::size_t limit) {
    return state_->read([&](State::Reader& reader) { return reader.standings.named(prefix, except, limit); });
}

Option<std::string> GameService::userOfSession(std::string_view sessionToken) {
    const std::lock_guard lock(state_->database.mutex());
    const auto found = state_->accounts.session(sessionToken);
    if (!found) return None;
    return some(found.unsafeGet().userId);
}

void GameService::witness(const corvex::WitnessedMatch& match) {
    const std::vector<std::string> changed = state_->witnessed.record(match);
    state_->storeWitnessed({changed.begin(), changed.end()});
}

void GameService::witnessSoon(const corvex::WitnessedMatch& match) {
    const std::vector<std::string> changed = state_->witnessed.record(match);
    {
        const std::lock_guard lock(state_->unstoredMutex);
        state_->unstored.insert(changed.begin(), changed.end());
    }
    state_->unstoredCame.notify_one();
}

void GameService::recordMatchStarts(const std::vector<std::pair<std::string, JsonNode>>& replies) {
    std::uint64_t batch = 0;
    {
        const ChangeLock lock(state_->database);
        Transaction transaction(state_->database);
        for (const auto& [userId, matched] : replies)
            state_->matches.record(startedMatch(userId, matched, state_->now(), state_->steadyNow()));
        batch = transaction.commitGrouped();
    }
    state_->database.awaitCommit(batch);
}

void GameService::issueSeatTickets(std::vector<std::pair<std::string, JsonNode>>& replies,
                                   const std::string& version) const {
    if (!state_->settings.seatTickets) return;
    // The relay's clock, not the rules': a ticket holds from the server's now on the clock that the relays hear,
    // which a step of the wall clock does not move.
    const std::int64_t now = state_->settings.ticketClock ? state_->settings.ticketClock() : state_->clock->seconds();
    const MatchLimits& limits = state_->content->matchRules.limits;
    // Until the longest match could have ended, its players having taken their time to come to it.
    const std::int64_t lasts =
        std::max<std::int64_t>(limits.longestModeSeconds, std::max(state_->settings.matchTimeLimitFrames, 0) / 60) +
        limits.marginSeconds + seatTicketSlackSeconds;
    const lockstep::protocol::MatchShape shape{
        std::uint8_t(replies.size()),
        std::uint8_t(state_->settings.simulationRate > 0 ? state_->settings.simulationRate
                                                         : lockstep::DeterministicSessionConfig{}.simulationRate),
        std::uint8_t(detrix::DetrixGame::inputBytes())};
    for (auto& [userId, matched] : replies) {
        const JsonObject* message = matched.asObject();
        const JsonNode* mode = message ? message->find("sessionMode") : nullptr;
        const JsonObject* online = mode ? mode->asObject() : nullptr;
        const JsonNode* type = online ? online->find("type") : nullptr;
        const JsonNode* room = online ? online->find("roomId") : nullptr;
        const JsonNode* region = online ? online->find("region") : nullptr;
        if (!type || !type->asText() || *type->asText() != "online" || !room || !room->asText() || !region ||
            !region->asText())
            continue;
        const corvex::SeatTicket seat{*room->asText(), userId, *region->asText(), version, shape, 1, now, now + lasts};
        JsonObject ticketed = *online;
        ticketed.set("seatTicket", state_->settings.seatTickets->issue(seat));
        JsonObject copy = *message;
        copy.set("sessionMode", std::move(ticketed));
        matched = std::move(copy);
    }
}

bool GameService::storeReplay(const ReplayUpload& upload) {
    if (!isGuidText(upload.replayId) || !isGuidText(upload.sessionToken)) return false;
    const std::lock_guard lock(state_->database.mutex());
    Transaction transaction(state_->database);
    const auto session = state_->accounts.session(upload.sessionToken);
    if (!session) return false;
    const std::string& userId = session.unsafeGet().userId;
    const PlayerState player = state_->accounts.load(userId);
    const auto [mode, mapName] = modeAndMapOf(upload.clientMeta);
    const std::string map = state_->content->mapGuid(mapName);
    ReplayEntry entry{upload.replayId,
                      userId,
                      player.nickname ? player.nickname.unsafeGet() : std::string("Player"),
                      playerLevel(*state_->content, player),
                      map,
                      map.empty() ? std::string() : mode,
                      player.character,
                      std::uint32_t(std::max<std::int64_t>(state_->now(), 0))};
    state_->accounts.storeReplay(entry, upload.clientMeta, upload.data);
    transaction.commit();
    return true;
}

const std::vector<std::string>& GameService::routes() {
    static const auto& names = *[] {
        auto* all = new std::vector<std::string>;
        for (const auto group : {accountRoutes(), economyRoutes()}) {
            for (const Route& route : group) all->emplace_back(route.name);
        }
        all->emplace_back(loginRoute);
        for (const Route& route : sessionActionRoutes()) all->emplace_back(route.name);
        return all;
    }();
    return names;
}

void GameService::announcePorts(int replayPort, int friendPort, int relayPort) {
    const std::lock_guard lock(state_->database.mutex());
    state_->settings.replayPort = replayPort;
    state_->settings.friendPort = friendPort;
    state_->settings.relayPort = relayPort;
}

void GameService::onPlayerChanged(std::function<void(const std::string& userId)> listener) {
    state_->changeListener = std::move(listener);
}

void GameService::setNow(std::int64_t seconds) {
    const std::lock_guard lock(state_->database.mutex());
    state_->fixedNow = seconds;
}

} // namespace server
