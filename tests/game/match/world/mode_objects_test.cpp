#include "game/match/world/mode_objects.h"

#include "game/match/world/team_components.h"
#include "game/support/game_test.h"
#include "platform/engine/content/resources.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Counts its firings, and may do something more.
class CountingEvent final : public CodeEvent {
public:
    int fired = 0;
    std::function<void()> also;
    void onEvent() override {
        ++fired;
        if (also) also();
    }
};

class ModeObjectsTest : public GameTest {
protected:
    template <class T>
    Handle<T> fromTemplate(std::string_view path) {
        return instantiate(Resources::load<SceneNode>(path))->template getComponentInChildren<T>(true);
    }

    Handle<CountingEvent> counter() { return SceneNode::create("Event")->addComponent<CountingEvent>(); }
};

TEST_F(ModeObjectsTest, ACtfGateShowsWhereItsFlagIsAndRestartsTheNodeOfTheOtherSideOnAScore) {
    const auto gate = fromTemplate<CTFGate>("templates/world/gate");
    step();
    EXPECT_FALSE(gate->yourTeamScored->activeSelf());
    EXPECT_FALSE(gate->enemyTeamScored->activeSelf());
    const auto shown = [&] {
        return std::vector{gate->yourFlagIsInBase->activeSelf(), gate->enemyFlagIsInBase->activeSelf(),
                           gate->yourFlagMissing->activeSelf(), gate->enemyFlagMissing->activeSelf()};
    };
    gate->update(true, {.flagOwner = CTFState::FlagOwner::SpawnPoint});
    EXPECT_THAT(shown(), ElementsAre(true, false, false, false));
    gate->update(false, {.flagOwner = CTFState::FlagOwner::DroppedItem});
    EXPECT_THAT(shown(), ElementsAre(false, false, false, true));
    gate->update(true, {.flagOwner = CTFState::FlagOwner::Character});
    EXPECT_THAT(shown(), ElementsAre(false, false, true, false));

    // As the game has always had it: the scoring team's own gate restarts the enemy's node.
    gate->scored(true);
    EXPECT_FALSE(gate->yourTeamScored->activeSelf());
    EXPECT_TRUE(gate->enemyTeamScored->activeSelf());
    gate->scored(false);
    EXPECT_TRUE(gate->yourTeamScored->activeSelf());
    EXPECT_FALSE(gate->enemyTeamScored->activeSelf());
}

TEST_F(ModeObjectsTest, AModeEntryIncludesOrExcludesByModeAndTeamSize) {
    using Entry = GameModeCodeEvent::GameModeActivateObjects;
    using Type = Entry::Type;
    const auto entry = [](Type type, std::vector<GameMode> modes, std::vector<PlayersInTeam> counts) {
        Entry e;
        e.type = type;
        e.gameModes = std::move(modes);
        e.playerCounts = std::move(counts);
        return e;
    };
    struct Case {
        Entry entry;
        GameMode mode;
        PlayersInTeam players;
        bool enabled;
    };
    const Case cases[] = {
        {entry(Type::Exclude, {}, {}), GameMode::Deathmatch, PlayersInTeam::_2, false},
        {entry(Type::Exclude, {}, {}), GameMode::Payload, PlayersInTeam::_4, false},
        {entry(Type::Include, {}, {}), GameMode::Tutorial, PlayersInTeam::_3, true},
        {entry(Type::Include, {GameMode::Payload}, {PlayersInTeam::_3}), GameMode::Payload, PlayersInTeam::_2, false},
        {entry(Type::Exclude, {GameMode::Payload}, {PlayersInTeam::_3}), GameMode::Payload, PlayersInTeam::_2, true},
        {entry(Type::Include, {GameMode::Payload}, {PlayersInTeam::_3}), GameMode::Payload, PlayersInTeam::_3, true},
        {entry(Type::Include, {GameMode::Payload}, {}), GameMode::Conquest, PlayersInTeam::_3, false},
        {entry(Type::Exclude, {GameMode::Payload}, {}), GameMode::Conquest, PlayersInTeam::_3, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.entry.isEnabled(c.mode, c.players), c.enabled)
            << toText(c.entry.type) << " " << toText(c.mode) << " " << toText(c.players);

    const auto event = SceneNode::create("Modes")->addComponent<GameModeCodeEvent>();
    const auto node = SceneNode::create("OnlyInPayload");
    event->enabledInGameModes.push_back(entry(Type::Include, {GameMode::Payload}, {}));
    event->enabledInGameModes.back().obj = node;
    const auto fired = counter();
    event->onInit.payload.push_back(fired);
    event->init(GameMode::Conquest, PlayersInTeam::_2);
    EXPECT_FALSE(node->activeSelf());
    EXPECT_EQ(fired->fired, 0);
    event->init(GameMode::Payload, PlayersInTeam::_2);
    EXPECT_TRUE(node->activeSelf());
    EXPECT_EQ(fired->fired, 1);
}

TEST_F(ModeObjectsTest, TeamComponentsAreWalkedInACopyInTheOrderTheyCameAndFireAtEveryCall) {
    const auto first = SceneNode::create("First")->addComponent<TeamCodeEvent>();
    const auto second = SceneNode::create("Second")->addComponent<TeamCodeEvent>();
    first->team = Team::A;
    second->team = Team::B;
    std::vector<std::string> order;
    const auto firstA = counter(), secondB = counter();
    firstA->also = [&] {
        order.push_back("first");
        // Leaving the set while it is walked changes nothing for this walk.
        second->setEnabled(false);
    };
    secondB->also = [&] { order.push_back("second"); };
    first->aTeamEvent.push_back(firstA);
    second->bTeamEvent.push_back(secondB);
    TeamComponents::setYourTeam(Team::A);
    EXPECT_THAT(order, ElementsAre("first", "second"));
    EXPECT_FALSE(TeamCodeEvent::instances().contains(second));
    TeamComponents::setYourTeam(Team::A);
    EXPECT_THAT(order, ElementsAre("first", "second", "first"));
}

TEST_F(ModeObjectsTest, AnOutpostPlaysWhatChangedAndShowsItsCaptureRingAboveOnePercent) {
    const auto outpost = fromTemplate<ConquestOutpost>("templates/world/outpost");
    step();
    std::vector<std::pair<std::int32_t, IndicatorType>> numbers;
    ConquestOutpost::Init init(
        outpost, [&](std::int32_t count, Vector2, IndicatorType type) { numbers.emplace_back(count, type); });
    EXPECT_FLOAT_EQ(init.owned()->progressFillRim->fillAmount(), 1);
    EXPECT_EQ(init.owned()->progressFillRim->color(), outpost->noOneColor);

    init.update(ConquestOutpost::Owner::NoOne, 0.01f, true, ConquestOutpost::Owner::NoOne);
    EXPECT_FALSE(init.capturing()->node().activeSelf());
    init.update(ConquestOutpost::Owner::NoOne, 0.0101f, true, ConquestOutpost::Owner::NoOne);
    EXPECT_TRUE(init.capturing()->node().activeSelf());

    init.gainedScore(5, true);
    EXPECT_THAT(numbers, IsEmpty()) << "nobody owns it";

    init.update(ConquestOutpost::Owner::Enemy, 1, false, ConquestOutpost::Owner::Enemy);
    EXPECT_TRUE(outpost->enemyTeamOwn.enabledObjects.front()->activeSelf());
    init.update(ConquestOutpost::Owner::Enemy, 0.4f, true, ConquestOutpost::Owner::YourTeam);
    EXPECT_EQ(init.capturing()->progressFillRim->color(), outpost->yourTeamColor);
    init.update(ConquestOutpost::Owner::YourTeam, 0.4f, true, ConquestOutpost::Owner::YourTeam);
    EXPECT_FLOAT_EQ(init.owned()->progressFillRim->fillAmount(), 1);
    EXPECT_EQ(init.owned()->progressFillBackground->color(), outpost->yourTeamColor);
    EXPECT_EQ(init.owner(), ConquestOutpost::Owner::YourTeam);

    init.gainedScore(5, true);
    init.gainedScore(3, false);
    EXPECT_THAT(numbers, ElementsAre(std::pair{5, IndicatorType::ConquestGainedScoreYourTeam}));
    EXPECT_THROW(outpost->playTakeOwnershipEffects(static_cast<ConquestOutpost::Owner>(7)),
                 ArgumentOutOfRangeException);
}

TEST_F(ModeObjectsTest, ThePayloadFiresTheEventsOfAStateOnceAndShowsWhoMovesIt) {
    const auto payload = SceneNode::create("Cart")->addComponent<Payload>();
    const auto track = instantiate(Resources::load<SceneNode>("templates/world/payload_track"));
    payload->pathVisuals = track->getComponent<PayloadPathVisuals>();
    const auto spawned = counter(), finished = counter(), yours = counter(), enemy = counter(), nobody = counter();
    payload->spawn = {spawned};
    payload->finish = {finished};
    payload->ownerYourTeam = {yours};
    payload->ownerEnemyTeam = {enemy};
    payload->ownerNoTeam = {nobody};
    step();

    for (const auto type :
         {PayloadStateType::Normal, PayloadStateType::Normal, PayloadStateType::Spawning, PayloadStateType::Spawning,
          PayloadStateType::Normal, PayloadStateType::Finished, PayloadStateType::Finished})
        payload->showType(type);
    EXPECT_EQ(spawned->fired, 1);
    EXPECT_EQ(finished->fired, 1);

    payload->updateOwningTeam(None, Team::A);
    EXPECT_EQ(nobody->fired, 0) << "nobody owned it before either";
    payload->updateOwningTeam(some(Team::B), Team::A);
    payload->updateOwningTeam(some(Team::B), Team::A);
    EXPECT_EQ(enemy->fired, 1);
    const auto lights = payload->pathVisuals->pathLights;
    EXPECT_TRUE(lights->ownerEnemyTeam->activeSelf());
    EXPECT_FALSE(lights->ownerYourTeam->activeSelf());
    payload->updateOwningTeam(some(Team::A), Team::A);
    payload->updateOwningTeam(None, Team::A);
    EXPECT_EQ(yours->fired, 1);
    EXPECT_EQ(nobody->fired, 1);
    EXPECT_TRUE(lights->ownerNoTeam->activeSelf());
}

TEST_F(ModeObjectsTest, TheHarvestSpawnShowsItsTimeBeforeTokensAndTheirComing) {
    const auto harvest = fromTemplate<HarvestKestrumData>("templates/world/harvest");
    step();
    harvest->preSpawnTime = detrix::Duration(180);
    const std::int32_t spawnAt = 1000;
    EXPECT_FALSE(harvest->isPreSpawn(819, spawnAt));
    EXPECT_TRUE(harvest->isPreSpawn(820, spawnAt));
    EXPECT_TRUE(harvest->isPreSpawn(999, spawnAt));
    EXPECT_FALSE(harvest->isPreSpawn(1000, spawnAt));

    const auto glow = harvest->onPreSpawn.enabledObjects.front();
    harvest->setInPreSpawn(true, {});
    EXPECT_FALSE(glow->activeSelf()) << "the first call plays nothing";
    harvest->setInPreSpawn(false, {});
    harvest->setInPreSpawn(true, {});
    EXPECT_TRUE(glow->activeSelf());
    harvest->setInPreSpawn(false, {});
    EXPECT_FALSE(glow->activeSelf());
}

} // namespace
} // namespace game
