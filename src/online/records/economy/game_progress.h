#pragma once

#include "core/collections/immutable_dictionary.h"
#include "core/collections/non_empty.h"
#include "online/base.h"
#include "progression/metagame/economy/level_rewards.h"
#include "progression/metagame/tutorials.h"

// How the player's progression opens the game: the first tutorials, the modes and when they unlock, level rewards.

namespace online {

/// The tutorial match that opens a team mode, and from which player level the mode can be played.
struct GameModeTutorial {
    Level unlocksAt;
    MapGuid map;
    Rewards rewards;
    ImmutableArray<qel::replays::matched::BotData> playerBots;
    ImmutableArray<qel::replays::matched::BotData> enemyBots;

    QEL_RECORD(GameModeTutorial, unlocksAt, map, rewards, playerBots, enemyBots)

    static const ConfigParser<GameModeTutorial>& parser();
};

struct GameProgress {
    TutorialDefinition intro;
    TutorialDefinition startingGameModeTutorial;
    /// Open from the start.
    TeamGameMode startingGameMode{};
    /// A mode without an entry is not offered.
    ImmutableDictionary<TeamGameMode, GameModeTutorial> gameModeTutorials;
    ImmutableArray<LevelReward> levelRewards;
    QEL_RECORD(GameProgress, intro, startingGameModeTutorial, startingGameMode, gameModeTutorials, levelRewards)

    /// An object keyed by team-mode texts.
    static const ConfigParser<ImmutableDictionary<TeamGameMode, GameModeTutorial>>& gameModeTutorialsParser();
    static const ConfigParser<GameProgress>& parser();

    /// The starting mode and every mode whose tutorial is passed; never empty.
    NonEmpty<ImmutableHashSet<TeamGameMode>> unlockedGameModes(TutorialsPassed tutorialsPassed) const;
};

} // namespace online
