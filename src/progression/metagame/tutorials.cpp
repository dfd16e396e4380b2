/*
 * Converts tutorial progress between its forms: an integer in config to a flag set, a game mode to
 * its tutorial's flag, and one flag to its text name. It also builds the parser for a tutorial's
 * definition from the parsers of its fields. Neither switch has a default, so an unmatched value
 * falls through to the failure call below it.
 */
#include "progression/metagame/tutorials.h"

#include "core/json/collection_parsers.h"
#include "progression/metagame/parsing.h"

namespace game {

const ConfigParser<TutorialsPassed>& TutorialsPassed_::parser() {
    // The integer is the sum of the flags: 5 reads as Intro (1) with BombingRun (4).
    static const auto& parser = immortal(Config::intParser().mapTo<TutorialsPassed>());
    return parser;
}

// Never returns Intro, as no game mode maps to it.
TutorialsPassed TutorialsPassed_::toTutorialsPassed(TeamGameMode gameMode) {
    switch (gameMode) {
        case TeamGameMode::BombingRun: return TutorialsPassed::BombingRun;
        case TeamGameMode::CaptureTheFlag: return TutorialsPassed::CaptureTheFlag;
        case TeamGameMode::Payload: return TutorialsPassed::Payload;
        case TeamGameMode::Harvest: return TutorialsPassed::Harvest;
        case TeamGameMode::TeamDeathmatch: return TutorialsPassed::TeamDeathMatch;
        case TeamGameMode::Conquest: return TutorialsPassed::Conquest;
    }
    failUnknownValue("gameMode", gameMode);
}

std::string TutorialsPassed_::str(TutorialsPassed t) {
    switch (t) {
        case TutorialsPassed::Intro: return "intro";
        case TutorialsPassed::Harvest: return "harvest";
        case TutorialsPassed::BombingRun: return "bombing-run";
        case TutorialsPassed::CaptureTheFlag: return "capture-the-flag";
        case TutorialsPassed::Payload: return "payload";
        case TutorialsPassed::TeamDeathMatch: return "team-deathmatch";
        case TutorialsPassed::Conquest: return "conquest";
    }
    // Zero and combined sets end here, such as 3 for Intro with Harvest, since each case matches a
    // single flag.
    failUnknownValue("t", t);
}

const ConfigParser<TutorialDefinition>& TutorialDefinition::parser() {
    return objectParser([](const Config& c) {
        return TutorialDefinition{
            c.get("map", MapGuid::parser()), c.get("rewards", Rewards::parser()),
            c.get("enemyBots", Config::immutableListParser(qel::replays::matched::BotData::parser()))};
    });
}

} // namespace game
