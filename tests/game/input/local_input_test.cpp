/*
 * Checks how input records from several sources become the one record a poll answers with. Joining
 * and control overrides are tested on plain values; the rest polls a character of a running bot
 * match through PollTest. A poll yields two aims: the byte in the record, which may be held back,
 * and the fresh one in lastAim(), which a relay room passes on to the other players. The touch
 * support setting and fakeAim() are static state, so a test sets them before it builds or polls
 * its input.
 */
#include "game/input/local_input.h"

#include "game/input/keyboard_input.h"
#include "game/match/camera/vision_system.h"
#include "game/match/player/local_player_data.h"
#include "game/networking/corvex/corvex_catalogue.h"
#include "game/support/game_test.h"
#include "game/support/relay_room.h"
#include "platform/engine/input/input.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

using detrix::Input;
using lockstep::Button;

// The aim is written as a raw byte after construction, without packAim, so a test decides the
// exact byte that goes into a join. Buttons other than jump are left unpressed.
Input record(MovementType movement, TargetingDirection direction, std::uint8_t aim, bool jump = false) {
    Input input(Input::packPlayData(movement, direction), 0, Button::fromHeld(jump), {}, {}, {}, {}, {}, {});
    input.aim = aim;
    return input;
}

// Movement, direction and aim come from the first record unless it leaves them unset; jump is down
// if either record has it down. A joined aim byte can come out one lower than it went in, 200 as
// 199 and 60 as 59, so compare with the byte listed in the case and not with the input.
TEST(JoinInputsTest, TakesTheFirstWhereSetAndPressesWhatEitherPresses) {
    struct Case {
        Input first, second;
        MovementType movement;
        TargetingDirection direction;
        std::uint8_t aim;
        bool jump;
    };
    // Stands for a source that sets nothing: its aim byte of 128 counts as unset, so the other
    // record's aim is taken.
    const Input still = record(MovementType::Still, TargetingDirection::Default, 128);
    const Case cases[] = {
        {still, record(MovementType::Right, TargetingDirection::Left, 200, true), MovementType::Right,
         TargetingDirection::Left, 199, true},
        {record(MovementType::Left, TargetingDirection::Right, 60),
         record(MovementType::Right, TargetingDirection::Left, 200), MovementType::Left, TargetingDirection::Right, 59,
         false},
        // The ends come back unchanged.
        {still, record(MovementType::Still, TargetingDirection::Default, 255), MovementType::Still,
         TargetingDirection::Default, 255, false},
        {record(MovementType::Still, TargetingDirection::Default, 1, true), still, MovementType::Still,
         TargetingDirection::Default, 1, true},
    };
    for (const Case& c : cases) {
        const Input joined = LocalInputSO::joinInputs(c.first, c.second);
        EXPECT_EQ(joined.movementType(), c.movement);
        EXPECT_EQ(joined.targetingDirection(), c.direction);
        EXPECT_EQ(joined.aim, c.aim);
        EXPECT_EQ(joined.jump.isDown(), c.jump);
        // No case presses ranged, so a join must not make up a press.
        EXPECT_FALSE(joined.ranged.isDown());
    }
    const Input second = record(MovementType::Right, TargetingDirection::Default, 77);
    // With no first record at all, the second one's aim comes back as exactly 77.
    EXPECT_EQ(LocalInputSO::joinInputs(Option<Input>(), second).aim, 77);
}

TEST(ControlsOverrideTest, HidesWhatItLeavesOutAndDisablesWithAText) {
    EnabledControlsOverrideOption overrides;
    // Without a set of overrides, controls are visible and enabled.
    EXPECT_TRUE(overrides.jumpButton().isVisible && overrides.jumpButton().isEnabled);

    ControlsOverrides set;
    set._melee = some(ControlOptions{});
    // A text makes the control visible but disabled, and is what a click on it gives; the empty
    // options above leave melee enabled.
    set._ability = some(ControlOptions{some(std::string("Not yet!"))});
    overrides.value = some(set);
    EXPECT_TRUE(overrides.melee().isVisible && overrides.melee().isEnabled);
    EXPECT_TRUE(overrides.ability().isVisible);
    EXPECT_FALSE(overrides.ability().isEnabled);
    EXPECT_EQ(overrides.ability().clickedOnDisabledButVisibleText, "Not yet!");
    // Once a set is present, a control it does not mention is hidden and disabled, the opposite of
    // having no set.
    EXPECT_FALSE(overrides.movement().isVisible || overrides.movement().isEnabled);
    EXPECT_EQ(overrides.movement().clickedOnDisabledButVisibleText, "");
}

/// A match of bots, and a local player with a rig and no controls.
class PollTest : public DatabaseTest {
protected:
    PollTest() {
        const auto pairs = playablePairs(KestrumDB::content());
        match = std::make_unique<BotMatch>(KestrumDB::content(),
                                           BotMatchSettings{pairs.front().first, pairs.front().second, 3});
        for (int i = 0; i < 100; ++i) match->step();
    }

    // Casting away const lets a poll take the frame as mutable. It is the match's own frame, so
    // whatever a poll writes to it lands in the running match.
    Frame& f() const { return const_cast<Frame&>(match->frame()); }
    // Takes the first character without checking for one, so the match must have at least one by
    // now.
    Character& someone() const { return const_cast<Character&>(*f().GetAllCharacters().begin()); }
    PolledInput poll(ILocalInput& input) { return input.pollInput(match->game(), 0, someone(), f(), player); }

    // Members are initialised in the order they are declared, before the constructor's body fills
    // this pointer. The camera needs the rig, and the player needs the camera, the vision and
    // noOp, so keep the player last.
    std::unique_ptr<BotMatch> match;
    Handle<SceneNode> rig = spawn(R"({position: [0, 0, -15], CharacterCamera: {frontLayerCamera: .},
                                      CharacterFrontCamera: {camera: .}, Camera: {}})");
    CharacterCamera::Init camera{rig->getComponent<CharacterCamera>()};
    VisionSystem vision{spawn("{}")->transform()};
    LocalInputSO::LocalInputNoOp noOp;
    LocalPlayerData player{QGuid(), camera, vision, noOp};
};

TEST_F(PollTest, AReplayAnswersBlankRecords) {
    const PolledInput polled = poll(noOp);
    EXPECT_EQ(polled.flags, InputFlags::None);
    EXPECT_EQ(polled.input.aim, 0);
    EXPECT_EQ(polled.input.packedData, 0);
    EXPECT_FALSE(noOp.enabledControlsOverrideOption().value.isSome());
}

TEST_F(PollTest, AKeyboardRecordLeavesTheAimToTheTouchControls) {
    // The second argument says that touch controls are active beside the keyboard, which is why
    // the record below carries the default aim.
    KeyboardInput::Init keyboard(spawn("{KeyboardInput: {}}")->getComponent<KeyboardInput>(), true);
    const Input keys = keyboard.getPlayInput(f(), someone(), player, {});
    EXPECT_EQ(keys.aim, Input::defaultAim);
    EXPECT_EQ(keys.movementType(), MovementType::Still);
    EXPECT_FALSE(keys.ranged.isDown() || keys.jump.isDown());
    const Input touch = record(MovementType::Right, TargetingDirection::Right, 200);
    // The keyboard's default aim counts as unset, so the touch record's 200 is taken and comes out
    // of the join as 199.
    EXPECT_EQ(LocalInputSO::joinInputs(some(keys), touch).aim, 199);
}

TEST_F(PollTest, WithoutFiringTheAimByteIsHeldWhileTheFreshAimIsKept) {
    // Has to come before the input is built, so that it makes no touch controls; the assertion
    // below stops the test if it has any controls.
    kestrum::Input::settings().touchSupported = false;
    LocalInputSO::Init input(*create<LocalInputSO>(), LocalInputSO::Args::empty());
    ASSERT_FALSE(input.hasTouchInput() || input.hasKeyBoardInput());
    LocalInputSO::Init::fakeAim() = true;
    const std::int32_t step = f().Number(), clock = f().NumberGame();
    // Collects the distinct fresh aims. More than one shows that the aim went on changing while
    // the record's byte stayed at 0.
    std::set<FP> aims;
    for (int i = 0; i < 8; ++i) {
        const PolledInput polled = poll(input);
        EXPECT_EQ(polled.flags, InputFlags::Repeatable);
        EXPECT_EQ(polled.input.aim, 0) << "no refresh yet";
        aims.insert(input.lastAim());
    }
    // The flag is static and would carry over into later tests. A failed EXPECT in the loop does
    // not leave the test, so this line is still reached.
    LocalInputSO::Init::fakeAim() = false;
    EXPECT_GT(aims.size(), 1u);
    // The match is not stepped between polls, so a poll that moved the step number or the game's
    // clock would show here.
    EXPECT_EQ(f().Number(), step);
    EXPECT_EQ(f().NumberGame(), clock);
}

// Every poll in a relay room tells the other players the fresh aim, while the record keeps the aim it last sent.
TEST_F(PollTest, EveryPollInARelayRoomSendsTheFreshAim) {
    RelayRoom room;
    std::vector<FP> heard;
    room.other.addEventHandler([&](std::uint8_t code, const Option<Bytes>& content, std::int32_t) {
        // Events other than the aim do not match and are skipped.
        if (const auto aim = CorvexLogic::EVENT_AIM().match(code, content)) heard.push_back(aim.get().unpackedAim());
    });
    kestrum::Input::settings().touchSupported = false;
    LocalInputSO::Init input(*create<LocalInputSO>(), LocalInputSO::Args::empty());
    LocalInputSO::Init::fakeAim() = true;
    std::vector<FP> sent;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(poll(input).input.aim, 0) << "held";
        // Read straight after its poll, before the next one replaces it.
        sent.push_back(input.lastAim());
    }
    LocalInputSO::Init::fakeAim() = false;
    // Waits for as many aims as were sent, since they arrive while the room is served. The
    // comparison that follows then checks their values, order and number, with no tolerance.
    room.serveUntil([&] { return heard.size() >= sent.size(); });
    EXPECT_EQ(heard, sent);
}

} // namespace
} // namespace game
