#include "game/input/touch_input.h"

#include <filesystem>

#include <unistd.h>

#include "game/analytics/game_analytics.h"
#include "game/input/controls/buttons.h"
#include "game/input/controls/game_ui.h"
#include "game/input/local_input.h"
#include "game/support/game_test.h"
#include "platform/engine/input/input.h"
#include "platform/engine/ui/events/key_map.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"
#include "sim/systems/weapons/weapon_system.h"
#include "toolkit/diagnostics/test_channel.h"

namespace game {
namespace {

using detrix::Input;

/// The shipped touch controls, worked by keys and the mouse as on a desktop, polled for a bot of a running match.
class TouchInputTest : public DatabaseTest {
protected:
    TouchInputTest() {
        Screen::setWindowSize(1920, 1080);
        const auto pairs = playablePairs(KestrumDB::content());
        match = std::make_unique<BotMatch>(KestrumDB::content(),
                                           BotMatchSettings{pairs.front().first, pairs.front().second, 7});
        for (int i = 0; i < 200; ++i) match->step();
        input = std::make_unique<LocalInputSO::Init>(*Resources::require<LocalInputSO>("data/match/local_input"),
                                                     LocalInputSO::Args{false, nullptr});
        touch = input->maybeTouchInput();
        step(2);
    }

    Frame& f() const { return const_cast<Frame&>(match->frame()); }
    Character& hero() const { return const_cast<Character&>(*f().GetAllCharacters().begin()); }
    /// One engine frame, then a step of the match, then a poll.
    Input poll() {
        step(1);
        match->step();
        if (setUp) setUp(hero());
        return touch->getPlayInput(hero(), f(), {});
    }
    /// Sets the hero's state over what the match made of it, before each poll.
    std::function<void(Character&)> setUp;

    std::unique_ptr<BotMatch> match;
    std::unique_ptr<LocalInputSO::Init> input;
    Handle<TouchInput> touch;
};

TEST_F(TouchInputTest, KeysMoveDropAndJump) {
    ASSERT_TRUE(touch);
    EXPECT_EQ(poll().movementType(), MovementType::Still);

    InputFeed::key(KeyCode::D, true);
    Input moving;
    for (int i = 0; i < 4; ++i) moving = poll();
    EXPECT_EQ(moving.movementType(), MovementType::Right);
    InputFeed::key(KeyCode::D, false);
    InputFeed::key(KeyCode::A, true);
    for (int i = 0; i < 4; ++i) moving = poll();
    EXPECT_EQ(moving.movementType(), MovementType::Left);
    InputFeed::key(KeyCode::A, false);

    InputFeed::key(KeyCode::S, true);
    for (int i = 0; i < 4; ++i) moving = poll();
    EXPECT_TRUE(moving.down.isDown());
    InputFeed::key(KeyCode::S, false);

    InputFeed::key(KeyCode::Space, true);
    EXPECT_TRUE(poll().jump.isDown() || poll().jump.isDown());
    InputFeed::key(KeyCode::Space, false);
    for (int i = 0; i < 12; ++i) moving = poll();
    EXPECT_EQ(moving.movementType(), MovementType::Still);
    EXPECT_FALSE(moving.jump.isDown() || moving.down.isDown());
}

TEST_F(TouchInputTest, TheMouseAimsByHandAndFiresOnRelease) {
    ASSERT_TRUE(touch);
    const bool automatic = hero().inventory.ranged.weapon->automatic;
    // Up and to the right of the screen's middle, where the mouse aims from.
    InputFeed::mouseMove({1500, 900});
    poll();
    InputFeed::key(KeyCode::Mouse0, true);
    Input held;
    for (int i = 0; i < 6; ++i) held = poll();
    EXPECT_EQ(held.targetingDirection(), TargetingDirection::Right);
    EXPECT_GT(held.aim, Input::defaultAim) << "aims upwards";
    EXPECT_TRUE(touch->aimVisualFeedbackPos().isSome());
    EXPECT_EQ(held.ranged.isDown(), automatic);

    InputFeed::key(KeyCode::Mouse0, false);
    bool fired = held.ranged.isDown();
    for (int i = 0; i < 6; ++i) fired |= poll().ranged.isDown();
    EXPECT_TRUE(fired);
    EXPECT_FALSE(poll().ranged.isDown());
    EXPECT_FALSE(touch->aimVisualFeedbackPos().isSome());
}

// The stick's ring appears where its finger lands, a frame after: a press of the mouse off the controls or a push of
// the gamepad's stick aims from its first poll on all the same, so that an automatic weapon's first shot goes where the
// player aims. A press on the stick itself, by the mouse or a thumb, aims by the ring that appears under it: from its
// middle, by the automatic aim, as a tap does, and by the drag from the poll it is dragged.
TEST_F(TouchInputTest, APressAimsWhereThePlayerAimsFromItsFirstPoll) {
    ASSERT_TRUE(touch);
    ASSERT_TRUE(hero().inventory.ranged.weapon->automatic);
    const Vector2 stick = screenPointOf(touch->ranged->node());
    constexpr std::int64_t thumb = 1;
    struct Case {
        const char* what;
        std::function<void(bool)> press;
        /// Moves what pressed after the first poll, if it drags.
        std::function<void()> drag;
        /// Where it aims by hand from the first poll, or after the drag; none for the automatic aim.
        Option<TargetingDirection> direction;
    };
    const std::vector<Case> cases{
        {"the mouse off the controls, up and to the right",
         [](bool down) {
             // Up and to the right of the screen's middle, where the mouse aims from.
             InputFeed::mouseMove({1500, 900});
             InputFeed::key(KeyCode::Mouse0, down);
         },
         nullptr, some(TargetingDirection::Right)},
        {"the gamepad's right stick, up and to the right",
         [](bool down) {
             InputFeed::axis(GamepadAxis::RightX, down ? 0.7f : 0);
             InputFeed::axis(GamepadAxis::RightY, down ? 0.7f : 0);
         },
         nullptr, some(TargetingDirection::Right)},
        {"the mouse on the stick",
         [&](bool down) {
             InputFeed::mouseMove(stick);
             InputFeed::key(KeyCode::Mouse0, down);
         },
         nullptr, None},
        {"a thumb on the stick, dragged up and to the left",
         [&](bool down) { down ? InputFeed::touch(thumb, stick) : InputFeed::release(thumb); },
         [&] { InputFeed::touch(thumb, stick + Vector2(-90, 90)); }, some(TargetingDirection::Left)},
    };
    for (const auto& c : cases) {
        // Long enough for the ring of the press before to go.
        for (int i = 0; i < 20; ++i) poll();
        c.press(true);
        Input first = poll();
        if (c.drag) {
            c.drag();
            first = poll();
        }
        EXPECT_TRUE(first.ranged.isDown()) << c.what;
        EXPECT_EQ(touch->aimVisualFeedbackPos().isSome(), c.direction.isSome()) << c.what << ": aims by hand";
        if (c.direction) {
            EXPECT_EQ(first.targetingDirection(), c.direction.get()) << c.what;
            EXPECT_GT(first.aim, Input::defaultAim + 8) << c.what << ": aims upwards from the first shot";
            const Input next = poll();
            EXPECT_EQ(next.targetingDirection(), c.direction.get()) << c.what;
            EXPECT_NEAR(next.aim, first.aim, 2) << c.what;
        }
        c.press(false);
    }
}

// A single-shot weapon shoots as the ranged stick is let go, unless it was pulled past its dead zone and back: the
// player took the aim back, and the crosshair is hidden meanwhile.
TEST_F(TouchInputTest, ASingleShotFiresOnReleaseUnlessTheDragCameBackInsideTheDeadZone) {
    ASSERT_TRUE(touch);
    const auto& single = KestrumDB::content().catalog().get<RangedWeaponData>("remote_charge");
    ASSERT_FALSE(single.automatic);
    setUp = [&](Character& c) { c.inventory.ranged.weapon = &single; };
    const Vector2 stick = screenPointOf(touch->ranged->node());
    constexpr std::int64_t thumb = 1;
    struct Case {
        const char* what;
        std::vector<Vector2> drags;
        bool fires;
        /// Where a shot aimed by hand goes: the way of the last drag past the dead zone.
        Option<TargetingDirection> towards = None;
    };
    const std::vector<Case> cases{
        {"a tap", {}, true},
        {"a drag past the dead zone", {{-90, 90}}, true, some(TargetingDirection::Left)},
        {"a drag past the dead zone and back", {{-90, 90}, {0, 0}}, false},
        {"a drag past the dead zone, back and past again",
         {{-90, 90}, {0, 0}, {90, 90}},
         true,
         some(TargetingDirection::Right)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 20; ++i) poll();
        InputFeed::touch(thumb, stick);
        bool fired = poll().ranged.isDown();
        Input dragged;
        for (const Vector2 drag : c.drags) {
            InputFeed::touch(thumb, stick + drag);
            for (int i = 0; i < 3; ++i) {
                const Input held = poll();
                fired |= held.ranged.isDown();
                if (drag != Vector2::zero) dragged = held;
            }
        }
        EXPECT_FALSE(fired) << "not while held";
        EXPECT_EQ(touch->shouldShowCrosshair(), c.drags.size() != 2);
        InputFeed::release(thumb);
        for (int i = 0; i < 3; ++i) {
            const Input released = poll();
            if (!released.ranged.isDown()) continue;
            fired = true;
            if (!c.towards) continue;
            EXPECT_EQ(released.targetingDirection(), c.towards.get());
            EXPECT_EQ(released.aim, dragged.aim) << "the shot takes the aim of the drag";
            EXPECT_NE(released.aim, Input::defaultAim);
        }
        EXPECT_EQ(fired, c.fires);
        EXPECT_TRUE(touch->shouldShowCrosshair());
    }
}

// The shoot button fills back up over the wait between shots: empty as the wait starts, full once it is over.
TEST_F(TouchInputTest, TheShootButtonFillsBackUpOverTheWaitBetweenShots) {
    ASSERT_TRUE(touch);
    ASSERT_TRUE(touch->shootVisual1);
    Character c = hero();
    const std::int32_t now = f().NumberGame();
    for (const auto& [startedAt, endsAt, fill] :
         {std::tuple{now, now + 40, 0.f}, {now - 10, now + 30, 0.25f}, {now - 40, now, 1.f}}) {
        SCOPED_TRACE(endsAt - now);
        c.waitState = WaitState(WeaponType{}, WaitType::BetweenAttacks, startedAt, endsAt);
        touch->update({}, f(), c);
        EXPECT_FLOAT_EQ(touch->shootVisual1->_image->fillAmount(), fill);
    }
    c.waitState = None;
    touch->update({}, f(), c);
    EXPECT_FLOAT_EQ(touch->shootVisual1->_image->fillAmount(), 1) << "no wait";
}

TEST_F(TouchInputTest, AFullPickUpProgressPressesPickUpOnce) {
    ASSERT_TRUE(touch);
    for (const auto& [progress, presses] : {std::pair{0.5f, 0}, {0.99f, 0}, {1.f, 1}, {1.5f, 1}}) {
        SCOPED_TRACE(progress);
        touch->setAutoWeaponPickupProgress(some(progress));
        int pressed = 0;
        for (int i = 0; i < 5; ++i) pressed += poll().pickUpWeapon.isDown();
        EXPECT_EQ(pressed, presses);
        touch->setAutoWeaponPickupProgress(None);
    }
}

// The movement stick pushed up jumps from the ground and holds the jump, for the higher jump, while the game's clock,
// which counts two a step, is at most 19 past the jump: ten steps. A poll repeated in a step answers as the first and
// leaves the hold running.
TEST_F(TouchInputTest, TheStickJumpHoldsForTenStepsAndARepeatedPollAnswersTheSame) {
    ASSERT_TRUE(touch);
    for (const bool repeated : {false, true}) {
        SCOPED_TRACE(repeated ? "each poll repeated" : "one poll a step");
        JumpState jumpState = JumpState::Grounded;
        setUp = [&](Character& c) {
            c.jumpState = jumpState;
            c.ledgeState = LedgeState::None;
            c.wallTouchState = WallTouchState::None;
        };
        for (int i = 0; i < 40; ++i) poll();
        InputFeed::axis(GamepadAxis::LeftY, 1);
        std::vector<bool> held;
        for (int i = 0; i < 40; ++i) {
            const Input input = poll();
            if (repeated) {
                const Input again = touch->getPlayInput(hero(), f(), {});
                EXPECT_EQ(again.jump.isDown(), input.jump.isDown()) << "at step " << i;
            }
            held.push_back(input.jump.isDown());
            // Off the ground from the jump on, with its jump used.
            if (input.jump.isDown()) jumpState = JumpState::InAirJumped;
        }
        InputFeed::axis(GamepadAxis::LeftY, 0);
        const auto start = std::ranges::find(held, true);
        EXPECT_EQ(std::find(start, held.end(), false) - start, 10) << "held from the jump on";
        EXPECT_EQ(std::ranges::count(held, true), 10) << "and not again";
    }
    setUp = nullptr;
}

// An enemy kept in reach is swung at only once it has stayed there for the time-out, counted from the check that saw
// it, and then again a time-out after the next such check.
TEST_F(TouchInputTest, AutoMeleeSwingsAtATargetThatStayedInReachForTheTimeOut) {
    ASSERT_TRUE(touch);
    ASSERT_EQ(touch->autoMeleeCheckEvery.frames, 5);
    ASSERT_EQ(touch->autoMeleeTimeout.frames, 30);
    Option<Character::Ref> found;
    for (const Character& c : f().GetAllCharacters())
        if (!found && hero().isEnemyWith(c) && c.canBeTargeted()) found = some(c.entityRef());
    ASSERT_TRUE(found.isSome());
    const Character::Ref target = found.get();
    setUp = [&](Character& c) {
        Character& other = *f().GetCharacter(target);
        other.transform2D.position = c.transform2D.position;
        other.health.invulnerable = true;
    };
    std::vector<MeleeHitTarget> hits;
    std::vector<std::int32_t> swings;
    const std::int32_t first = f().Number() + 1;
    for (int i = 0; i < 70; ++i) {
        const bool swung = poll().melee.isDown();
        ASSERT_TRUE(WeaponSystem::canHitWithMelee(f(), hero(), *hero().getMeleeWeapon(f()), hits)) << "at step " << i;
        if (swung) swings.push_back(f().Number() - first);
    }
    EXPECT_EQ(swings, (std::vector<std::int32_t>{30, 65}));
    setUp = nullptr;
}

// A 4:3 window's buttons keep to its sides and take no more of its width than those of a 16:9 window of its height:
// laid out by the height alone, they came nearer the middle and grew, over the character and the first target.
TEST_F(TouchInputTest, TheButtonsOfA4To3WindowKeepToItsSidesAsAt16To9) {
    struct Place {
        float fromRight = 0, width = 0;
    };
    // Shares of the window's width, with the controls made at its size and no physical size to scale them to.
    const auto placesAt = [](int width, int height) {
        Screen::setWindowSize(width, height);
        const auto controls = instantiate(Resources::require<SceneNode>("templates/input/touch_controls"));
        step(2);
        std::vector<Place> places;
        for (const char* name : {"FireArea/Fire", "Jump", "Ability"}) {
            const WindowRect rect = windowRectOf(*controls->find(name)->getComponent<RectTransform>());
            places.push_back({static_cast<float>(width - rect.centreX()) / static_cast<float>(width),
                              static_cast<float>(rect.width) / static_cast<float>(width)});
        }
        destroy(controls);
        step(1);
        return places;
    };
    const float dpi = Screen::dpi();
    Screen::setDisplay(Screen::displaySize(), 0);
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}}) {
        const auto square = placesAt(width, height), wide = placesAt(height * 16 / 9, height);
        for (std::size_t i = 0; i < square.size(); ++i) {
            SCOPED_TRACE(format("button {0} at {1}x{2}", i, width, height));
            EXPECT_GE(square[i].fromRight, wide[i].fromRight - 0.005f);
            EXPECT_LE(square[i].width, wide[i].width + 0.005f);
        }
    }
    Screen::setDisplay(Screen::displaySize(), dpi);
}

TEST_F(TouchInputTest, AGamepadsSticksMoveAndAimAndItsButtonsJumpAndUseTheAbility) {
    ASSERT_TRUE(touch);
    const bool automatic = hero().inventory.ranged.weapon->automatic;
    InputFeed::axis(GamepadAxis::LeftX, 1);
    InputFeed::axis(GamepadAxis::RightX, -0.7f);
    InputFeed::axis(GamepadAxis::RightY, 0.7f);
    Input held;
    for (int i = 0; i < 6; ++i) held = poll();
    EXPECT_EQ(held.movementType(), MovementType::Right);
    EXPECT_EQ(held.targetingDirection(), TargetingDirection::Left) << "aims by hand, up and to the left";
    EXPECT_GT(held.aim, Input::defaultAim);
    EXPECT_EQ(held.ranged.isDown(), automatic);

    InputFeed::axis(GamepadAxis::RightX, 0);
    InputFeed::axis(GamepadAxis::RightY, 0);
    bool fired = held.ranged.isDown();
    for (int i = 0; i < 6; ++i) fired |= poll().ranged.isDown();
    EXPECT_TRUE(fired) << "letting go fires a single shot";

    InputFeed::axis(GamepadAxis::LeftX, 0);
    InputFeed::key(KeyCode::JoystickButton0, true);
    InputFeed::key(KeyCode::JoystickButton5, true);
    bool jumped = false, ability = false;
    for (int i = 0; i < 4; ++i) {
        const Input pressed = poll();
        jumped |= pressed.jump.isDown();
        ability |= pressed.ability.isDown();
    }
    EXPECT_TRUE(jumped);
    EXPECT_TRUE(ability);
    InputFeed::key(KeyCode::JoystickButton0, false);
    InputFeed::key(KeyCode::JoystickButton5, false);
    Input after;
    for (int i = 0; i < 12; ++i) after = poll();
    EXPECT_EQ(after.movementType(), MovementType::Still);
    EXPECT_FALSE(after.jump.isDown() || after.ability.isDown() || after.ranged.isDown());
}

TEST_F(TouchInputTest, LosingFocusLeavesNoControlHeld) {
    ASSERT_TRUE(touch);
    InputFeed::key(KeyCode::D, true);
    InputFeed::key(KeyCode::Mouse0, true);
    for (int i = 0; i < 4; ++i) poll();
    InputFeed::releaseAll();
    Input after;
    for (int i = 0; i < 12; ++i) after = poll();
    EXPECT_EQ(after.movementType(), MovementType::Still);
    EXPECT_FALSE(after.ranged.isDown() || after.jump.isDown());
}

TEST_F(TouchInputTest, HidingTheInputUIHidesTheControls) {
    ASSERT_TRUE(touch);
    input->disableUI().increase();
    EXPECT_FALSE(touch->node().activeSelf());
    input->disableUI().decrease();
    EXPECT_TRUE(touch->node().activeSelf());
}

TEST_F(TouchInputTest, TheTestChannelListsTheFireAndJumpButtonsWhereAPressReachesThem) {
    const std::string file = ::testing::TempDir() + format("touch-channel-{0}.jsonl", getpid());
    TestChannel::open(file);
    auto listed = std::make_unique<LocalInputSO::Init>(*Resources::require<LocalInputSO>("data/match/local_input"),
                                                       LocalInputSO::Args{false, nullptr});
    const Handle<TouchInput> shown = listed->maybeTouchInput();
    // The mouse is free, as in a window that does not hold it: its presses are pointer presses, not fingers.
    for (const auto& controls : {touch, shown}) controls->getComponent<KeyFingers>()->mouse = KeyFingers::Mouse::Points;
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            step(1);
            if (shown) shown->getPlayInput(hero(), f(), {});
        }
    };
    frames(2);
    const auto control = [](std::string_view name) -> Option<JsonObject> {
        Option<JsonObject> found;
        const JsonObject state = TestChannel::stateNow();
        for (const JsonNode& node : *state.find("controls")->asList())
            if (node.asObject()->find("name")->asText()->ends_with(name)) found = some(*node.asObject());
        return found;
    };
    // The left button held where the channel says, in the picture's pixels from its bottom left, for a few frames.
    const auto pressedThere = [&](const JsonObject& at, const RadiusButton& button) {
        const auto number = [&at](std::string_view key) { return static_cast<float>(at.find(key)->asSigned().get()); };
        InputFeed::mouseMove({number("pressX"), static_cast<float>(Screen::height()) - number("pressY")});
        frames(1);
        InputFeed::key(KeyCode::Mouse0, true);
        bool down = false;
        for (int i = 0; i < 4; ++i) {
            frames(1);
            down |= button.isDown();
        }
        InputFeed::key(KeyCode::Mouse0, false);
        frames(2);
        return down;
    };
    const Option<JsonObject> fire = control("/FireArea/Fire"), jump = control("/Jump");
    ASSERT_TRUE(fire.isSome() && jump.isSome());
    EXPECT_TRUE(pressedThere(jump.get(), *shown->jump));
    EXPECT_TRUE(pressedThere(fire.get(), *shown->ranged));

    listed->disableUI().increase();
    frames(1);
    EXPECT_TRUE(control("/FireArea/Fire").isNone()) << "hidden, it is not listed";
    listed->disableUI().decrease();
    frames(1);
    EXPECT_TRUE(control("/FireArea/Fire").isSome());
    listed.reset();
    frames(2);
    EXPECT_TRUE(control("/FireArea/Fire").isNone()) << "gone with its controls";
    TestChannel::close();
    std::filesystem::remove(file);
}

struct RecordedAnalytics final : IGameAnalytics {
    void setUserId(const UserId&) override {}
    void logEvent(const GameEvent& event) override { events.push_back(event); }
    void logEventToFb(const GameEvent&) override {}
    std::vector<GameEvent> events;
};

TEST_F(TouchInputTest, TheAutoMoveToggleIsOfferedAndReported) {
    EXPECT_FALSE(touch->autoMove->node().activeSelf()) << "not offered";
    const auto analytics = std::make_shared<RecordedAnalytics>();
    LocalInputSO::Init offered(*Resources::require<LocalInputSO>("data/match/local_input"), {true, analytics});
    const auto toggle = offered.maybeTouchInput()->autoMove;
    EXPECT_TRUE(toggle->node().activeSelf());
    step(2);
    PointerEventData press;
    static_cast<PointerPressHandler&>(*toggle).handlePointerDown(press);
    static_cast<PointerPressHandler&>(*toggle).handlePointerUp(press);
    ASSERT_EQ(analytics->events.size(), 2u);
    EXPECT_EQ(analytics->events[0], GameEvent(GameEvent::AutoMoveToggled{false}));
    EXPECT_EQ(analytics->events[1], GameEvent(GameEvent::AutoMoveToggled{true}));
}

} // namespace
} // namespace game
