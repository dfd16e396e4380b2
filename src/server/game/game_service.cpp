#include "server/game/game_service.h"

#include <chrono>

#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "server/content/json_body.h"
#include "server/game/routes.h"
#include "sim/values/qguid.h"

namespace server {
namespace {

constexpr std::string_view loginRoute = "login";
constexpr std::string_view badSessionToken = R"({"error":"bad-session-token"})";
constexpr std::string_view versionMismatch = R"({"error":"client-version-mismatch"})";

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

} // namespace

struct GameService::State {
    Database& database;
    Accounts accounts;
    std::shared_ptr<const GameContent> content;
    GameServiceSettings settings;
    Random random{std::random_device()()};
    std::int64_t fixedNow = 0;

    State(Database& database, std::shared_ptr<const GameContent> content, GameServiceSettings settings)
        : database(database), accounts(database), content(std::move(content)), settings(std::move(settings)) {}

    std::int64_t now() const {
        if (fixedNow != 0) return fixedNow;
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    JsonNode login(const JsonFields& body);
    JsonNode loginReply(const std::string& userId, const std::string& loginToken, const std::string& sessionToken,
                        const PlayerState& state);
    HttpReply session(const Route& route, const JsonFields& body, std::string& changed);
    std::function<void(const std::string&)> changeListener;
};

JsonNode GameService::State::login(const JsonFields& body) {
    const std::string& version = body.text("gameVersion");
    body.text("clientPlatform");
    if (!settings.requiredVersion.empty() && version != settings.requiredVersion)
        return JsonObject{{"requiredVersion", settings.requiredVersion}, {"updateLink", settings.updateLink}};
    // Platform sign-in data cannot be verified here, so it never picks an account: only a login token does.
    (void)body.optText("steamSignInTicket");
    (void)body.optText("googleSignInIdToken");
    const Option<std::string> presented = body.optText("serverLoginToken");

    Transaction transaction(database);
    Option<std::string> userId;
    if (presented && isGuidText(presented.unsafeGet())) userId = accounts.userOfLoginToken(presented.unsafeGet());
    std::string loginToken;
    PlayerState state;
    if (userId) {
        loginToken = presented.unsafeGet();
        state = accounts.load(userId.unsafeGet());
    } else {
        state = newPlayerState(*content, now(), random);
        userId = some(accounts.create(state, now()));
        loginToken = randomId();
        accounts.addLoginToken(userId.unsafeGet(), loginToken);
        logLine(LogSeverity::Info, format("New account {0}", userId.unsafeGet()));
    }
    const std::string sessionToken = randomId();
    accounts.startSession(userId.unsafeGet(), sessionToken, version, now());
    JsonNode reply = loginReply(userId.unsafeGet(), loginToken, sessionToken, state);
    transaction.commit();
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
    // What the content fixes for everyone, then what depends on this player and on the running listeners.
    for (const JsonMember& member : content->staticConfig) reply.set(member.Key, member.Value);
    reply.set("gameProgress", content->gameProgress);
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
    reply.set("isGoogleConnected", state.googleConnected);
    reply.set("vipState", JsonObject{{"vipLevel", state.vipLevel}, {"expiresAt", nullptr}});
    reply.set("maxCampaignStage", std::uint32_t(content->campaign.size() - 1));
    return reply;
}

HttpReply GameService::State::session(const Route& route, const JsonFields& body, std::string& changed) {
    const JsonNode* token = body.members().find("sessionToken");
    const JsonNode* version = body.members().find("ver");
    if (!token || !token->asText() || !isGuidText(*token->asText())) return {200, std::string(badSessionToken)};
    if (!settings.requiredVersion.empty() &&
        (!version || !version->asText() || *version->asText() != settings.requiredVersion))
        return {200, std::string(versionMismatch)};
    Transaction transaction(database);
    const auto found = accounts.session(*token->asText());
    if (!found) return {200, std::string(badSessionToken)};
    const std::string& userId = found.unsafeGet().userId;
    PlayerState state = accounts.load(userId);
    RouteContext context{*content, accounts, settings, userId, state, body, now(), random};
    const JsonNode reply = route.handler(context);
    accounts.save(userId, state);
    transaction.commit();
    changed = userId;
    return {200, Json::Serialize(reply)};
}

GameService::GameService(Database& database, std::shared_ptr<const GameContent> content, GameServiceSettings settings)
    : state_(std::make_unique<State>(database, std::move(content), std::move(settings))) {
    // A new account is made from player.yaml at a first login; a fault there must stop the start instead.
    try {
        newPlayerState(*state_->content, 0, state_->random);
    } catch (const FieldException& error) {
        throw ContentException(error.message());
    }
}

GameService::~GameService() = default;

HttpReply GameService::handle(std::string_view route, std::string_view body) {
    const Route* found = route == loginRoute ? nullptr : findRoute(route);
    if (!found && route != loginRoute) return errorReply(404, "unknown-route");
    if (!isUtf8(body)) return errorReply(400, "invalid-request");
    try {
        const JsonNode parsed = readJsonBody(body);
        const JsonFields fields(parsed, "");
        std::string changed;
        HttpReply reply;
        {
            const std::lock_guard lock(state_->database.mutex());
            if (!found) return {200, Json::Serialize(state_->login(fields))};
            reply = state_->session(*found, fields, changed);
        }
        if (!changed.empty() && state_->changeListener) state_->changeListener(changed);
        return reply;
    } catch (const FieldException& error) {
        logLine(LogSeverity::Info, format("Refused a request to {0}: {1}", route, error.message()));
        return errorReply(400, "invalid-request");
    } catch (const FormatException&) {
        return errorReply(400, "invalid-request");
    } catch (const RefusedException& refused) {
        return errorReply(409, refused.code);
    } catch (const std::exception& error) {
        logLine(LogSeverity::Error, format("A request to {0} failed: {1}", route, error.what()));
        return errorReply(500, "internal-error");
    }
}

Option<std::string> GameService::userOfSession(std::string_view sessionToken) {
    const std::lock_guard lock(state_->database.mutex());
    const auto found = state_->accounts.session(sessionToken);
    if (!found) return None;
    return some(found.unsafeGet().userId);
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

void GameService::announcePorts(int replayPort, int friendPort) {
    const std::lock_guard lock(state_->database.mutex());
    state_->settings.replayPort = replayPort;
    state_->settings.friendPort = friendPort;
}

void GameService::onPlayerChanged(std::function<void(const std::string& userId)> listener) {
    state_->changeListener = std::move(listener);
}

void GameService::setNow(std::int64_t seconds) {
    const std::lock_guard lock(state_->database.mutex());
    state_->fixedNow = seconds;
}

} // namespace server
