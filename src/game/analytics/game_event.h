/*
 * Defines the game's analytics events as plain records, and the interface they write their
 * parameters to. Each kind is a small struct with a name, typed fields and a `parameters` method;
 * `GameEvent` wraps any one of them in a variant and forwards calls to it. A sender builds a kind
 * and passes it as a `GameEvent`, and a sink then asks for the name and has the parameters written
 * into its own collection. Fields keep handles and enums until that moment, so events can be
 * compared and copied without any text being built.
 */
#pragma once

#include <variant>

#include "core/collections/dictionary.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/metagame/economy/counters.h"
#include "progression/metagame/economy/shop_offers.h"
#include "progression/metagame/ids.h"
#include "progression/metagame/upgradable_type.h"

namespace game {

/// Where an event writes its parameters, in a fixed order.
class IGameAnalyticsParams {
public:
    virtual ~IGameAnalyticsParams() = default;

    // The views are only good for the length of the call, so an implementation has to copy what it
    // keeps, as both the dictionary and the list sink do.
    virtual void add(std::string_view name, std::string_view value) = 0;
    // The number overloads are separate so that a sink can keep whole numbers and fractions apart;
    // a float or a wider integer has to be converted by the event first.
    virtual void add(std::string_view name, std::int32_t value) = 0;
    virtual void add(std::string_view name, double value) = 0;
    virtual void add(std::string_view name, bool value) = 0;
    /// Not a number: without it a text literal would go to `bool`.
    void add(std::string_view name, const char* value) { add(name, std::string_view(value)); }
};

namespace detrix_bind::GameModeExts {
/// "DM", "TDM", "CTF" and the like.
std::string_view asAnalyticsString(GameMode mode);
} // namespace detrix_bind::GameModeExts

/// A map of parameters that the server defines, compared by identity and shown as "[[key, value], ...]".
template <class V>
struct ServerParams {
    // Starts as an empty map and not as null, because `parameters` and `ToString` dereference it
    // without a test.
    std::shared_ptr<const Dictionary<std::string, V>> map = std::make_shared<const Dictionary<std::string, V>>();

    // Copies share one map and are equal. Two separately built maps with the same entries are not,
    // and neither are two default-built values, as each makes its own map.
    bool operator==(const ServerParams& other) const { return map == other.map; }
    // Hashes the same pointer that `==` compares, so equal values get equal hashes.
    std::int32_t GetHashCode() const { return hashOf(map.get()); }
    std::string ToString() const;
};

/// One analytics event: a name and typed parameters, turned into texts and numbers only when a sink asks.
struct GameEvent {
    /// Shared by `MatchStarted` and `MatchMapLoaded` of one match.
    struct MatchStartedParameters {
        std::int32_t count = 0;
        Handle<CharacterDataAsset> character;
        Handle<RangedWeaponDataAsset> weapon;
        Handle<MapAsset> map;
        bool online = false;
        GameMode gameMode{};
        // When empty, no "campaign_stage" parameter is written.
        Option<CampaignStage> maybeCampaignStage;
        // The struct writes no `==` or `GetHashCode` of its own, though `GameEvent` relies on both
        // for each kind, so they come from this macro. A new field has to be added to its list as
        // well as declared.
        QEL_RECORD(MatchStartedParameters, count, character, weapon, map, online, gameMode, maybeCampaignStage)

        void parameters(IGameAnalyticsParams& params) const;
    };

    struct AutoMoveToggled {
        static constexpr std::string_view eventName = "auto_move_toggled";
        bool isOn = false;
        QEL_RECORD(AutoMoveToggled, isOn)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct CharacterUnlocked {
        static constexpr std::string_view eventName = "character_unlocked";
        std::int32_t charactersOwned = 0;
        QEL_RECORD(CharacterUnlocked, charactersOwned)
        void parameters(IGameAnalyticsParams& params) const;
    };
    /// Equal only to itself.
    struct DevelopmentBuild {
        // There is nothing to send but the name, so `parameters` is empty.
        static constexpr std::string_view eventName = "development_build";
        // Compares addresses, so even a copy is unequal, and a `GameEvent` holding this kind does
        // not equal its own copy.
        bool operator==(const DevelopmentBuild& other) const { return this == &other; }
        // A constant is enough: it only has to agree for equal objects, and an object equals only
        // itself.
        std::int32_t GetHashCode() const { return 0; }
        std::string ToString() const { return "DevelopmentBuild"; }
        void parameters(IGameAnalyticsParams&) const {}
    };
    struct GoogleSignInCompleted {
        // The "google_" start makes `GameAnalytics` send this to Firebase as
        // "qel_google_signin_completed"; the other services see it unchanged.
        static constexpr std::string_view eventName = "google_signin_completed";
        bool signedIn = false, isSilent = false, manual = false;
        QEL_RECORD(GoogleSignInCompleted, signedIn, isSilent, manual)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct GoogleSignInStarted {
        static constexpr std::string_view eventName = "google_signin_started";
        // The same two flags go out again with `GoogleSignInCompleted`, which adds the outcome.
        bool isSilent = false, manual = false;
        QEL_RECORD(GoogleSignInStarted, isSilent, manual)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct LoggedIn {
        static constexpr std::string_view eventName = "logged_in";
        UserId userId;
        QEL_RECORD(LoggedIn, userId)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct MatchFinished {
        static constexpr std::string_view eventName = "match_finished";
        Handle<CharacterDataAsset> character;
        Handle<RangedWeaponDataAsset> weapon;
        /// Also for a draw.
        bool won = false;
        std::int32_t score = 0;
        Handle<MapAsset> map;
        bool online = false;
        GameMode gameMode{};
        Option<CampaignStage> maybeCampaignStage;
        QEL_RECORD(MatchFinished, character, weapon, won, score, map, online, gameMode, maybeCampaignStage)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct MatchMapLoaded {
        static constexpr std::string_view eventName = "match_map_loaded";
        // Keeps the fields in the shared struct so that this event and `MatchStarted` cannot drift
        // apart. They remain separate types because the type decides the event name.
        MatchStartedParameters _parameters;
        QEL_RECORD(MatchMapLoaded, _parameters)
        void parameters(IGameAnalyticsParams& params) const { _parameters.parameters(params); }
    };
    struct MatchStarted {
        static constexpr std::string_view eventName = "match_started";
        MatchStartedParameters _parameters;
        QEL_RECORD(MatchStarted, _parameters)
        void parameters(IGameAnalyticsParams& params) const { _parameters.parameters(params); }
    };
    struct MatchmakingStarted {
        static constexpr std::string_view eventName = "matchmaking_started";
        std::int32_t matchNumber = 0;
        QEL_RECORD(MatchmakingStarted, matchNumber)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct PlayedTime {
        static constexpr std::string_view eventName = "played_time";
        std::int32_t minutes = 0;
        QEL_RECORD(PlayedTime, minutes)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct PlayerLevelReached {
        // The "_v2" is part of the name sent, although the type's name does not show it.
        static constexpr std::string_view eventName = "player_level_reached_v2";
        std::int32_t level = 0;
        QEL_RECORD(PlayerLevelReached, level)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct ResolutionDrop {
        static constexpr std::string_view eventName = "resolution_drop";
        /// Pixels, when the match view was built.
        std::pair<std::int32_t, std::int32_t> originalResolution;
        // Sent as a double, since the parameter interface has no float.
        float droppedTo = 0;
        std::int32_t framerate = 0;
        Handle<MapAsset> map;
        bool online = false;
        std::int32_t characters = 0;
        QEL_RECORD(ResolutionDrop, originalResolution, droppedTo, framerate, map, online, characters)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct Retention {
        static constexpr std::string_view eventName = "retention";
        std::int32_t day = 0;
        QEL_RECORD(Retention, day)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct RewardedAd {
        static constexpr std::string_view eventName = "rewarded_ad";
        std::string stage, placement;
        QEL_RECORD(RewardedAd, stage, placement)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct ScoreReachedFirstTime {
        static constexpr std::string_view eventName = "score_reached_first_time";
        std::int32_t score = 0;
        QEL_RECORD(ScoreReachedFirstTime, score)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct ScreenOpened {
        static constexpr std::string_view eventName = "screen_opened";
        std::string screen;
        QEL_RECORD(ScreenOpened, screen)
        void parameters(IGameAnalyticsParams& params) const;
    };
    /// Named and filled by the server's game configuration. A key in two maps is written twice.
    struct ServerGameConfigEvent {
        // The four maps are written in the order declared here: ints, doubles, texts, bools. They
        // are shared and constant, so copying the event, as a delayed Facebook send does, does not
        // copy the entries.
        ServerParams<std::int32_t> intParams;
        ServerParams<double> doubleParams;
        ServerParams<std::string> stringParams;
        ServerParams<bool> boolParams;
        // Takes the place of a static `eventName`: `GameEvent::name` returns this field because
        // the struct has no fixed name.
        std::string name;
        QEL_RECORD(ServerGameConfigEvent, intParams, doubleParams, stringParams, boolParams, name)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct SessionStarted {
        static constexpr std::string_view eventName = "session_started";
        std::int32_t sessionNumber = 0;
        QEL_RECORD(SessionStarted, sessionNumber)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct ShopOfferBought {
        static constexpr std::string_view eventName = "shop_offer_bought";
        std::int32_t count = 0;
        // Only the kind of offer is sent, as a text such as "weapon", not which item was bought.
        // Equality still takes the whole offer into account.
        ConcreteShopOffer offer;
        QEL_RECORD(ShopOfferBought, count, offer)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct SimpleCounterEvent {
        std::int32_t count = 0;
        std::string name;
        // The name comes first in the call although `count` is declared first:
        // `SimpleCounterEvent("x", 3)` is sent as event "x" with count 3.
        SimpleCounterEvent(std::string name, std::int32_t count) : count(count), name(std::move(name)) {}
        QEL_RECORD(SimpleCounterEvent, count, name)
        void parameters(IGameAnalyticsParams& params) const;
    };
    // For events that need no parameters. The name is a run-time field, so a new event of this
    // sort needs no new type.
    struct SimpleEvent {
        std::string name;
        QEL_RECORD(SimpleEvent, name)
        void parameters(IGameAnalyticsParams&) const {}
    };
    // Has the same shape as `SimpleEvent` but is a different alternative of the variant, so two
    // events with one name, one of each kind, are not equal.
    struct SimpleNamedEvent {
        std::string name;
        QEL_RECORD(SimpleNamedEvent, name)
        void parameters(IGameAnalyticsParams&) const {}
    };
    struct TechnologyFloorReachedFirstTime {
        static constexpr std::string_view eventName = "technology_floor_reached_first_time";
        UpgradableType type{};
        // Sent under the key "floor", not "level".
        std::int32_t level = 0;
        QEL_RECORD(TechnologyFloorReachedFirstTime, type, level)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct TutorialMapLoaded {
        static constexpr std::string_view eventName = "tutorial_map_loaded";
        Handle<MapAsset> map;
        QEL_RECORD(TutorialMapLoaded, map)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct TutorialProgress {
        static constexpr std::string_view eventName = "tutorial_progress";
        Handle<MapAsset> map;
        // Decides the "stage" parameter: false is sent as "started", true as "finished".
        bool finished = false;
        QEL_RECORD(TutorialProgress, map, finished)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct TutorialStep {
        static constexpr std::string_view eventName = "tutorial_step";
        Handle<MapAsset> map;
        std::string step;
        QEL_RECORD(TutorialStep, map, step)
        void parameters(IGameAnalyticsParams& params) const;
    };
    struct UsernameConfirmed {
        static constexpr std::string_view eventName = "username_confirmed";
        std::string username;
        QEL_RECORD(UsernameConfirmed, username)
        void parameters(IGameAnalyticsParams& params) const;
    };
    /// Equal only to itself.
    struct UsernameSelected {
        static constexpr std::string_view eventName = "username_selected";
        // By address, as in `DevelopmentBuild`, so a copy does not compare equal.
        bool operator==(const UsernameSelected& other) const { return this == &other; }
        std::int32_t GetHashCode() const { return 0; }
        std::string ToString() const { return "UsernameSelected"; }
        void parameters(IGameAnalyticsParams&) const {}
    };
    struct WeaponUnlocked {
        // The name sent says "starter_weapon", unlike the type, and its one parameter is
        // "starter_weapons_owned".
        static constexpr std::string_view eventName = "starter_weapon_unlocked";
        std::int32_t starterWeaponsOwned = 0;
        QEL_RECORD(WeaponUnlocked, starterWeaponsOwned)
        void parameters(IGameAnalyticsParams& params) const;
    };

    using Kind =
        std::variant<AutoMoveToggled, CharacterUnlocked, DevelopmentBuild, GoogleSignInCompleted, GoogleSignInStarted,
                     LoggedIn, MatchFinished, MatchMapLoaded, MatchStarted, MatchmakingStarted, PlayedTime,
                     PlayerLevelReached, ResolutionDrop, Retention, RewardedAd, ScoreReachedFirstTime, ScreenOpened,
                     ServerGameConfigEvent, SessionStarted, ShopOfferBought, SimpleCounterEvent, SimpleEvent,
                     SimpleNamedEvent, TechnologyFloorReachedFirstTime, TutorialMapLoaded, TutorialProgress,
                     TutorialStep, UsernameConfirmed, UsernameSelected, WeaponUnlocked>;
    // The event's whole state. A new kind must be listed in the variant and offer `parameters`,
    // `==`, `GetHashCode`, a text form and either a static `eventName` or a `name` field; the
    // visits fail to compile otherwise.
    Kind kind;

    // Not explicit, so a kind can be passed straight to a function that takes a `GameEvent`, as in
    // `logEvent(GameEvent::Retention{...})`. The constraint turns away types that the variant
    // cannot be built from.
    template <class K>
    requires std::is_constructible_v<Kind, K> GameEvent(K kind) : kind(std::move(kind)) {}

    // Returned by value, because some kinds have a static name and others hold theirs in the event
    // itself.
    std::string name() const;
    /// The same calls, in the same order, every time.
    void parameters(IGameAnalyticsParams& params) const;

    /// Of the same kind, with equal fields.
    bool operator==(const GameEvent& other) const { return kind == other.kind; }
    // Agrees with `==` as long as each kind's own hash agrees with its own comparison.
    std::int32_t GetHashCode() const;
    std::string ToString() const;
};

} // namespace game
