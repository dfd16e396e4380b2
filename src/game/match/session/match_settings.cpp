/*
 * Bundles what a match reports back to its starter, and gives a neutral set to begin from. A
 * starter takes `empty()`, or settings it already has, and lets `copy` replace chosen parts in a
 * new value. The wrapper functions turn plain functions into the shared, constant callbacks that
 * the settings hold.
 */
#include "game/match/session/match_settings.h"

#include "game/analytics/game_analytics.h"

namespace game {

MatchSettings MatchSettings::empty() {
    // Function-local statics are built once, on the first call, so all empty settings hold the
    // same callback pointers and those compare equal. Wrapping the lambdas at each call would give
    // them a new identity each time.
    static const GameStarted noStart = gameStarted([](const Option<TimeLimits>&) {});
    // Returns a future that is complete already, so whoever waits for what follows the match is
    // not held up.
    static const GameFinished noFinish =
        gameFinished([](const MatchResults&, const Future<Unit>&) { return Future<Unit>::successful(Unit()); });
    static const MapLoaded noMap = mapLoaded([] {});
    static const GetIconForRank noIcon =
        std::make_shared<const std::function<Handle<kestrum::Sprite>(MMR)>>([](MMR) { return nullptr; });
    // `onLoadFailed` is left null here.
    MatchSettings settings;
    settings.onGameStarted = noStart;
    settings.onGameFinished = noFinish;
    settings.onMapLoaded = noMap;
    settings.analytics = std::make_shared<NoOpGameAnalytics>();
    settings.dailyQuests = qel::replays::daily_quests::DailyQuestsProgress::createEmpty();
    settings.getIconForRank = noIcon;
    settings.localInputArgs.analytics = std::make_shared<NoOpGameAnalytics>();
    return settings;
}

MatchSettings MatchSettings::copy(Option<GameStarted> onGameStarted, Option<GameFinished> onGameFinished,
                                  Option<GetIconForRank> getIconForRank, Option<bool> showLevels,
                                  Option<bool> showBotIcons) const {
    // The copy is shallow: the analytics sink and the quest progress stay shared with the source.
    // Each test below asks whether an argument was given, not what it holds, so `showLevels` given
    // as false does turn levels off.
    MatchSettings result = *this;
    if (onGameStarted) result.onGameStarted = onGameStarted.get();
    if (onGameFinished) result.onGameFinished = onGameFinished.get();
    if (getIconForRank) result.getIconForRank = getIconForRank.get();
    if (showLevels) result.showLevels = showLevels.get();
    if (showBotIcons) result.showBotIcons = showBotIcons.get();
    return result;
}

MatchSettings::GameStarted MatchSettings::gameStarted(std::function<void(const Option<TimeLimits>&)> action) {
    return std::make_shared<const std::function<void(const Option<TimeLimits>&)>>(std::move(action));
}

MatchSettings::GameFinished MatchSettings::gameFinished(
    std::function<Future<Unit>(const MatchResults&, const Future<Unit>&)> action) {
    return std::make_shared<const std::function<Future<Unit>(const MatchResults&, const Future<Unit>&)>>(
        std::move(action));
}

MatchSettings::MapLoaded MatchSettings::mapLoaded(std::function<void()> action) {
    return std::make_shared<const std::function<void()>>(std::move(action));
}

MatchSettings::LoadFailed MatchSettings::loadFailed(std::function<void(const std::string&)> action) {
    return std::make_shared<const std::function<void(const std::string&)>>(std::move(action));
}

} // namespace game
