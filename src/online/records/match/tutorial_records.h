/*
 * Holds small request and response records, and three kinds of stage behind one read-only
 * interface. Stages are normally made by the parsers and passed on as shared pointers to const, so
 * holders can share one without it changing under them. Code that needs just the mode, map, level
 * or text calls the interface; code that needs the bots or the teacher goes through a matcher. The
 * two matchers differ on null: voidMatch does nothing, while match throws.
 */
#pragma once

#include <functional>
#include <memory>

#include "core/json/json_node.h"
#include "online/base.h"
#include "progression/metagame/economy/counters.h"
#include "progression/metagame/economy/rewards.h"
#include "progression/metagame/tutorials.h"
#include "records/matched/matched.h"

// The records of tutorials and campaign stages: the passed tutorial and its rewards, the launched stage, and the
// stages of the tutorial sequence.

namespace online {

namespace TutorialPassed {

// A default request holds no flag at all, so one must be set before toJsonObject is called, which
// would throw otherwise.
struct Request {
    /// Exactly one flag.
    TutorialsPassed tutorialPassed{};
    QEL_RECORD(Request, tutorialPassed)

    /// {"type": the flag's text}; throws for a value that is not one flag.
    JsonObject toJsonObject() const;
};

// Read from an object with the key "rewards".
struct Response {
    Rewards rewards;
    QEL_RECORD(Response, rewards)

    static const ConfigParser<Response>& parser();
};

} // namespace TutorialPassed

namespace LaunchCampaign {

// Wraps the stage number in a type of its own, so a bare stage is not taken for a request.
struct Request {
    CampaignStage stage;
    QEL_RECORD(Request, stage)

    /// {"stage": the number}.
    JsonObject toJsonObj() const;
};

} // namespace LaunchCampaign

/// A stage of the tutorial sequence.
class ITutorialStage {
public:
    virtual ~ITutorialStage() = default;
    // Each stage answers with the general mode; those that hold a narrower team or non-team mode
    // convert it on each call.
    virtual GameMode gameMode() const = 0;
    // The reference points into the stage and is good only while the stage lives, so keep the
    // shared pointer or copy the text.
    virtual const std::string& mapGuid() const = 0;
    // Level 0 from stages that carry no requirement of their own.
    virtual Level minPlayerLevel() const = 0;
    virtual std::string ToString() const = 0;
};

using ITutorialStagePtr = std::shared_ptr<const ITutorialStage>;

namespace TutorialStage {

using qel::replays::matched::BotData;

// The mode is fixed by the class and not read from the input; the one opponent or helper it can
// name is the teacher, who may be absent.
class Tutorial final : public ITutorialStage {
public:
    Tutorial(std::string mapGuid, Option<BotData> teacher)
        : mapGuid_(std::move(mapGuid)), teacher_(std::move(teacher)) {}

    // Does not look at "type", so it accepts any object with fitting keys; the common parser below
    // is what chooses by type. The same holds for the other two stage classes.
    static const ConfigParser<std::shared_ptr<const Tutorial>>& parser();

    GameMode gameMode() const override { return GameMode::Tutorial; }
    const std::string& mapGuid() const override { return mapGuid_; }
    Level minPlayerLevel() const override { return Level(0); }
    const Option<BotData>& teacher() const { return teacher_; }
    std::string ToString() const override;

private:
    std::string mapGuid_;
    Option<BotData> teacher_;
};

// A match without sides, so all its bots stand in one list.
class NonTeamTutorialMatch final : public ITutorialStage {
public:
    NonTeamTutorialMatch(NonTeamGameMode gameMode, ImmutableArray<BotData> bots, std::string mapGuid)
        : gameMode_(gameMode), bots_(std::move(bots)), mapGuid_(std::move(mapGuid)) {}

    static const ConfigParser<std::shared_ptr<const NonTeamTutorialMatch>>& parser();

    // The general mode for callers that treat all stages alike; nonTeamGameMode gives the value as
    // it was read.
    GameMode gameMode() const override { return NonTeamGameModeExts::toGameMode(gameMode_); }
    NonTeamGameMode nonTeamGameMode() const { return gameMode_; }
    const ImmutableArray<BotData>& bots() const { return bots_; }
    const std::string& mapGuid() const override { return mapGuid_; }
    Level minPlayerLevel() const override { return Level(0); }
    std::string ToString() const override;

private:
    NonTeamGameMode gameMode_;
    ImmutableArray<BotData> bots_;
    std::string mapGuid_;
};

// A match of two sides, with the bots kept apart by side, and the only stage whose minimum level
// comes from the input.
class TeamTutorialMatch final : public ITutorialStage {
public:
    // Both bot lists have the same type, so the compiler does not notice them swapped: the
    // player's side comes first, then the enemy's.
    TeamTutorialMatch(Level minPlayerLevel, TeamGameMode gameMode, ImmutableArray<BotData> playerBots,
                      ImmutableArray<BotData> enemyBots, std::string mapGuid)
        : minPlayerLevel_(minPlayerLevel),
          gameMode_(gameMode),
          playerBots_(std::move(playerBots)),
          enemyBots_(std::move(enemyBots)),
          mapGuid_(std::move(mapGuid)) {}

    static const ConfigParser<std::shared_ptr<const TeamTutorialMatch>>& parser();

    GameMode gameMode() const override { return TeamGameModeExts::toGameMode(gameMode_); }
    TeamGameMode teamGameMode() const { return gameMode_; }
    const ImmutableArray<BotData>& playerBots() const { return playerBots_; }
    const ImmutableArray<BotData>& enemyBots() const { return enemyBots_; }
    const std::string& mapGuid() const override { return mapGuid_; }
    // Returns the level as read, where the other two stages answer with a constant.
    Level minPlayerLevel() const override { return minPlayerLevel_; }
    std::string ToString() const override;

private:
    // Set once by the constructor; with no setter in the class, a stage can be read from several
    // holders without changing.
    Level minPlayerLevel_;
    TeamGameMode gameMode_;
    ImmutableArray<BotData> playerBots_;
    ImmutableArray<BotData> enemyBots_;
    std::string mapGuid_;
};

/// By "type": "tutorial", "non-team-tutorial-match" or "team-tutorial-match".
const ConfigParser<ITutorialStagePtr>& parser();
// Reads a list whose elements each go through the parser above, so an unknown "type" in one of
// them is an error there too.
const ConfigParser<ImmutableList<ITutorialStagePtr>>& listParser();

} // namespace TutorialStage

namespace ITutorialStageMatcher {

/// Runs the action of the stage's case; nothing for null or a value of no case.
void voidMatch(const ITutorialStage* stage, const std::function<void(const TutorialStage::Tutorial&)>& tutorial,
               const std::function<void(const TutorialStage::NonTeamTutorialMatch&)>& nonTeam,
               const std::function<void(const TutorialStage::TeamTutorialMatch&)>& team);

/// Null or a value of no case throws `ArgumentOutOfRangeException` on "obj".
template <class F1, class F2, class F3>
auto match(const ITutorialStage* stage, F1 tutorial, F2 nonTeam, F3 team) {
    // The return type is deduced, so the three actions must return exactly the same type or the
    // call does not compile; all of them may return void.
    if (const auto* s = dynamic_cast<const TutorialStage::Tutorial*>(stage)) return tutorial(*s);
    if (const auto* s = dynamic_cast<const TutorialStage::NonTeamTutorialMatch*>(stage)) return nonTeam(*s);
    if (const auto* s = dynamic_cast<const TutorialStage::TeamTutorialMatch*>(stage)) return team(*s);
    // Null gets here because each cast of it fails, and is named "null" in the error; a further
    // stage class would also end here until it has a test above.
    throw ArgumentOutOfRangeException("Should never reach this", "obj", stage ? stage->ToString() : "null");
}

} // namespace ITutorialStageMatcher
} // namespace online
