/*
 * Keeps the passed tutorials as bits of one integer, with helpers that combine and test such sets,
 * and describes a tutorial by its map, rewards and enemy bots. To test a game mode, it is first
 * turned into its flag, which is then looked up in the set.
 */
#pragma once

#include "progression/data/map_guid.h"
#include "progression/metagame/economy/rewards.h"
#include "records/matched/matched.h"

namespace game {

/// A set of flags.
enum class TutorialsPassed : std::int32_t {
    // Each flag is its own power of two, so that sets combine without overlap; the next free bit
    // is 128.
    Intro = 1,
    Harvest = 2,
    BombingRun = 4,
    CaptureTheFlag = 8,
    Payload = 16,
    TeamDeathMatch = 32,
    Conquest = 64
};
QEL_ENUM_NAMES(TutorialsPassed, Intro, Harvest, BombingRun, CaptureTheFlag, Payload, TeamDeathMatch, Conquest)

constexpr TutorialsPassed operator|(TutorialsPassed a, TutorialsPassed b) {
    return static_cast<TutorialsPassed>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

namespace TutorialsPassed_ {

const ConfigParser<TutorialsPassed>& parser();

/// Whether the two share a flag.
constexpr bool isPassed(TutorialsPassed passed, TutorialsPassed toCheck) {
    // With 5 passed, checking 4 gives 4 and so true, while checking 2 gives 0 and so false. A zero
    // `toCheck` never counts as passed.
    return (static_cast<std::int32_t>(passed) & static_cast<std::int32_t>(toCheck)) != 0;
}
constexpr bool introPassed(TutorialsPassed passed) { return isPassed(passed, TutorialsPassed::Intro); }

TutorialsPassed toTutorialsPassed(TeamGameMode gameMode);
inline bool isModeTutorialPassed(TutorialsPassed passed, TeamGameMode gameMode) {
    return isPassed(passed, toTutorialsPassed(gameMode));
}

/// How the server names one flag; throws for any other set.
std::string str(TutorialsPassed t);

} // namespace TutorialsPassed_

struct TutorialDefinition {
    MapGuid map;
    Rewards rewards;
    ImmutableList<qel::replays::matched::BotData> enemyBots;
    QEL_RECORD(TutorialDefinition, map, rewards, enemyBots)

    static const ConfigParser<TutorialDefinition>& parser();
};

} // namespace game
