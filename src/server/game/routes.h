#pragma once

#include <span>

#include "server/content/json_fields.h"
#include "server/game/game_service.h"
#include "server/store/board_index.h"
#include "server/store/started_matches.h"

namespace server {

struct MatchCheck;
class QuestDraws;

/// What a route handler works on: one player's state inside the transaction of one request.
struct RouteContext {
    const GameContent& content;
    Accounts& accounts;
    const BoardIndex& boards;
    const GameServiceSettings& settings;
    const std::string& userId;
    PlayerState& state;
    const JsonFields& body;
    std::int64_t now;
    Random& random;
    /// The matches started for players; null where the route only reads.
    StartedMatches* matches = nullptr;
    /// The check of a match report, made before its request runs; null for every other route.
    const MatchCheck* check = nullptr;
    /// Now on the clock of the machine's boot, which no step of the wall clock moves; none while tests fix `now`.
    Option<SteadyMoment> steadyNow;
    /// When the players' quests were drawn in this run; null where the route only reads.
    QuestDraws* questDraws = nullptr;
};

/// Gives the reply's JSON; the text "OK" is the acknowledgement.
using RouteHandler = JsonNode (*)(RouteContext&);

struct Route {
    std::string_view name;
    RouteHandler handler;
    /// The route changes nothing: it runs on a connection of its own, apart from the requests that change the file,
    /// and its player's state is not stored again.
    bool readOnly = false;
};

/// The acknowledgement, which is written as the four bytes `"OK"`.
inline JsonNode ok() { return "OK"; }

/// The reply of a route that may have given the player goods of the shop's offers: those slots are drawn again, so
/// that the shop keeps its slots filled, and the reply is {"shopOffers": the whole row} when a slot changed, else the
/// acknowledgement.
JsonNode okAfterUnlock(RouteContext& c);
/// Draws again the shop's slots whose goods the player now owns, and gives the whole row when a slot changed.
Option<JsonList> redrawnShopOffers(RouteContext& c);

/// The thirteen player actions of the session queue.
std::span<const Route> sessionActionRoutes();
/// The routes whose reply the menus read: economy, tutorials, campaign.
std::span<const Route> economyRoutes();
/// Nickname, preferences, account link, promo codes, leaderboards and replays.
std::span<const Route> accountRoutes();

} // namespace server
