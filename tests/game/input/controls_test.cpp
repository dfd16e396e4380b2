/*
 * Checks the on-screen controls by spawning small scenes from text and calling each control by
 * hand, as the game would do once a frame. The ability button reads a real match between bots,
 * whose frame the test changes directly, while the tutorial controls and the joystick need only
 * their own scene. Effects are read from the scene: colours, fill, transparency, active nodes and
 * the progress of tweens and timelines.
 */
#include "game/input/controls/buttons.h"
#include "game/input/controls/joystick.h"
#include "game/input/controls/tutorial_controls.h"
#include "game/support/game_test.h"
#include "platform/engine/loop/time.h"
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"
#include "sim/systems/abilities/character_ability_system.h"

namespace game {
namespace {

/// The controls as the control templates lay them out, spawned on their own.
class HudControlsTest : public DatabaseTest {
protected:
    void TearDown() override {
        // The joystick test ends with the scale at 0.5, so it is put back before the base class
        // tears down.
        Time::setTimeScale(1);
        DatabaseTest::TearDown();
    }

    /// A tween of a second that a control plays by hand.
    static constexpr const char* handTween = R"(
Transform_LocalScale: {_duration: 1, _targets: [.]}
FunTweenManager: {_autoplay: Disabled, _timeline: {_elements: [{_element: ".:Transform_LocalScale"}]}}
)";
};

/// A match with one teleporter among its bots, from the first step at which it has enemies to aim at.
struct TeleporterMatch {
    std::unique_ptr<BotMatch> match;
    Character* teleporter = nullptr;

    TeleporterMatch() {
        const auto pairs = playablePairs(KestrumDB::content());
        // Tries seeds until a match has a teleporter, giving each up to 600 steps. The calls to
        // enemy() in the inner condition set the teleporter as they search. If no seed brings one,
        // or the one found has no enemy to aim at in time, enemy() is still null afterwards, so a
        // test must check it before going on.
        for (std::int32_t seed = 1; seed <= 64 && !teleporter; ++seed) {
            match = std::make_unique<BotMatch>(KestrumDB::content(),
                                               BotMatchSettings{pairs.front().first, pairs.front().second, seed});
            for (int steps = 0; steps < 600 && !enemy(); ++steps) match->step();
        }
    }

    // The match hands out its frame as const, and the tests write hit points, positions and waits
    // into it through this.
    Frame& f() const { return const_cast<Frame&>(match->frame()); }
    /// The first enemy of the teleporter that it may aim at, found anew as a step moves the characters.
    Character* enemy() {
        teleporter = nullptr;
        for (const Character& c : f().GetAllCharacters())
            if (!teleporter && assetCast<CharacterAbilityTeleport>(c.data->ability.instance()))
                teleporter = const_cast<Character*>(&c);
        if (!teleporter) return nullptr;
        for (const Character& c : f().GetAllCharacters())
            if (teleporter->isEnemyWith(c) && c.canBeTargeted()) return const_cast<Character*>(&c);
        return nullptr;
    }
};

TEST_F(HudControlsTest, TheAbilityButtonOfATeleportShowsWhetherThereIsATargetInReach) {
    const auto node = spawn(std::string(handTween) + R"(
AbilityButton: {_fill: Fill, _icon: Icon, _onBecameActive: .:FunTweenManager, _activeColor: ffffff, _inactiveColor: 808080}
children:
  Fill: {Image: {}}
  Icon: {Image: {}}
)");
    const auto button = node->getComponent<AbilityButton>();
    const auto becameActive = node->getComponent<FunTweenManager>();
    const auto fill = node->find("Fill")->getComponent<Image>(), icon = node->find("Icon")->getComponent<Image>();
    TeleporterMatch m;
    // The match takes no step after this, so the pointer and the reference below stay good for the
    // whole test.
    Character* const wounded = m.enemy();
    ASSERT_NE(wounded, nullptr);
    Character& you = *m.teleporter;
    const auto& teleport = *assetCast<CharacterAbilityTeleport>(you.data->ability.instance());
    // A wait that ends at the current frame is over, which leaves the lack of a target as the one
    // reason the ability can't be used.
    you.ability.endMarkFrame = m.f().NumberGame();
    ASSERT_FALSE(CharacterAbilitySystem::canUseTeleportAbility(m.f(), you, teleport)) << "every enemy is unhurt";

    button->updateState(m.f(), you);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1) << "ready, with no wounded enemy in reach";
    EXPECT_EQ(fill->color(), button->_inactiveColor);
    EXPECT_EQ(icon->color(), button->_inactiveColor);
    EXPECT_TRUE(icon->sprite()) << "the ability's icon";
    EXPECT_FALSE(becameActive->lastStateWasPlaying());

    // One hit point makes the enemy count as wounded, and sharing your position puts it in reach.
    wounded->health.hp = 1;
    wounded->transform2D.position = you.transform2D.position;
    button->updateState(m.f(), you);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
    EXPECT_EQ(fill->color(), button->_activeColor) << "a wounded enemy beside it";
    EXPECT_TRUE(becameActive->lastStateWasPlaying()) << "played as it became usable";

    // The fill is the part of the wait already over: with half of the cooldown left it is 0.5, and
    // with a quarter left 0.75. The tolerance covers the rounding when the frames are divided. The
    // cooldown is asked for with the character's techs, so that the test divides the same length
    // as the button.
    you.ability.endMarkFrame = m.f().NumberGame() + teleport.cooldown(you.techs(m.f())).frames / 2;
    button->updateState(m.f(), you);
    EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.01f) << "halfway through its wait";
    // The enemy is still wounded and in reach, so here it is the wait alone that takes the active
    // colour away.
    EXPECT_EQ(fill->color(), button->_inactiveColor);
    you.ability.endMarkFrame = m.f().NumberGame() + teleport.cooldown(you.techs(m.f())).frames / 4;
    button->updateState(m.f(), you);
    EXPECT_NEAR(fill->fillAmount(), 0.75f, 0.01f) << "filling up as the wait runs out";
}

TEST_F(HudControlsTest, ADisabledTutorialControlTellsItsMessageOnceAPress) {
    const auto node = spawn(R"(
TimelinePlayer: {asset: {type: TimelineAsset, length: 1}}
CanvasGroup: {}
TouchButtonTutorial: {_director: .:TimelinePlayer, _visibleButDisabledAlphaGroup: .:CanvasGroup, _messageIfDisabled: Message}
children:
  Message:
    TimelinePlayer: {asset: {type: TimelineAsset, length: 3}}
    TutorialMessage: {_director: .:TimelinePlayer, _text: Label}
    children:
      Label: {Text: {}}
)");
    const auto overlay = node->getComponent<TouchButtonTutorial>();
    const auto message = node->find("Message")->getComponent<TimelinePlayer>();
    const auto label = node->find("Message/Label")->getComponent<Text>();
    int told = 0;
    bool wasPlaying = false;
    double last = 0;
    // A frame of the control as the input polls it; a message starts its timeline, or starts it again.
    const auto frame = [&](bool pressed, bool enabled) {
        overlay->updateState(pressed, enabled, "Not yet");
        step();
        const bool playing = message->isPlaying();
        // Counts starts of the message. One that begins while the last is still playing shows only
        // as a time that has not moved on, so a message restarted on each held frame would be
        // counted each time and not once a press.
        if (playing && (!wasPlaying || message->time() < last + 1e-6) && label->text() == "Not yet") ++told;
        wasPlaying = playing;
        last = message->time();
    };
    // A control held from before the overlay came tells nothing until it is let go.
    for (int held = 0; held < 5; ++held) frame(true, false);
    // Each round is 5 frames up and 30 held, well under the message's 3 seconds, so the second
    // press comes while the first message is still playing and has to start it again.
    for (const bool enabled : {false, false, true}) {
        for (int up = 0; up < 5; ++up) frame(false, enabled);
        for (int held = 0; held < 30; ++held) frame(true, enabled);
    }
    EXPECT_EQ(told, 2) << "one message for each of the two presses while disabled, none while enabled";
    EXPECT_FLOAT_EQ(node->getComponent<CanvasGroup>()->alpha(), 1) << "enabled";
    // A disabled control stays visible at half strength.
    frame(false, false);
    EXPECT_FLOAT_EQ(node->getComponent<CanvasGroup>()->alpha(), 0.5f);
}

TEST_F(HudControlsTest, AHighlightedKeyFiresItsEventsAndPlaysItsTween) {
    const auto node = spawn(std::string(handTween) + R"(
EnableDisableSceneNode#1: {_sceneNode: Glow, _enabled: true}
EnableDisableSceneNode#2: {_sceneNode: Glow, _enabled: false}
KeyboardTutorialKey: {_highlight: .:FunTweenManager, _enable: [".:EnableDisableSceneNode#1"], _disable: [".:EnableDisableSceneNode#2"]}
children:
  Glow: {active: false}
)");
    const auto key = node->getComponent<KeyboardTutorialKey>();
    const auto tween = node->getComponent<FunTweenManager>();
    key->setHighlight(true);
    // 30 frames are half a second, so a tween of one second should be halfway.
    step(30);
    EXPECT_TRUE(node->find("Glow")->activeSelf());
    EXPECT_TRUE(tween->lastStateWasPlaying());
    EXPECT_NEAR(tween->timePassed(), 0.5f, 0.02f);
    key->setHighlight(false);
    // Read without a step in between, so the highlight must go at once and not on the next frame.
    EXPECT_FALSE(node->find("Glow")->activeSelf());
    EXPECT_FALSE(tween->lastStateWasPlaying());
    key->setHighlight(true);
    step(1);
    // Had the tween gone on from where it stopped, it would be past 0.5 by now.
    EXPECT_LT(tween->timePassed(), 0.1f) << "from its start again";
}

TEST_F(HudControlsTest, TheJoysticksBoundsStayForTheirTimeInTheGamesTime) {
    const auto node = spawn(R"(
Canvas: {}
children:
  Area:
    size: [800, 800]
    Joystick: {halfScreen: ., bounds: Ring, stick: Ring/Stick, _timeForReset: 200ms}
    children:
      Ring:
        active: false
        anchor: BottomLeft
        size: [200, 200]
        children:
          Stick: {size: [200, 200]}
)");
    const auto joystick = node->find("Area")->getComponent<Joystick>();
    const auto ring = node->find("Area/Ring");
    // The joystick first hears of the release at the poll after the first step, so the expected
    // counts are 12 + 1 and 24 + 1.
    for (const auto& [scale, frames] : {std::pair{1.f, 13}, {0.5f, 25}}) {
        Time::setTimeScale(scale);
        step();
        (void)joystick->getPosition(some(Vector2(100, 100)));
        ASSERT_TRUE(ring->activeSelf()) << scale;
        int shown = 0;
        // The limit of 120 frames makes a ring that never hides fail the comparison below instead
        // of looping for ever.
        for (; shown < 120 && ring->activeSelf(); ++shown) {
            step();
            (void)joystick->getPosition(None);
        }
        // 200 ms of game time are 12 frames at full speed, and twice as many at half.
        EXPECT_EQ(shown, frames) << scale;
    }
}

} // namespace
} // namespace game
