/*
 * Drives the objects that show a game mode in the world, such as gates, outposts, the payload and
 * the harvest spawn, and checks what they switch on, colour or fire. The objects come from their
 * templates or are built by hand, then get their states through direct calls, with no match
 * running. CountingEvent stands in for the events a scene would hook up, and its count tells a
 * change of state from a repeated one. Many checks depend on the calls before them, since the
 * objects remember the last state they showed.
 */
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
        // The count goes up before the extra action, so that action already sees this firing.
        // Calling an empty std::function throws, hence the test for one.
        ++fired;
        if (also) also();
    }
};

/// Counts the times its node turned on.
class Enablings final : public SceneComponent {
public:
    // A node that is turned off and on again within one call looks the same before and after; this
    // count is what gives the restart away.
    int count = 0;

private:
    void onEnable() override { ++count; }
};

class ModeObjectsTest : public GameTest {
protected:
    template <class T>
    Handle<T> fromTemplate(std::string_view path) {
        // The component may sit anywhere below the template's root. The handle refers to a fresh
        // instance, so tests can change it without touching the template.
        return instantiate(Resources::load<SceneNode>(path))->template getComponentInChildren<T>(true);
    }

    Handle<CountingEvent> counter() { return SceneNode::create("Event")->addComponent<CountingEvent>(); }
};

TEST_F(ModeObjectsTest, ACtfGateShowsWhereItsFlagIsAndRestartsTheNodeOfTheOtherSideOnAScore) {
    const auto gate = fromTemplate<CTFGate>("templates/world/gate");
    step();
    EXPECT_FALSE(gate->yourTeamScored->activeSelf());
    EXPECT_FALSE(gate->enemyTeamScored->activeSelf());
    // The order is your flag in base, enemy flag in base, your flag missing, enemy flag missing.
    // Comparing all four at once also proves that the other nodes are off.
    const auto shown = [&] {
        return std::vector{gate->yourFlagIsInBase->activeSelf(), gate->enemyFlagIsInBase->activeSelf(),
                           gate->yourFlagMissing->activeSelf(), gate->enemyFlagMissing->activeSelf()};
    };
    // The first argument tells whether the flag is your team's. At its spawn point a flag is in
    // base; dropped or carried, it counts as missing.
    gate->update(true, {.flagOwner = CTFState::FlagOwner::SpawnPoint});
    EXPECT_THAT(shown(), ElementsAre(true, false, false, false));
    gate->update(false, {.flagOwner = CTFState::FlagOwner::DroppedItem});
    EXPECT_THAT(shown(), ElementsAre(false, false, false, true));
    gate->update(true, {.flagOwner = CTFState::FlagOwner::Character});
    EXPECT_THAT(shown(), ElementsAre(false, false, true, false));

    // As the game has always had it: the scoring team's own gate restarts the enemy's node.
    const auto restarts = gate->enemyTeamScored->addComponent<Enablings>();
    gate->scored(true);
    EXPECT_FALSE(gate->yourTeamScored->activeSelf());
    EXPECT_TRUE(gate->enemyTeamScored->activeSelf());
    // The node is still on from the first score, so a count of 2 needs it to be turned off and on
    // again.
    gate->scored(true);
    EXPECT_EQ(restarts->count, 2) << "a second score plays the node again";
    gate->scored(false);
    EXPECT_TRUE(gate->yourTeamScored->activeSelf());
    EXPECT_FALSE(gate->enemyTeamScored->activeSelf());
}

TEST_F(ModeObjectsTest, AModeEntryIncludesOrExcludesByModeAndTeamSize) {
    using Entry = GameModeCodeEvent::GameModeActivateObjects;
    using Type = Entry::Type;
    // Leaves the entry's object unset, which is enough for isEnabled(); the part with a real node
    // sets it afterwards.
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
    // An empty list matches every mode or team size, so Include with two empty lists is enabled
    // and Exclude with two is not. When both lists are filled, both must match: Payload with teams
    // of 2 against {Payload}, {3} is no match, so Include gives false and Exclude true.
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
    // A mode that does not match has to switch the node off, not merely leave it alone, since a
    // new node starts on. The payload event stays silent too.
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
    // One component belongs to the team that will be shown and one to the other, so a single call
    // fires aTeamEvent on the first and bTeamEvent on the second.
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
    // The second still fires although the first one's event had just disabled it, because the walk
    // goes over the copy taken at the start.
    EXPECT_THAT(order, ElementsAre("first", "second"));
    EXPECT_FALSE(TeamCodeEvent::instances().contains(second));
    // The same team again is not skipped as unchanged: the first fires once more, while the second
    // has left the set and stays silent.
    TeamComponents::setYourTeam(Team::A);
    EXPECT_THAT(order, ElementsAre("first", "second", "first"));
}

TEST_F(ModeObjectsTest, AnOutpostPlaysWhatChangedAndShowsItsCaptureRingAboveOnePercent) {
    const auto outpost = fromTemplate<ConquestOutpost>("templates/world/outpost");
    step();
    // Whatever the scene left on, a new outpost shows nobody's look.
    const auto nobodys = outpost->noOneOwns.enabledObjects.front();
    // Switched off by hand, so that finding it on below proves that building Init played the look.
    nobodys->setActive(false);
    std::vector<std::pair<std::int32_t, IndicatorType>> numbers;
    std::vector<Vector2> at;
    ConquestOutpost::Init init(outpost, [&](std::int32_t count, Vector2 where, IndicatorType type) {
        numbers.emplace_back(count, type);
        at.push_back(where);
    });
    EXPECT_TRUE(nobodys->activeSelf());
    EXPECT_FLOAT_EQ(init.owned()->progressFillRim->fillAmount(), 1);
    EXPECT_EQ(init.owned()->progressFillRim->color(), outpost->noOneColor);

    // The limit itself is not enough: 0.01 keeps the ring hidden and 0.0101 shows it.
    init.update(ConquestOutpost::Owner::NoOne, 0.01f, true, ConquestOutpost::Owner::NoOne);
    EXPECT_FALSE(init.capturing()->node().activeSelf());
    init.update(ConquestOutpost::Owner::NoOne, 0.0101f, true, ConquestOutpost::Owner::NoOne);
    EXPECT_TRUE(init.capturing()->node().activeSelf());

    init.gainedScore(5, true);
    EXPECT_THAT(numbers, IsEmpty()) << "nobody owns it";

    init.update(ConquestOutpost::Owner::Enemy, 1, false, ConquestOutpost::Owner::Enemy);
    EXPECT_TRUE(outpost->enemyTeamOwn.enabledObjects.front()->activeSelf());
    // The enemy owns the outpost while your team captures it, and the ring takes the colour of the
    // capturing side, not the owner's.
    init.update(ConquestOutpost::Owner::Enemy, 0.4f, true, ConquestOutpost::Owner::YourTeam);
    EXPECT_EQ(init.capturing()->progressFillRim->color(), outpost->yourTeamColor);
    init.update(ConquestOutpost::Owner::YourTeam, 0.4f, true, ConquestOutpost::Owner::YourTeam);
    // The owner's rim stays full whatever the capture progress, here 0.4.
    EXPECT_FLOAT_EQ(init.owned()->progressFillRim->fillAmount(), 1);
    EXPECT_EQ(init.owned()->progressFillBackground->color(), outpost->yourTeamColor);
    EXPECT_EQ(init.owner(), ConquestOutpost::Owner::YourTeam);

    // Of these three scores two give a number. The 5 is shown for your team, the 3 is dropped
    // because its flag is false, and the 2 comes after the owner changed, so it is shown as the
    // enemy's.
    init.gainedScore(5, true);
    init.gainedScore(3, false);
    init.update(ConquestOutpost::Owner::Enemy, 0, false, ConquestOutpost::Owner::NoOne);
    init.gainedScore(2, true);
    EXPECT_THAT(numbers, ElementsAre(std::pair{5, IndicatorType::ConquestGainedScoreYourTeam},
                                     std::pair{2, IndicatorType::ConquestGainedScoreEnemyTeam}));
    const Vector2 scoreAt = outpost->gainedScoreIndicatorPosition->position().xy();
    // If both places were the same, the next check could not tell which of them the numbers rise
    // from.
    ASSERT_NE(scoreAt, outpost->transform().position().xy());
    EXPECT_THAT(at, ElementsAre(scoreAt, scoreAt)) << "numbers rise from their own place above the outpost";
    // A value that names no owner has to throw instead of passing without any effect.
    EXPECT_THROW(outpost->playTakeOwnershipEffects(static_cast<ConquestOutpost::Owner>(7)),
                 ArgumentOutOfRangeException);
}

TEST_F(ModeObjectsTest, AnOutpostShowsItsStateAsTheLocalTeamSeesIt) {
    const auto outpost = fromTemplate<ConquestOutpost>("templates/world/outpost");
    step();
    // The scene authors a look for each capturing side.
    const auto capturingLook = [&](components::Effects& bundle, const char* name) {
        const auto node = SceneNode::create(name);
        node->setActive(false);
        bundle.enabledObjects = {node};
        return node;
    };
    const auto byYou = capturingLook(outpost->capturingByYourTeam, "ByYou");
    const auto byEnemy = capturingLook(outpost->capturingByEnemy, "ByEnemy");
    ConquestOutpost::Init init(outpost, {});

    // Team B owns it and team A takes it back, two thirds of the way.
    ConquestOutpostState state;
    state.owner = NullableTeam(Team::B);
    state.beingCapturedBy = NullableTeam(Team::A);
    // Multiplying before dividing matters in integer arithmetic, as 2 / 3 alone would be 0. The
    // result is about -0.6667, and the ring below shows its size without the sign, within a
    // tolerance for the fixed-point rounding.
    state.progress = FP::fromRaw(-FP::rawOne * 2 / 3);
    // This overload turns teams into sides: seen by team A, owner B is the enemy and capturer A is
    // your team.
    init.update(state, Team::A);
    EXPECT_EQ(init.owner(), ConquestOutpost::Owner::Enemy);
    EXPECT_TRUE(byYou->activeSelf());
    EXPECT_FALSE(byEnemy->activeSelf());
    EXPECT_TRUE(init.capturing()->node().activeSelf());
    EXPECT_NEAR(init.capturing()->progressFillRim->fillAmount(), 2.f / 3, 1e-4);
    EXPECT_EQ(init.capturing()->progressFillRim->color(), outpost->yourTeamColor);

    // A second view of the same outpost and state, now for team B, must swap the sides: B owns it
    // as your team and A captures it as the enemy.
    ConquestOutpost::Init other(outpost, {});
    // The first view left this node on; it is reset so that the last check on it speaks for the
    // second view.
    byYou->setActive(false);
    other.update(state, Team::B);
    EXPECT_EQ(other.owner(), ConquestOutpost::Owner::YourTeam);
    EXPECT_TRUE(byEnemy->activeSelf());
    EXPECT_FALSE(byYou->activeSelf());
    EXPECT_EQ(other.capturing()->progressFillRim->color(), outpost->enemyColor);
}

TEST_F(ModeObjectsTest, ATeamSpriteTakesTheLookOfTheShownTeam) {
    const auto post = fromTemplate<TeamSprite>("templates/world/gate");
    ASSERT_TRUE(post->aTeamSprite && post->bTeamSprite);
    post->team = Team::B;
    post->aTeamColor = Color::blue;
    post->bTeamColor = Color::red;
    step();
    const auto renderer = post->getComponent<SpriteRenderer>();
    // The "a" look goes to a post whose own team is the one shown, not to Team::A: this post is of
    // team B, so showing B gives the "a" sprite and blue, and showing A gives the "b" sprite and
    // red.
    post->setYourTeam(Team::B);
    EXPECT_EQ(renderer->sprite, post->aTeamSprite);
    EXPECT_EQ(renderer->color, Color::blue);
    post->setYourTeam(Team::A);
    EXPECT_EQ(renderer->sprite, post->bTeamSprite);
    EXPECT_EQ(renderer->color, Color::red);
    // Without a sprite of its own for a side, the renderer keeps the one it shows.
    post->aTeamSprite = nullptr;
    post->setYourTeam(Team::B);
    // Sprite and colour are handled apart: the missing sprite leaves the old one in place, yet the
    // colour still changes to blue.
    EXPECT_EQ(renderer->sprite, post->bTeamSprite);
    EXPECT_EQ(renderer->color, Color::blue);
}

TEST_F(ModeObjectsTest, EachModeFiresItsOwnEvents) {
    GameModeCodeEvent::AllModes modes;
    std::map<GameMode, Handle<CountingEvent>> counters;
    // Pairs each mode with the list it should fire. A list mixed up with another would raise the
    // wrong counter, since every counter is checked after each call.
    const std::pair<GameMode, CodeEvents*> arrays[] = {
        {GameMode::Tutorial, &modes.tutorial},
        {GameMode::Deathmatch, &modes.deathmatch},
        {GameMode::TeamDeathmatch, &modes.teamDeathmatch},
        {GameMode::Harvest, &modes.harvest},
        {GameMode::BombingRun, &modes.bombingRun},
        {GameMode::CaptureTheFlag, &modes.captureTheFlag},
        {GameMode::Payload, &modes.payload},
        {GameMode::Defender, &modes.defender},
        {GameMode::Conquest, &modes.conquest},
    };
    for (const auto& [mode, events] : arrays) events->push_back(counters[mode] = counter());
    for (const auto& [mode, events] : arrays) {
        modes.invoke(mode);
        for (const auto& [other, c] : counters) EXPECT_EQ(c->fired, other == mode ? 1 : 0) << toText(mode);
        // Set back to 0, because the following passes expect nothing from this mode.
        counters[mode]->fired = 0;
    }
}

TEST_F(ModeObjectsTest, ThePayloadFiresTheEventsOfAStateOnceAndShowsWhoMovesIt) {
    const auto payload = SceneNode::create("Cart")->addComponent<Payload>();
    const auto track = instantiate(Resources::load<SceneNode>("templates/world/payload_track"));
    payload->pathVisuals = track->getComponent<PayloadPathVisuals>();
    // Laid along the track as the map's builder lays them.
    const auto element = instantiate(payload->pathVisuals->pathElementTemplate)->getComponent<PayloadPathElement>();
    payload->pathVisuals->pathElements = {element};
    const auto spawned = counter(), finished = counter(), yours = counter(), enemy = counter(), nobody = counter();
    payload->spawn = {spawned};
    payload->finish = {finished};
    payload->ownerYourTeam = {yours};
    payload->ownerEnemyTeam = {enemy};
    payload->ownerNoTeam = {nobody};
    step();

    // Seven calls with repeats in them. Spawning and Finished each come twice in a row, and only
    // the change into the state may fire, so both counters end at 1.
    for (const auto type :
         {PayloadStateType::Normal, PayloadStateType::Normal, PayloadStateType::Spawning, PayloadStateType::Spawning,
          PayloadStateType::Normal, PayloadStateType::Finished, PayloadStateType::Finished})
        payload->showType(type);
    EXPECT_EQ(spawned->fired, 1);
    EXPECT_EQ(finished->fired, 1);

    // A new payload starts without an owner, so None is no change and fires nothing.
    payload->updateOwningTeam(None, Team::A);
    EXPECT_EQ(nobody->fired, 0) << "nobody owned it before either";
    payload->updateOwningTeam(some(Team::B), Team::A);
    payload->updateOwningTeam(some(Team::B), Team::A);
    EXPECT_EQ(enemy->fired, 1);
    const auto lights = payload->pathVisuals->pathLights;
    // The lights of the track and the element laid along it have to show the same owner, with the
    // other two nodes off.
    for (const auto& shown : {lights, element}) {
        EXPECT_TRUE(shown->ownerEnemyTeam->activeSelf());
        EXPECT_FALSE(shown->ownerYourTeam->activeSelf());
        EXPECT_FALSE(shown->ownerNoTeam->activeSelf());
    }
    payload->updateOwningTeam(some(Team::A), Team::A);
    // Losing the owner is a change this time, so the event held back at the start now fires.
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
    // The window opens 180 ticks before the spawn and closes on it: 1000 - 180 = 820 is the first
    // tick inside, 999 the last, and 1000 is already outside.
    EXPECT_FALSE(harvest->isPreSpawn(819, spawnAt));
    EXPECT_TRUE(harvest->isPreSpawn(820, spawnAt));
    EXPECT_TRUE(harvest->isPreSpawn(999, spawnAt));
    EXPECT_FALSE(harvest->isPreSpawn(1000, spawnAt));

    const auto glow = harvest->onPreSpawn.enabledObjects.front();
    // The first call just records the state, so the glow needs a later change, false and then
    // true, before it plays.
    harvest->setInPreSpawn(true, {});
    EXPECT_FALSE(glow->activeSelf()) << "the first call plays nothing";
    harvest->setInPreSpawn(false, {});
    harvest->setInPreSpawn(true, {});
    EXPECT_TRUE(glow->activeSelf());
    // Leaving the state has to switch the glow off again, not just stop playing it anew.
    harvest->setInPreSpawn(false, {});
    EXPECT_FALSE(glow->activeSelf());
}

} // namespace
} // namespace game
