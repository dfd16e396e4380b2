#pragma once

#include <functional>

#include "core/time/unix_time.h"
#include "game/base.h"
#include "platform/engine/scene/handle.h"
#include "reactive/futures/future.h"
#include "records/quests/daily_quests.h"
#include "sim/data/match/match_results.h"
#include "sim/values/duration.h"

namespace kestrum {
class Sprite;
}

namespace game {

/// The analytics sink of the process.
class IGameAnalytics;

/// What the local input scheme is built with besides its asset.
struct LocalInputArgs {
    /// The auto-move button is offered.
    bool autoMoveAvailable = true;
    std::shared_ptr<IGameAnalytics> analytics;

    QEL_RECORD(LocalInputArgs, autoMoveAvailable, analytics)
};

enum class ShowInGameStats : std::uint8_t { None, Ping, FPS, PingAndFPS };
QEL_ENUM_NAMES(ShowInGameStats, None, Ping, FPS, PingAndFPS)

/// What the starter of a match hands the map loader with the descriptor: how the match reports back, what it
/// counts and how its HUD looks.
struct MatchSettings {
    struct TimeLimits {
        /// When the regular time ends, by the wall clock.
        UnixTime matchEndsAt;
        /// Frames at 60 a second.
        detrix::Duration overtimeDuration;

        QEL_RECORD(TimeLimits, matchEndsAt, overtimeDuration)
    };

    /// Once, at the first view update in which the match has started; none for a match without a time limit.
    using GameStarted = std::shared_ptr<const std::function<void(const Option<TimeLimits>&)>>;
    /// At the end, with a future that completes once the finish screen is closed. What it returns completes once what
    /// follows the match is ready for the player to leave (its report settled): the finish screen's loading view shows
    /// until then, and only then does its exit shade come over it, so that a slow line shows that view and not a
    /// dark screen. It must not wait for the finish screen.
    using GameFinished = std::shared_ptr<const std::function<Future<Unit>(const MatchResults&, const Future<Unit>&)>>;
    using MapLoaded = std::shared_ptr<const std::function<void()>>;
    /// Once, a frame after the match's view failed to build, with why: the loading screen would stay for ever, so the
    /// caller takes the player elsewhere. None leaves the failure in the log alone.
    using LoadFailed = std::shared_ptr<const std::function<void(const std::string&)>>;
    /// The rank's icon; null for none.
    using GetIconForRank = std::shared_ptr<const std::function<Handle<kestrum::Sprite>(MMR)>>;

    GameStarted onGameStarted;
    GameFinished onGameFinished;
    MapLoaded onMapLoaded;
    LoadFailed onLoadFailed;
    std::shared_ptr<IGameAnalytics> analytics;
    bool isTestMode = false;
    std::shared_ptr<qel::replays::daily_quests::DailyQuestsProgress> dailyQuests;
    ShowInGameStats showInGameStats = ShowInGameStats::None;
    GetIconForRank getIconForRank;
    bool showLevels = true;
    bool showBotIcons = false;
    LocalInputArgs localInputArgs;

    QEL_RECORD(MatchSettings, onGameStarted, onGameFinished, onMapLoaded, onLoadFailed, analytics, isTestMode,
               dailyQuests, showInGameStats, getIconForRank, showLevels, showBotIcons, localInputArgs)

    /// Callbacks that do nothing, shared by every read; empty quests; a sink of its own that sends nothing.
    static MatchSettings empty();

    MatchSettings copy(Option<GameStarted> onGameStarted = None, Option<GameFinished> onGameFinished = None,
                       Option<GetIconForRank> getIconForRank = None, Option<bool> showLevels = None,
                       Option<bool> showBotIcons = None) const;

    /// Wraps `action` as a callback; callbacks compare by identity.
    static GameStarted gameStarted(std::function<void(const Option<TimeLimits>&)> action);
    static GameFinished gameFinished(std::function<Future<Unit>(const MatchResults&, const Future<Unit>&)> action);
    static MapLoaded mapLoaded(std::function<void()> action);
    static LoadFailed loadFailed(std::function<void(const std::string&)> action);
};

} // namespace game
