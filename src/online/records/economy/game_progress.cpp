/*
 * Reads the progression settings from the server's configuration and works out which team modes a
 * player has open. GameProgress::parser reads its keys in turn and leaves the per-mode tutorials
 * to gameModeTutorialsParser, which uses GameModeTutorial::parser for the values.
 * unlockedGameModes then joins the parsed starting mode with the tutorials the player has passed.
 */
#include "online/records/economy/game_progress.h"

#include "core/exts/enum_utils.h"
#include "core/json/collection_parsers.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online {
using qel::replays::matched::BotData;

const ConfigParser<GameModeTutorial>& GameModeTutorial::parser() {
    return objectParser([](const Config& c) {
        GameModeTutorial tutorial;
        tutorial.unlocksAt = Level(c.getUInt("unlocksAt"));
        tutorial.map = c.get("map", MapGuid::parser());
        tutorial.rewards = c.get("rewards", Rewards::parser());
        tutorial.playerBots = c.get("playerBots", BotData::arrayParser());
        tutorial.enemyBots = c.get("enemyBots", BotData::arrayParser());
        return tutorial;
    });
}

const ConfigParser<ImmutableDictionary<TeamGameMode, GameModeTutorial>>& GameProgress::gameModeTutorialsParser() {
    // Built on the first call; later calls return the same parser.
    static const auto& parser =
        immortal(Config::immutableDictParser(qel::replays::Parsers::teamGameMode(), GameModeTutorial::parser()));
    return parser;
}

const ConfigParser<GameProgress>& GameProgress::parser() {
    return objectParser([](const Config& c) {
        GameProgress progress;
        progress.intro = c.get("intro", TutorialDefinition::parser());
        progress.startingGameModeTutorial = c.get("startingGameModeTutorial", TutorialDefinition::parser());
        progress.startingGameMode = c.get("startingGameMode", qel::replays::Parsers::teamGameMode());
        progress.gameModeTutorials = c.get("gameModeTutorials", gameModeTutorialsParser());
        progress.levelRewards = c.get("levelRewards", LevelReward::arrayParser());
        return progress;
    });
}

// Consults neither gameModeTutorials nor unlocksAt, so a passed tutorial counts even if its mode
// has no entry.
NonEmpty<ImmutableHashSet<TeamGameMode>> GameProgress::unlockedGameModes(TutorialsPassed tutorialsPassed) const {
    std::vector<TeamGameMode> passed;
    for (const auto mode : EnumUtils::GetValues<TeamGameMode>()) {
        if (TutorialsPassed_::isModeTutorialPassed(tutorialsPassed, mode)) passed.push_back(mode);
    }
    // The starting mode goes in apart from the list, so the set has an element even when no
    // tutorial is passed. If its own tutorial is passed too, the set still holds it once.
    return NonEmpty<>::hashSet(startingGameMode, passed);
}

} // namespace online
