/*
 * Writes the requests for a passed tutorial and a launched campaign stage, and reads the rewards
 * and the tutorial stages that come back. Each stage class has a parser for its own keys; the
 * common parser picks one of them by "type" and runs it on the same node. The stages come out as
 * shared pointers to the interface, from which the matcher at the end recovers the class.
 */
#include "online/records/match/tutorial_records.h"

#include "core/json/collection_parsers.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online {
namespace {

namespace Parsers = qel::replays::Parsers;
using TutorialStage::BotData;

/// Bots have no text form of their own.
std::string botsText(const ImmutableArray<BotData>& bots) {
    // The text is empty only before the first bot, so the separator goes between bots and not in
    // front: ratings shown as 100 and 200 give "[BotData(100), BotData(200)]", and no bots give
    // "[]".
    std::string text;
    for (const auto& bot : bots) text.append(text.empty() ? "" : ", ").append(format("BotData({0})", bot.mmr));
    return "[" + text + "]";
}

// Lifts a parser of one stage class to the interface pointer, so that the three can be used alike.
// The new parser is returned by value, and the caller must keep it.
template <class Stage>
ConfigParser<ITutorialStagePtr> asStage(const ConfigParser<std::shared_ptr<const Stage>>& parser) {
    return parser.map([](std::shared_ptr<const Stage> stage) -> ITutorialStagePtr { return stage; });
}

} // namespace

JsonObject TutorialPassed::Request::toJsonObject() const {
    JsonObject object;
    object.set("type", TutorialsPassed_::str(tutorialPassed));
    return object;
}

const ConfigParser<TutorialPassed::Response>& TutorialPassed::Response::parser() {
    return objectParser([](const Config& c) { return Response{c.get("rewards", Rewards::parser())}; });
}

JsonObject LaunchCampaign::Request::toJsonObj() const {
    JsonObject object;
    // Writes the bare number held in the stage, not an object around it.
    object.set("stage", stage.s);
    return object;
}

namespace TutorialStage {

const ConfigParser<std::shared_ptr<const Tutorial>>& Tutorial::parser() {
    return objectParser([](const Config& c) {
        // Read into a local first, since the order in which call arguments are evaluated is not
        // fixed; "map" is thus read before "teacher" each time.
        auto map = c.getString("map");
        return std::make_shared<const Tutorial>(std::move(map), c.get("teacher", BotData::optParser()));
    });
}

std::string Tutorial::ToString() const {
    // An absent teacher is shown as None; the rating is fetched only when there is one.
    return format("Tutorial(teacher: {0}, mapGuid: {1})",
                  teacher_ ? format("BotData({0})", teacher_.get().mmr) : "None", mapGuid_);
}

const ConfigParser<std::shared_ptr<const NonTeamTutorialMatch>>& NonTeamTutorialMatch::parser() {
    return objectParser([](const Config& c) {
        const auto mode = c.get("mode", Parsers::nonTeamGameMode());
        auto bots = c.get("bots", BotData::arrayParser());
        // Mode and bots are already read by now, so "map" comes last whatever the order of the
        // arguments.
        return std::make_shared<const NonTeamTutorialMatch>(mode, std::move(bots), c.getString("map"));
    });
}

std::string NonTeamTutorialMatch::ToString() const {
    return format("NonTeamTutorialMatch(gameMode: {0}, bots: {1}, mapGuid: {2})", gameMode_, botsText(bots_), mapGuid_);
}

const ConfigParser<std::shared_ptr<const TeamTutorialMatch>>& TeamTutorialMatch::parser() {
    return objectParser([](const Config& c) {
        // Of the three stages, only this one reads a minimum level.
        const Level level(c.getUInt("minPlayerLevel"));
        const auto mode = c.get("mode", Parsers::teamGameMode());
        auto playerBots = c.get("playerBots", BotData::arrayParser());
        auto enemyBots = c.get("enemyBots", BotData::arrayParser());
        return std::make_shared<const TeamTutorialMatch>(level, mode, std::move(playerBots), std::move(enemyBots),
                                                         c.getString("map"));
    });
}

std::string TeamTutorialMatch::ToString() const {
    return format(
        "TeamTutorialMatch(minPlayerLevel: {0}, gameMode: {1}, playerBots: {2}, enemyBots: {3}, mapGuid: "
        "{4})",
        minPlayerLevel_, gameMode_, botsText(playerBots_), botsText(enemyBots_), mapGuid_);
}

const ConfigParser<ITutorialStagePtr>& parser() {
    return objectParser([](const ConfigPath& path, const Config& c) -> ITutorialStagePtr {
        // The lifted parsers are built on the first stage read and reused for each later one.
        static const auto& tutorial = immortal(asStage(Tutorial::parser()));
        static const auto& nonTeam = immortal(asStage(NonTeamTutorialMatch::parser()));
        static const auto& team = immortal(asStage(TeamTutorialMatch::parser()));
        const auto type = c.getString("type");
        // Runs the chosen parser on this same node and path. It gives its error as a value, while
        // the function around it returns a plain stage, so the error has to be thrown to get out.
        const auto read = [&](const ConfigParser<ITutorialStagePtr>& stage) {
            auto result = stage(path, c.root());
            if (result.isLeft()) throw ConfigFetchException(result.unsafeGetLeft());
            return takeRight(result);
        };
        if (type == "tutorial") return read(tutorial);
        if (type == "non-team-tutorial-match") return read(nonTeam);
        if (type == "team-tutorial-match") return read(team);
        // The text must match exactly, in case as well: "Tutorial" ends here.
        throw ArgumentOutOfRangeException("unknown value", "type", type);
    });
}

const ConfigParser<ImmutableList<ITutorialStagePtr>>& listParser() {
    // Each element picks its class by its own "type", so one list may mix all three.
    static const auto& list = immortal(Config::immutableListParser(parser()));
    return list;
}

} // namespace TutorialStage

void ITutorialStageMatcher::voidMatch(const ITutorialStage* stage,
                                      const std::function<void(const TutorialStage::Tutorial&)>& tutorial,
                                      const std::function<void(const TutorialStage::NonTeamTutorialMatch&)>& nonTeam,
                                      const std::function<void(const TutorialStage::TeamTutorialMatch&)>& team) {
    // Null fails all three casts and runs no action; the classes are final, so no stage can match
    // two of them.
    if (const auto* s = dynamic_cast<const TutorialStage::Tutorial*>(stage)) return tutorial(*s);
    if (const auto* s = dynamic_cast<const TutorialStage::NonTeamTutorialMatch*>(stage)) return nonTeam(*s);
    if (const auto* s = dynamic_cast<const TutorialStage::TeamTutorialMatch*>(stage)) return team(*s);
}

} // namespace online
