#include "menus/framework/screen_transitions.h"

#include "flow/base.h"
#include "flow/registration.h"
#include "game/match/hud/exit_shade.h"
#include "game/support/game_test.h"

namespace flow {
namespace {

using Type = ScreenTransitions::TransitionType;

/// A shade of 0.1 s a fade (six frames of 1/60 s), linear, on a white image.
class ScreenTransitionsTest : public game::GameTest {
protected:
    ScreenTransitionsTest() {
        registerFlowTypes();
        const auto root = spawn(R"(
Canvas:
children:
  Shade:
    Image: {color: [1, 1, 1, 0]}
    ScreenTransitions: {_screensTransitionDuration: 100ms, _transitionImage: .:Image}
)");
        transitions = root->find("Shade")->getComponent<ScreenTransitions>();
    }

    float alpha() const { return transitions->transitionImage->color().a; }

    std::function<void()> note(std::string text) {
        return [this, text] { notes.push_back(text); };
    }

    Handle<ScreenTransitions> transitions;
    std::vector<std::string> notes;
};

TEST_F(ScreenTransitionsTest, ShadesInRunsTheActionAndShadesOut) {
    const auto routine =
        transitions->doTransition([this] { notes.push_back(format("at {0}", alpha())); }, Type::ShadeInOut);
    EXPECT_TRUE(transitions->inTransition());
    EXPECT_THAT(notes, testing::IsEmpty());
    step(10);
    ASSERT_EQ(notes, std::vector<std::string>{"at 1"});
    EXPECT_TRUE(transitions->inTransition());
    step(10);
    EXPECT_FLOAT_EQ(alpha(), 0);
    EXPECT_FALSE(transitions->inTransition());
    EXPECT_TRUE(routine->finished());
    // The colour's other channels stay as set.
    EXPECT_FLOAT_EQ(transitions->transitionImage->color().r, 1);
}

// The main scene's own shade, frame by frame at 60 frames a second: beneath a shade of 0.95 or more nothing of the
// picture can be told, so every frame must stay under that, and only the frame that runs the action may hold the
// fullest shade: a frame between the fade-in's end and the action would show the shade alone for as long as the action
// takes.
TEST_F(ScreenTransitionsTest, TheMenusShadeNeverHoldsAFlatFrame) {
    const auto shade = spawn("{extends: templates/menus/widgets/shade}")->getComponent<ScreenTransitions>();
    const auto shown = [&shade] { return shade->transitionImage->color().a; };
    std::vector<float> frames;
    Option<std::size_t> actionFrame;
    shade->doTransition([&] { actionFrame = some(frames.size()); }, Type::ShadeInOut);
    for (int i = 0; i < 120 && shade->inTransition(); ++i) {
        step();
        frames.push_back(shown());
    }
    ASSERT_FALSE(shade->inTransition());
    ASSERT_TRUE(actionFrame.isSome());
    // The fades keep their length: a quarter of a second each.
    EXPECT_GE(actionFrame.get(), 14u);
    EXPECT_GE(frames.size(), 2 * actionFrame.get());
    const float fullest = std::ranges::max(frames);
    EXPECT_LT(fullest, 0.95f);
    EXPECT_EQ(frames.at(actionFrame.get()), fullest);
    EXPECT_EQ(std::ranges::count(frames, fullest), 1) << testing::PrintToString(frames);
    EXPECT_FLOAT_EQ(frames.back(), 0);

    // A menu that starts under the shade, after a scene load, shows what it draws from its first frame on.
    shade->setAlpha(1);
    EXPECT_LT(shown(), 0.95f);
}

// A match's finish screen fades its own shade in as the player leaves it, and the menu that follows comes up under its
// shade at the fullest: the two must be one colour at one depth, or the hand-over shows as a step between two frames.
TEST_F(ScreenTransitionsTest, TheMatchsExitShadeEndsWhereTheMenusShadeBegins) {
    const auto exit = spawn("{extends: templates/hud/exit_shade}")->getComponent<game::ExitShade>();
    const auto menu = spawn("{extends: templates/menus/widgets/shade}")->getComponent<ScreenTransitions>();
    bool left = false;
    exit->fadeIn([&] { left = true; });
    for (int i = 0; i < 60 && !left; ++i) step();
    ASSERT_TRUE(left);
    menu->setAlpha(1);
    const Color last = exit->image->color(), first = menu->transitionImage->color();
    EXPECT_FLOAT_EQ(last.r, first.r);
    EXPECT_FLOAT_EQ(last.g, first.g);
    EXPECT_FLOAT_EQ(last.b, first.b);
    EXPECT_FLOAT_EQ(last.a, first.a);
    EXPECT_EQ(exit->duration, menu->screensTransitionDuration) << "the fade out as long as the fade in";
}

TEST_F(ScreenTransitionsTest, OneTypeAloneFadesOnlyThatWay) {
    transitions->setAlpha(1);
    transitions->doTransition(note("out"), Type::ShadeOut);
    EXPECT_EQ(notes, std::vector<std::string>{"out"});
    EXPECT_FLOAT_EQ(alpha(), 1);
    step(10);
    EXPECT_FLOAT_EQ(alpha(), 0);

    transitions->doTransition(note("in"), Type::ShadeIn);
    step(20);
    EXPECT_EQ(notes, (std::vector<std::string>{"out", "in"}));
    EXPECT_FLOAT_EQ(alpha(), 1);
    EXPECT_FALSE(transitions->inTransition());

    const auto none = transitions->doTransition(note("none"), Type::None);
    EXPECT_EQ(notes.back(), "none");
    EXPECT_TRUE(none->finished());
}

TEST_F(ScreenTransitionsTest, ARequestDuringAnotherJoinsItsAction) {
    transitions->doTransition(note("first"), Type::ShadeInOut);
    const auto joined = transitions->doTransition(note("second"), Type::ShadeInOut);
    EXPECT_TRUE(joined->finished());
    const auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::HasSubstr("while already in transition, previous action done=False!"));
    EXPECT_THAT(errors[0], testing::HasSubstr("previous callers = [\n  ShadeInOut/`"));
    step(10);
    EXPECT_EQ(notes, (std::vector<std::string>{"first", "second"}));
    // Once the action has run, a late request runs at once, without a shade of its own.
    transitions->doTransition(note("late"), Type::ShadeInOut);
    EXPECT_EQ(notes.back(), "late");
    EXPECT_THAT(takeErrors().at(0), testing::HasSubstr("previous action done=True!"));
    step(10);
    EXPECT_FALSE(transitions->inTransition());
    EXPECT_FLOAT_EQ(alpha(), 0);
}

TEST_F(ScreenTransitionsTest, AnActionThatAsksForAnotherStillRunsIt) {
    transitions->doTransition(
        [this] {
            notes.push_back("outer");
            transitions->doTransition(note("inner"), Type::ShadeInOut);
        },
        Type::ShadeOut);
    EXPECT_EQ(notes, (std::vector<std::string>{"outer", "inner"}));
    (void)takeErrors();
}

TEST_F(ScreenTransitionsTest, AStoppedTransitionBlocksNoLaterOne) {
    const auto routine = transitions->doTransition(note("never"), Type::ShadeInOut);
    routine->stop();
    step(2);
    EXPECT_FALSE(transitions->inTransition());
    transitions->doTransition(note("next"), Type::ShadeOut);
    EXPECT_EQ(notes, std::vector<std::string>{"next"});
}

} // namespace
} // namespace flow
