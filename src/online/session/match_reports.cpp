/*
 * Keeps the report of each finished match in a preference until the server acknowledges or refuses
 * it. keepAndSend() stores a report, posts it and returns a future for the end of the match.
 * update(), called repeatedly, ends that wait when patience runs out and otherwise resends one
 * stored report per call once the retry time has come. Each reply passes through settle(), which
 * either lengthens the delay or removes the report. The reply callback may outlive the object, so
 * it works from its own copy of the store's details and checks a life token before it uses any
 * member.
 */
#include "online/session/match_reports.h"

#include <algorithm>
#include <chrono>

#include "core/json/json.h"

namespace online {
namespace {

QEL_EXCEPTION(KeptReportFormatException);

// Readers below throw through here, and readIn() catches per entry, so one bad field costs one
// report and not the whole list.
[[noreturn]] void badForm(std::string_view what) { throw KeptReportFormatException(format("kept report: {0}", what)); }

// The result refers into the given object and is valid only as long as that object.
const JsonObject& objectAt(const JsonObject& object, std::string_view key) {
    const JsonNode* node = object.find(key);
    if (!node || !node->asObject()) badForm(format("no object \"{0}\"", key));
    return *node->asObject();
}

const std::string& textAt(const JsonObject& object, std::string_view key) {
    const JsonNode* node = object.find(key);
    if (!node || !node->asText()) badForm(format("no text \"{0}\"", key));
    return *node->asText();
}

/// The reader gives `Signed` only to negative numbers.
std::int64_t integer(const JsonNode* node, std::string_view key) {
    if (node) {
        // A value above INT64_MAX would turn negative in the cast, so it doesn't pass here.
        if (const auto value = node->asUnsigned(); value && value.unsafeGet() <= std::uint64_t(INT64_MAX))
            return std::int64_t(value.unsafeGet());
        if (const auto value = node->asSigned()) return value.unsafeGet();
    }
    badForm(format("no integer \"{0}\"", key));
}

// Both bounds are inclusive. They make the narrowing casts of the callers exact: a gameMode of 256
// throws here instead of becoming 0.
std::int64_t integerAt(const JsonObject& object, std::string_view key, std::int64_t low, std::int64_t high) {
    const std::int64_t value = integer(object.find(key), key);
    if (value < low || value > high) badForm(format("\"{0}\" out of range", key));
    return value;
}

MatchResults::TeamResults teamOf(const JsonObject& json) {
    MatchResults::TeamResults team;
    team.score = static_cast<std::int16_t>(integerAt(json, "score", INT16_MIN, INT16_MAX));
    for (const JsonMember& player : objectAt(json, "map")) {
        const JsonObject* stats = player.Value.asObject();
        if (!stats) badForm("a player without stats");
        MatchResults::PlayerStats read;
        read.teamPoints = static_cast<std::uint32_t>(integerAt(*stats, "teamPoints", 0, UINT32_MAX));
        read.character = CharacterDataLink{textAt(*stats, "character")};
        read.timeInMatch.frames = static_cast<std::int32_t>(integerAt(*stats, "timeInMatchFrames", 0, INT32_MAX));
        for (const JsonMember& weapon : objectAt(*stats, "weaponXps"))
            read.weaponXPs.map.add(RangedWeaponDataLink{weapon.Key},
                                   static_cast<std::uint32_t>(integer(&weapon.Value, weapon.Key)));
        QGuid id;
        if (!QGuid::tryParseAllocating(player.Key, id)) badForm("a player id that is no id");
        team.map.add(id, read);
    }
    return team;
}

/// Where the reports are kept; it outlives the session that made it.
struct Store {
    PrefBackendPtr prefs;
    std::string key;
    ILog* log;
};

void writeIn(const Store& store, const std::vector<KeptMatchReport>& reports) {
    // An empty list is stored as no key at all, which readIn() sees as empty text and returns as
    // no reports.
    if (reports.empty()) {
        store.prefs->delete_(store.key);
    } else {
        JsonList list;
        for (const KeptMatchReport& report : reports) list.push_back(report.toJson());
        store.prefs->setString(store.key, Json::Serialize(JsonNode(std::move(list))));
    }
    // At once: the game may be killed before it would save.
    store.prefs->save();
}

// Bad entries are skipped one by one. If the text as a whole doesn't parse or isn't a list, the
// result is empty and the key is deleted below.
std::vector<KeptMatchReport> readIn(const Store& store) {
    std::vector<KeptMatchReport> reports;
    const std::string text = store.prefs->getString(store.key, std::string());
    if (text.empty()) return reports;
    bool dropped = false;
    try {
        const JsonNode stored = Json::Deserialize(text);
        const JsonList* list = stored.asList();
        if (!list) badForm("not a list");
        for (const JsonNode& entry : *list) {
            try {
                reports.push_back(KeptMatchReport::fromJson(entry));
            } catch (const std::exception& e) {
                // One that can't be read would block the others for ever.
                store.log->error(format("Dropping a kept match report: {0}", e.what()));
                dropped = true;
            }
        }
    } catch (const std::exception& e) {
        store.log->error(format("Kept match reports unreadable: {0}", e.what()));
        dropped = true;
    }
    // Once: the store is read every frame that an attempt may start.
    if (dropped) writeIn(store, reports);
    return reports;
}

// Reads the store afresh, so reports added since the request went out survive the rewrite. An id
// that isn't stored changes nothing.
void forgetIn(const Store& store, const Guid& id) {
    auto reports = readIn(store);
    std::erase_if(reports, [&](const KeptMatchReport& report) { return report.id == id; });
    writeIn(store, reports);
}

// Monotonic, so a change of the device's wall clock neither cuts a retry delay short nor stretches
// it. Only differences between two readings mean anything.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// The new id goes both into the record and into the body that is posted; fromJson() rejects a
// stored report where the two differ.
KeptMatchReport KeptMatchReport::of(const UserId& player, const MatchFinished::Request& request, GameMode gameMode,
                                    bool online, Option<CampaignStage> campaignStage) {
    const Guid id = Guid::NewGuid();
    JsonObject body = request.toJsonObj();
    // The server credits a report once by it, however often it is sent.
    body.set("reportId", id.ToString());
    return {id, player.asString(), std::move(body), request.map, gameMode, online, campaignStage};
}

// Parsed from the body on each call, so the body is the only copy of the scores. Throws when a
// field is absent or out of range; fromJson() calls it once to find that out at load time.
MatchResults KeptMatchReport::results() const {
    const JsonObject& results = objectAt(body, "results");
    MatchResults read;
    read.teamA = teamOf(objectAt(results, "teamA"));
    read.teamB = teamOf(objectAt(results, "teamB"));
    return read;
}

JsonObject KeptMatchReport::toJson() const {
    return {{"id", id.ToString()},
            {"user", userId},
            {"body", body},
            {"map", map.asString()},
            {"gameMode", static_cast<std::uint32_t>(gameMode)},
            {"online", online},
            {"campaignStage", campaignStage ? JsonNode(campaignStage.get().s) : JsonNode()}};
}

KeptMatchReport KeptMatchReport::fromJson(const JsonNode& json) {
    const JsonObject* object = json.asObject();
    if (!object) badForm("not an object");
    KeptMatchReport report;
    report.id = Guid::parseOrThrow(textAt(*object, "id"));
    report.userId = textAt(*object, "user");
    report.body = objectAt(*object, "body");
    // The server credits the body under the id it carries: the report must be the one it names.
    if (Guid::parse(textAt(report.body, "reportId")) != some(report.id))
        badForm("a body whose \"reportId\" is not its id");
    report.map = MapGuid::fromString(textAt(*object, "map"));
    report.gameMode = static_cast<GameMode>(integerAt(*object, "gameMode", 0, UINT8_MAX));
    const JsonNode* online = object->find("online");
    if (!online || !online->asBool()) badForm("no flag \"online\"");
    report.online = online->asBool().get();
    // Absent and null both mean no stage; toJson() writes null for it.
    if (const JsonNode* stage = object->find("campaignStage"); stage && !stage->isNull())
        report.campaignStage = some(CampaignStage{static_cast<std::uint32_t>(integer(stage, "campaignStage"))});
    (void)report.results();
    return report;
}

// Shared by every MatchReports in the process, and never destroyed, so a reply that comes during
// shutdown still finds the map.
std::map<Guid, std::weak_ptr<bool>>& MatchReportsInFlight::posters() {
    static auto& posters = *new std::map<Guid, std::weak_ptr<bool>>;
    return posters;
}

// An entry counts only while the object that posted it lives. After that a new session may post
// the same report even though the old request is unanswered.
bool MatchReportsInFlight::contains(const Guid& id) {
    const auto found = posters().find(id);
    return found != posters().end() && !found->second.expired();
}

MatchReports::MatchReports(PrefBackendPtr prefs, std::string prefKey, std::string userId, Post post, ILog& log,
                           Clock now, std::vector<Guid> creditedAtLogin)
    : prefs_(std::move(prefs)),
      prefKey_(std::move(prefKey)),
      userId_(std::move(userId)),
      post_(std::move(post)),
      log_(log),
      now_(now ? std::move(now) : Clock(&steadySeconds)),
      creditedAtLogin_(std::move(creditedAtLogin)) {}

MatchReports::Timing& MatchReports::timing() {
    static auto& timing = *new Timing;
    return timing;
}

// The key names the server and not the player, so accounts on one server share a list; waiting()
// picks out this player's reports.
std::string MatchReports::prefKey(std::string_view serverKey) { return format("unsent-match-results-{0}", serverKey); }

std::vector<KeptMatchReport> MatchReports::readAll() const { return readIn({prefs_, prefKey_, &log_}); }

void MatchReports::writeAll(const std::vector<KeptMatchReport>& reports) {
    writeIn({prefs_, prefKey_, &log_}, reports);
}

void MatchReports::forget(const Guid& id) { forgetIn({prefs_, prefKey_, &log_}, id); }

std::vector<KeptMatchReport> MatchReports::waiting() const {
    auto reports = readAll();
    std::erase_if(reports, [&](const KeptMatchReport& report) { return report.userId != userId_; });
    return reports;
}

Future<MatchReportOutcome> MatchReports::keepAndSend(KeptMatchReport report) {
    auto reports = readAll();
    reports.push_back(report);
    // Stored before it is posted, so a crash during the request leaves the report for the next
    // run.
    writeAll(reports);
    auto first = std::make_shared<Promise<MatchReportOutcome>>();
    const auto future = Future<MatchReportOutcome>::async(*first);
    // Set before attempt(), because settle() compares against it and a reply could come before
    // attempt() returns.
    holding_ = first;
    holdingReport_ = report;
    holdingUntil_ = now_() + timing().patience;
    attempt(report, first);
    return future;
}

void MatchReports::update() {
    const double now = now_();
    if (holding_ && now >= holdingUntil_) {
        log_.warn("The match's report waits for the server; it is kept and sent again");
        // Cleared before the promise completes, so a continuation that calls keepAndSend() doesn't
        // lose its new promise. The request itself goes on, and its final outcome then goes to
        // settled_.
        const auto held = std::exchange(holding_, nullptr);
        (void)held->tryComplete(
            MatchReportOutcome{.kind = MatchReportOutcome::Kind::Waiting, .report = holdingReport_});
    }
    // Infinite while an attempt is out, so this also holds back resends until settle() sets a
    // finite time.
    if (now < nextAttemptAt_) return;
    for (const KeptMatchReport& report : waiting()) {
        if (MatchReportsInFlight::contains(report.id)) continue;
        attempt(report, nullptr);
        return;
    }
}

void MatchReports::attempt(const KeptMatchReport& report, std::shared_ptr<Promise<MatchReportOutcome>> first) {
    if (MatchReportsInFlight::contains(report.id)) return;
    // Overwrites an expired entry that an earlier session left for the same report.
    MatchReportsInFlight::posters()[report.id] = alive_;
    log_.info(format("Sending the report of a finished match ({0})", report.id));
    // Until this attempt ends, no other starts.
    nextAttemptAt_ = std::numeric_limits<double>::infinity();
    // Copied into the callback, which may need the store after this object is gone. The log is
    // held by bare pointer and must live until the reply.
    const Store store{prefs_, prefKey_, &log_};
    post_(report.body)
        .onComplete([this, alive = std::weak_ptr<bool>(alive_), store, report,
                     first](const Either<ServerAPI::RequestError, MatchFinished::Response>& reply) {
            // Unless a later poster holds it now.
            auto& posters = MatchReportsInFlight::posters();
            // Neither side ordered before the other means the same owner. This comparison works on
            // expired pointers too, where lock() would give null for both.
            if (const auto held = posters.find(report.id);
                held != posters.end() && !held->second.owner_before(alive) && !alive.owner_before(held->second))
                posters.erase(held);
            // Must come before any use of a member: once the token has expired, the captured this
            // dangles.
            if (alive.expired()) {
                // The session went away meanwhile, and nobody would show or add what the reply gives: a credited
                // report stays for the next session, which sends it again and gets the reply the server remembers.
                // One that the server refused is not sent again.
                if (reply.isLeft() && !reply.unsafeGetLeft().mayBeSentAgain()) forgetIn(store, report.id);
                return;
            }
            MatchReportOutcome outcome{.report = report};
            if (reply.isRight()) {
                outcome.kind = MatchReportOutcome::Kind::Acknowledged;
                outcome.reply = some(reply.unsafeGetRight());
                // True when the state received at login already includes this match's credit, so
                // that whoever takes the outcome can avoid adding it twice.
                outcome.inLoginState = std::ranges::find(creditedAtLogin_, report.id) != creditedAtLogin_.end();
            } else {
                outcome.error = some(reply.unsafeGetLeft());
                outcome.kind = reply.unsafeGetLeft().mayBeSentAgain() ? MatchReportOutcome::Kind::Waiting
                                                                      : MatchReportOutcome::Kind::Refused;
            }
            settle(std::move(outcome), first);
        });
}

void MatchReports::settle(MatchReportOutcome outcome, const std::shared_ptr<Promise<MatchReportOutcome>>& first) {
    using Kind = MatchReportOutcome::Kind;
    if (outcome.kind == Kind::Waiting) {
        log_.warn(
            format("Match finished response: {0}; kept to send again in {1} s", outcome.error.get(), retryDelay_));
        nextAttemptAt_ = now_() + retryDelay_;
        // Doubles up to the cap: from 5 with a longestRetry of 60, the waits are 5, 10, 20, 40,
        // 60, 60.
        retryDelay_ = std::min(retryDelay_ * 2, timing().longestRetry);
    } else {
        if (outcome.kind == Kind::Refused) log_.error(format("Match finished response: {0}", outcome.error.get()));
        forget(outcome.report.id);
        // Lets the next update() send the next waiting report without delay, so a backlog drains
        // one reply at a time.
        nextAttemptAt_ = 0;
        retryDelay_ = timing().firstRetry;
    }
    // The end of the match waits for this attempt still: it takes the outcome, whatever it is.
    if (first && holding_ == first) {
        holding_ = nullptr;
        (void)first->tryComplete(outcome);
        return;
    }
    // Reached when nobody waits on this attempt: it was a resend, or its patience had run out. A
    // Waiting outcome isn't announced, since the report will be tried again.
    if (outcome.kind != Kind::Waiting) settled_.push(outcome);
}

} // namespace online
