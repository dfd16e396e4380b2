/*
 * Turns each kind of game event into named parameters. `GameEvent` holds one kind in a variant,
 * and its methods visit that variant to reach the kind's own name, parameters, hash or text. Each
 * `parameters` method pushes its fields into the sink it is given and keeps nothing, so one event
 * can be written to several sinks in turn. Parameter names and their order are part of what the
 * sinks receive, so renaming a key here changes the data sent.
 */
#include "game/analytics/game_event.h"

#include "core/values/clamp.h"

namespace game {
namespace {

// Without a stage the key is left out altogether instead of being sent as zero. The value is
// clamped to the int range so that a large one does not turn negative.
void addCampaignStage(IGameAnalyticsParams& params, const Option<CampaignStage>& stage) {
    if (stage) params.add("campaign_stage", exts::UIntExts::toIntClamped(stage.get().s));
}

// Two entries give "[[a, 1], [b, 2]]" and an empty map gives "[]".
template <class V>
std::string entriesText(const Dictionary<std::string, V>& map) {
    std::string text = "[";
    const char* separator = "";
    for (const auto& [key, value] : map) text += std::exchange(separator, ", ") + format("[{0}, {1}]", key, value);
    return text + ']';
}

} // namespace

namespace detrix_bind::GameModeExts {

std::string_view asAnalyticsString(GameMode mode) {
    switch (mode) {
        case GameMode::Deathmatch: return "DM";
        case GameMode::BombingRun: return "BR";
        case GameMode::CaptureTheFlag: return "CTF";
        case GameMode::Payload: return "PL";
        case GameMode::Defender: return "DEF";
        case GameMode::Tutorial: return "TUT";
        case GameMode::Harvest: return "HV";
        case GameMode::TeamDeathmatch: return "TDM";
        case GameMode::Conquest: return "CQ";
    }
    // A value outside the listed modes throws, so it never goes out under a wrong label. In
    // `GameAnalytics` the throw is caught and logged for each service separately.
    fail<ArgumentOutOfRangeException>("{0} is no game mode.", static_cast<int>(mode));
}

} // namespace detrix_bind::GameModeExts

using detrix_bind::GameModeExts::asAnalyticsString;

template <class V>
std::string ServerParams<V>::ToString() const {
    return entriesText(*map);
}
// The body of `ToString` is only in this source file, so each value type that other files use has
// to be instantiated here. These four match the maps of `ServerGameConfigEvent`; a fifth type
// would need its own line to link.
template struct ServerParams<std::int32_t>;
template struct ServerParams<double>;
template struct ServerParams<std::string>;
template struct ServerParams<bool>;

// Writes the same keys for `MatchStarted` and `MatchMapLoaded`, which differ only in the event
// name. The character, weapon and map are read without a test, so an event must be built with all
// three set.
void GameEvent::MatchStartedParameters::parameters(IGameAnalyticsParams& params) const {
    params.add("count", count);
    params.add("character", character->analyticsName);
    params.add("weapon", weapon->analyticsName);
    params.add("map", map->analyticsName);
    params.add("online", online);
    params.add("game_mode", asAnalyticsString(gameMode));
    addCampaignStage(params, maybeCampaignStage);
}

void GameEvent::AutoMoveToggled::parameters(IGameAnalyticsParams& params) const { params.add("is_on", isOn); }

void GameEvent::CharacterUnlocked::parameters(IGameAnalyticsParams& params) const {
    params.add("characters_owned", charactersOwned);
}

void GameEvent::GoogleSignInCompleted::parameters(IGameAnalyticsParams& params) const {
    params.add("signed_in", signedIn);
    params.add("is_silent", isSilent);
    params.add("manual", manual);
}

void GameEvent::GoogleSignInStarted::parameters(IGameAnalyticsParams& params) const {
    params.add("is_silent", isSilent);
    params.add("manual", manual);
}

void GameEvent::LoggedIn::parameters(IGameAnalyticsParams& params) const { params.add("user_id", userId.asString()); }

void GameEvent::MatchFinished::parameters(IGameAnalyticsParams& params) const {
    params.add("character", character->analyticsName);
    params.add("weapon", weapon->analyticsName);
    params.add("won", won);
    params.add("score", score);
    // Before the map, as the dashboards have it.
    params.add("online", online);
    params.add("map", map->analyticsName);
    params.add("game_mode", asAnalyticsString(gameMode));
    // Last, and optional: a match outside a campaign simply ends its parameters with the game
    // mode.
    addCampaignStage(params, maybeCampaignStage);
}

void GameEvent::MatchmakingStarted::parameters(IGameAnalyticsParams& params) const {
    params.add("match_number", matchNumber);
}

void GameEvent::PlayedTime::parameters(IGameAnalyticsParams& params) const { params.add("minutes", minutes); }

void GameEvent::PlayerLevelReached::parameters(IGameAnalyticsParams& params) const { params.add("level", level); }

void GameEvent::ResolutionDrop::parameters(IGameAnalyticsParams& params) const {
    // The pair is split into two numbers because a sink takes only single values.
    params.add("original_resolution_x", originalResolution.first);
    params.add("original_resolution_y", originalResolution.second);
    // Sinks have no overload for float, so the value is widened; 0.5f arrives as 0.5.
    params.add("dropped_to", static_cast<double>(droppedTo));
    params.add("framerate", framerate);
    params.add("map", map->analyticsName);
    params.add("online", online);
    params.add("characters", characters);
}

void GameEvent::Retention::parameters(IGameAnalyticsParams& params) const { params.add("day", day); }

void GameEvent::RewardedAd::parameters(IGameAnalyticsParams& params) const {
    params.add("stage", stage);
    params.add("placement", placement);
}

void GameEvent::ScoreReachedFirstTime::parameters(IGameAnalyticsParams& params) const { params.add("score", score); }

void GameEvent::ScreenOpened::parameters(IGameAnalyticsParams& params) const { params.add("screen", screen); }

// The keys come from the server, so they may clash between maps. A list sink keeps both entries,
// while `GameAnalyticsDict` throws on the second, and the event is then logged as failed for that
// service.
void GameEvent::ServerGameConfigEvent::parameters(IGameAnalyticsParams& params) const {
    for (const auto& [key, value] : *intParams.map) params.add(key, value);
    for (const auto& [key, value] : *doubleParams.map) params.add(key, value);
    for (const auto& [key, value] : *stringParams.map) params.add(key, std::string_view(value));
    for (const auto& [key, value] : *boolParams.map) params.add(key, value);
}

void GameEvent::SessionStarted::parameters(IGameAnalyticsParams& params) const {
    params.add("session_number", sessionNumber);
}

void GameEvent::ShopOfferBought::parameters(IGameAnalyticsParams& params) const {
    // In the order of the offer's kinds.
    static constexpr std::string_view types[] = {"skin_part",   "character",       "weapon",
                                                 "skin_tokens", "research_tokens", "soft_currency"};
    // Catches a kind added to or removed from the offer variant without a matching text. It does
    // not notice a change of order, so the array must be kept in step by hand.
    static_assert(std::size(types) == std::variant_size_v<decltype(offer.value)>);
    params.add("count", count);
    // The variant's index picks the text: an offer holding its third alternative has index 2 and
    // is sent as "weapon".
    params.add("type", types[offer.value.index()]);
}

void GameEvent::SimpleCounterEvent::parameters(IGameAnalyticsParams& params) const { params.add("count", count); }

void GameEvent::TechnologyFloorReachedFirstTime::parameters(IGameAnalyticsParams& params) const {
    params.add("type", UpgradableTypeExts::asString(type));
    // The field is called `level`, but the key sent is "floor".
    params.add("floor", level);
}

void GameEvent::TutorialMapLoaded::parameters(IGameAnalyticsParams& params) const {
    params.add("map", map->analyticsName);
}

void GameEvent::TutorialProgress::parameters(IGameAnalyticsParams& params) const {
    // The map goes out under "name" here, while `TutorialMapLoaded` and `TutorialStep` use "map".
    params.add("name", map->analyticsName);
    // One event type covers both ends of a tutorial; this text tells them apart.
    params.add("stage", finished ? "finished" : "started");
}

void GameEvent::TutorialStep::parameters(IGameAnalyticsParams& params) const {
    params.add("map", map->analyticsName);
    params.add("step", step);
}

void GameEvent::UsernameConfirmed::parameters(IGameAnalyticsParams& params) const { params.add("username", username); }

void GameEvent::WeaponUnlocked::parameters(IGameAnalyticsParams& params) const {
    params.add("starter_weapons_owned", starterWeaponsOwned);
}

std::string GameEvent::name() const {
    return std::visit(
        [](const auto& event) -> std::string {
            // Kinds with a fixed name declare a static `eventName`. The others, such as
            // `SimpleEvent` and `ServerGameConfigEvent`, carry theirs in a `name` field, and the
            // compile-time test picks the branch for each kind. A kind with neither does not
            // compile.
            if constexpr (requires { event.eventName; }) {
                return std::string(event.eventName);
            } else {
                return event.name;
            }
        },
        kind);
}

void GameEvent::parameters(IGameAnalyticsParams& params) const {
    std::visit([&](const auto& event) { event.parameters(params); }, kind);
}

std::int32_t GameEvent::GetHashCode() const {
    // Nothing is mixed in for the kind, so `DevelopmentBuild` and `UsernameSelected` both hash to
    // 0. That is allowed, since equality still compares the kinds.
    return std::visit([](const auto& event) { return event.GetHashCode(); }, kind);
}

std::string GameEvent::ToString() const {
    return std::visit([](const auto& event) { return toText(event); }, kind);
}

} // namespace game
