/*
 * Checks the game object as a whole: which systems run, how input and commands get in, and what
 * the client hears back. Tests change participants, modes and callbacks first, because create()
 * and start() build the match from them; step() then moves it on. A few tests call beginTick and
 * simulate, or onSimulated, themselves to decide exactly what a step sees.
 */
#include "sim/state/events/event_handlers.h"
#include "sim/support/scenario.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"
#include "sim/systems/flow/bookkeeping_systems.h"
#include "sim/systems/flow/checksum_systems.h"

namespace detrix {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Game : public Scenario {
protected:
    Game() {
        addFloor();
        addPlayer({-5, 0});
        addPlayer({5, 0}, Team::B);
    }

    // Both ends of the range count.
    std::vector<int32_t> enabledSystems(int32_t first, int32_t last) {
        std::vector<int32_t> enabled;
        for (int32_t index = first; index <= last; ++index) {
            if (f().SystemIsEnabled(index)) enabled.push_back(index);
        }
        return enabled;
    }
};

TEST_F(Game, ThePreGameEnablesAllSystemsButTheOtherModes) {
    create(GameMode::TeamDeathmatch);
    ASSERT_EQ(f().Systems().size(), 50u);
    EXPECT_THAT(enabledSystems(0, 49), ElementsAre(1, 4, 6));
    step();
    // Of the nine places from 30 to 38 only one is on, so the other eight there are the whole
    // difference between 50 and 42.
    EXPECT_EQ(enabledSystems(0, 49).size(), 42u);
    EXPECT_THAT(enabledSystems(30, 38), ElementsAre(37));
}

TEST_F(Game, TheFirstEnableHookRunsOnce) {
    start();
    // The value is set by hand before the system goes off and on again. A hook that ran a second
    // time could overwrite it, so a step of 0.5/30 shows that it did not.
    f().Global().timescale = 0.5_fp;
    f().SystemDisable<TimescaleSetterSystem>();
    f().SystemEnable<TimescaleSetterSystem>();
    step();
    EXPECT_EQ(f().DeltaTime(), 0.5_fp / 30);
    // Until the match ends, its mode holds the time scale at 1.
    step();
    EXPECT_EQ(f().DeltaTime(), 1_fp / 30);
}

TEST_F(Game, AMapWithoutTheModeIsReported) {
    modes.harvest = None;
    expectError("scene 'test' does not support Harvest, but we want to play it!");
    expectError("Could not get game mode settings for Harvest");
    create(GameMode::Harvest);
    step();
    EXPECT_THAT(enabledSystems(30, 38), ElementsAre());
    // With no mode to set it, the time scale stays at its start.
    step();
    EXPECT_EQ(f().DeltaTime(), 1_fp / 30);
}

TEST_F(Game, ASystemThatThrowsDoesNotStopTheRestAndEveryStepIsTimed) {
    rewind = false;
    // The index -1 leads to the exception whose log line is expected below.
    edit(modes.payload).anchorableBodyIndex = -1;
    expectError("## Simulation Code Threw Exception ##");
    start(GameMode::Payload);

    std::vector<int32_t> reported;
    // The handler outlives this test unless it is cleared, and it captures locals by reference.
    // The last step, taken after clearing, must not add a third number.
    FrameTimer::setUpdateDone([&](const FrameUpdateInfo& info) {
        reported.push_back(info.frameNumber);
        EXPECT_GT(info.duration.ticks(), 0);
    });
    step(2);
    FrameTimer::setUpdateDone({});
    step();
    // The reported number goes up by two per step, so two steps give 4 and 6.
    EXPECT_THAT(reported, ElementsAre(4, 6));
}

TEST_F(Game, UnreadableInputCountsAsBlank) {
    start();
    auto inputs = f().tickInputs();
    // The copied set still has the tick of the last step; the frame is to begin the next one.
    ++inputs.tick;
    inputs.inputs[1].data = InputData(Bytes{0xFF});
    f().beginTick(inputs, true, session().commandSerializer());
    expectError("Received invalid input data from player 1, could not deserialize.");
    game().simulate(f());
    // Blank is not the same as default: player 0 keeps defaultAim, while unreadable data leaves
    // the aim at 0.
    EXPECT_EQ(f().GetPlayerInput(0).aim, Input::defaultAim);
    EXPECT_EQ(f().GetPlayerInput(1).aim, 0);
}

TEST_F(Game, CommandsKeepTheirFieldsOnTheWire) {
    create();
    const CommandSerializer& wire = session().commandSerializer();
    const auto read = wire.read(wire.write(SetRangedWeapon(7, &pistol)));
    const auto* command = commandCast<SetRangedWeapon>(*read);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->spawnerId, 7);
    // Compares addresses, so the weapon has to come back as the same asset object and not as an
    // equal copy.
    EXPECT_EQ(command->weaponData.instance(), &pistol);

    // A command's type travels as its number in this list, which peers and recorded matches of other builds share.
    const auto number = [&](const Command& sent) { return static_cast<int>(wire.write(sent).at(0)); };
    EXPECT_EQ(number(PerformanceStabilized()), 0);
    EXPECT_EQ(number(SetRangedWeapon(7, &pistol)), 1);
    EXPECT_EQ(number(ExitTutorial()), 2);
    EXPECT_EQ(number(SkipNontouchTutorialSteps()), 3);
    EXPECT_EQ(number(SkipTutorialStep()), 4);
}

TEST_F(Game, ACommandNeedsALocalPlayer) {
    // Leaves only a bot, so nobody plays locally.
    participants.clear();
    addBot();
    create();
    expectError("No local player found to send command for");
    game().SendCommand(ExitTutorial());
}

TEST_F(Game, TheClientHearsOfExistingCharactersAndOfTheEnd) {
    std::vector<std::string> heard;
    callbacks->OnGameStart = [&](DetrixGame& game) {
        heard.push_back(format("start {0}", game.Frames().Current->Number()));
    };
    callbacks->OnSimulateFinished = [&](DetrixGame&, const Frame& frame) { heard.push_back(toText(frame.Number())); };
    callbacks->OnGameDestroyed = [&](DetrixGame&) { heard.push_back("end"); };
    callbacks->AddDisposableObject(Subscription([&] { heard.push_back("disposed"); }));
    const EventHandler handler = OnRaised<EventSpawnCharacter>(
        [&](const EventSpawnCharacter& event) { heard.push_back(format("spawn {0}", event.character.index)); });
    // Listens only to prove silence: the expected list has no entry from it.
    const EventHandler tutorial = OnRaised<EventTutorialStepStarted>([&](const auto&) { heard.push_back("tutorial"); });

    create();
    step();
    // Raises the spawn event for characters that exist already, the last one first, which is why 1
    // comes before 0 below.
    game().GameControllerInited(*game().Frames().Verified);
    step();
    session().destroy();
    EXPECT_THAT(heard, ElementsAre("start 0", "1", "spawn 1", "spawn 0", "2", "end", "disposed"));
}

TEST_F(Game, TheClientHearsOfExistingCharactersBeforeTheFirstStep) {
    addBot({0, 0});
    std::vector<int32_t> spawned;
    const EventHandler handler = OnRaised<EventSpawnCharacter>(
        [&](const EventSpawnCharacter& event) { spawned.push_back(event.character.index); });
    create();
    // No system is enabled yet, the mode's own neither.
    game().GameControllerInited(*game().Frames().Verified);
    EXPECT_THAT(spawned, ElementsAre(2, 1, 0));
}

TEST_F(Game, TheSimulatedFrameIsCurrentOnlyWhileItsEventsAreHandedOut) {
    start();
    // This frame is neither the predicted nor the verified one of the game, so the pointers
    // recorded below tell them apart.
    Frame simulated;
    simulated.Events().CharacterLand({}, 1_fp);
    simulated.Events().CharacterLand({}, 2_fp);
    std::vector<const Frame*> current;
    const EventHandler handler = OnRaisedFromGame<EventCharacterLand>([&](const auto& event, IDeterministicGame& g) {
        current.push_back(IDeterministicGameExts::dtx(g).Frames().Current);
        if (event.force == 2_fp) throw 2; // no std::exception: it leaves the handing out
    });
    callbacks->OnSimulateFinished = [&](DetrixGame& g, const Frame&) { current.push_back(g.Frames().Current); };

    // Even when an exception leaves in the middle, Current has to be put back, or the client would
    // go on reading the simulated frame.
    EXPECT_THROW(game().onSimulated(simulated), int);
    EXPECT_EQ(game().Frames().Current, game().Frames().Predicted);
    // Drops the two old events, or the throwing one would be handed out again.
    simulated.Reset();
    simulated.Events().CharacterLand({}, 3_fp);
    game().onSimulated(simulated);
    // Three events saw the simulated frame. OnSimulateFinished ran once, as the exception skipped
    // it in the first call, and by then the predicted frame was current again.
    EXPECT_THAT(current, ElementsAre(&simulated, &simulated, &simulated, game().Frames().Predicted));
}

TEST_F(Game, AGameStartedFromASnapshotGoesOnAlike) {
    // A bot finds its way again from the loaded frame.
    addBot({0, 0});
    start(GameMode::TeamDeathmatch);
    controls(0) = {.move = MovementType::Right, .ranged = true};
    step(5);
    const uint64_t late = checksumOfLateJoinerAfter(100);
    // Equal checksums mean that the snapshot held whatever the later steps depend on, the bot's
    // route included.
    EXPECT_EQ(late, f().CalculateChecksum());
}

TEST_F(Game, StepChecksumsAreTakenAtContactsOnlyWhenSwitchedOn) {
    // So many triggers on top of the first player give enough contacts in a step to fill the whole
    // record, which the loop at the end relies on.
    for (int count = 0; count < 25; ++count) addTrigger({-5, 1}, {1, 1});
    start();
    // The text follows what was recorded and not the switch: it is empty here, yet filled below
    // after the switch is off again.
    EXPECT_EQ(ChecksumSystem::status(f()), "");

    ChecksumSystem::ENABLED = true;
    step(2);
    const uint64_t earlier = f().Global().stepChecksums[0].checksum;
    step(2);
    // The switch is static and would stay on for tests that run later in the same process.
    ChecksumSystem::ENABLED = false;
    const std::string status = ChecksumSystem::status(f());
    EXPECT_EQ(std::count(status.begin(), status.end(), '\n'), 19);
    EXPECT_GE(f().manifoldDumpsBeforeImpulseResolution.size(), 25u);
    // Each step's own record, of the contacts alone. Nothing changes between the contacts with triggers, and the
    // record is left out of its own checksum.
    const auto& entries = f().Global().stepChecksums;
    // Two steps later the same entry holds another checksum, so the record is written afresh and
    // does not keep the first step's values.
    EXPECT_NE(entries[0].checksum, earlier);
    for (int index = 0; index < entries.size(); ++index) {
        EXPECT_EQ(entries[index].step, ChecksumStep::ManifoldEvent) << index;
        EXPECT_EQ(entries[index].checksum, entries[0].checksum) << index;
    }
}

} // namespace
} // namespace detrix
