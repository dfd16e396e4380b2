/*
 * Checks the commands that the registrar and the console create, by running them straight from the
 * console's command table without showing a panel. Each test registers commands, runs them by name
 * and compares the exact lines logged, which have the form of group, command name and result. The
 * values behind the commands are held in references that the tests read back to see the change
 * itself.
 */
#include "console_fixture.h"

namespace vrk {
namespace {

class RegistrarTest : public ConsoleTest {
protected:
    DConsoleRegistrar registrar{console(), "G", tracker};

    std::vector<std::string> commandNames() {
        std::vector<std::string> names;
        for (const auto& command : console().commands().at("G")) names.push_back(command.name);
        return names;
    }

    /// The lines that pressing the command of that name writes.
    std::vector<std::string> pressed(std::string_view name) {
        // Empties the log first, so the result holds only what this command writes.
        takeLines();
        for (const auto& command : console().commands().at("G")) {
            if (command.name == name) {
                (*command.run)();
                return takeLines();
            }
        }
        // Marks the test as failed but does not stop it, so the caller still gets an empty list to
        // compare.
        ADD_FAILURE() << "no command " << name;
        return {};
    }
};

using testing::ElementsAre;

TEST_F(RegistrarTest, APlainActionReportsOnlyItsUnitResult) {
    int runs = 0;
    (void)registrar.register_("Act", [&] { ++runs; });
    // An action that returns nothing is reported with the unit value, written as ().
    EXPECT_THAT(pressed("Act"), ElementsAre("[DC|G]> Act done: ()"));
    EXPECT_EQ(runs, 1);
}

TEST_F(RegistrarTest, AFutureReportsItsStartAndLaterItsResult) {
    (void)console();
    takeLines();
    // A copy of the group's commands, which has to stay alive as long as the iterators found in it
    // are used.
    const auto builtIn = console().commands().at("DConsole");
    const auto now = std::ranges::find_if(builtIn, [](const auto& c) { return c.name == "Self-test"; });
    (*now->run)();
    EXPECT_THAT(takeLines(), ElementsAre("[DC|DConsole]> Self-test done: self-test"));
    const auto future = std::ranges::find_if(builtIn, [](const auto& c) { return c.name == "Future Self-test"; });
    (*future->run)();
    EXPECT_THAT(takeLines(), ElementsAre("[DC|DConsole]> Future Self-test starting."));
    // 70 frames of 1/60 s make about 1.17 s, enough to pass the one second after which the future
    // completes.
    step(70, 1 / 60.f);
    EXPECT_THAT(takeLines(), ElementsAre("[DC|DConsole]> Future Self-test done: after 1 s"));
}

TEST_F(RegistrarTest, AnAbsentObjectIsReportedAndNothingRuns) {
    auto present = Option<int>();
    // The object is looked up at each press through a captured reference, so the 4 assigned later
    // is seen without registering again. The first press finds none and leaves the sum at 0.
    int sum = 0;
    (void)registrar.register_("Add", HasObjFunc<int>([&] { return present; }), [&](const int& n) { sum += n; });
    EXPECT_THAT(pressed("Add"), ElementsAre("[DC|G]> Add not running: int is None."));
    present = Option<int>(4);
    EXPECT_THAT(pressed("Add"), ElementsAre("[DC|G]> Add done: ()"));
    EXPECT_EQ(sum, 4);
}

TEST_F(RegistrarTest, ACountdownRunsAtEveryNthPressAndWrapsBelowZero) {
    int acts = 0;
    registrar.registerCountdown("Three", 3, [&] { ++acts; });
    registrar.registerCountdown("One", 1, [&] { ++acts; });
    registrar.registerCountdown("Zero", 0, [&] { ++acts; });
    // The count goes down before it is compared with zero and starts over after running, so
    // "Three" runs at its third press and then asks for 2 more. "Zero" goes below zero and wraps
    // to 4294967295, the largest 32-bit unsigned value.
    const std::pair<const char*, const char*> presses[] = {
        {"Three", "Press me 2 more times to execute."},
        {"Three", "Press me 1 more times to execute."},
        {"Three", "Three EXECUTED."},
        {"Three", "Press me 2 more times to execute."},
        {"One", "One EXECUTED."},
        {"One", "One EXECUTED."},
        {"Zero", "Press me 4294967295 more times to execute."},
    };
    for (const auto& [name, answer] : presses) {
        EXPECT_THAT(pressed(name), ElementsAre(format("[DC|G]> {0} done: {1}", name, answer)));
    }
    // One run from "Three", two from "One" and none from "Zero".
    EXPECT_EQ(acts, 3);
}

TEST_F(RegistrarTest, NumericCommandsStepAndQuickSet) {
    auto value = Ref<>::a(1.5f);
    // The step of 0.5 becomes part of the command names. From 1.5, one press gives 2, which is
    // printed without decimals.
    registrar.registerNumeric("speed", value, Numeric<>::flt(), 0.5f);
    EXPECT_THAT(commandNames(), ElementsAre("speed?", "speed += 0.5", "speed -= 0.5"));
    EXPECT_THAT(pressed("speed += 0.5"), ElementsAre("[DC|G]> speed += 0.5 done: 2"));
    EXPECT_EQ(value.value(), 2);

    // The reference starts empty, so reading it falls back to the default 7 and the first increase
    // stores 7 + 1 = 8. "count?" applies the default, while "count opt?" shows the option itself.
    auto count = Ref<>::a(Option<int>());
    registrar.registerNumericOpt("count", count, 7, Numeric<>::integer(), {10});
    EXPECT_THAT(pressed("count?"), ElementsAre("[DC|G]> count? done: 7"));
    EXPECT_THAT(pressed("count += 1"), ElementsAre("[DC|G]> count += 1 done: 8"));
    EXPECT_EQ(count.value(), Option<int>(8));
    EXPECT_THAT(pressed("count = 10"), ElementsAre("[DC|G]> count = 10 done: 10"));
    EXPECT_THAT(pressed("Clear count"), ElementsAre("[DC|G]> Clear count done: None"));
    EXPECT_THAT(pressed("count opt?"), ElementsAre("[DC|G]> count opt? done: None"));
}

TEST_F(RegistrarTest, TogglesAndChoicesNameTheirValues) {
    auto flag = Ref<>::a(false);
    registrar.registerToggle("fog", flag, Option<std::string>("weather"));
    EXPECT_THAT(pressed("Toggle fog"), ElementsAre("[DC|G]> Toggle fog done: weather: value=True"));
    EXPECT_THAT(pressed("fog?"), ElementsAre("[DC|G]> fog? done: True"));

    // Toggling an empty option counts it as false, so the first press gives Some(True).
    auto maybe = Ref<>::a(Option<bool>());
    registrar.registerToggleOpt("sound", maybe);
    EXPECT_THAT(pressed("Toggle sound"), ElementsAre("[DC|G]> Toggle sound done: Some(True)"));
    EXPECT_THAT(pressed("Clear sound"), ElementsAre("[DC|G]> Clear sound done: None"));

    registrar.registerBools("opt", maybe);
    // An empty list of choices still yields the "none?" query, but no command that sets a value.
    // That makes five new names, four from the optional flag and this one.
    registrar.registerEnum("none", Ref<>::a(1), std::vector<int>());
    const auto names = commandNames();
    EXPECT_THAT(std::vector(names.end() - 5, names.end()),
                ElementsAre("opt?", "opt=None", "opt=Some(False)", "opt=Some(True)", "none?"));
    EXPECT_THAT(pressed("opt=Some(False)"), ElementsAre("[DC|G]> opt=Some(False) done: Some(False)"));
    EXPECT_EQ(maybe.value(), Option<bool>(false));
}

TEST_F(RegistrarTest, ASetGroupListsClearsAndTogglesItsOptions) {
    // The set starts as {2}. Toggling 1 gives {1, 2}, toggling 2 gives {1}, and Clear then takes
    // out the 1 that the last line looks for.
    auto set = Ref<>::a(ImmutableHashSet<int>({2}));
    DConsole::registerHashSet("Set", tracker, set, std::vector{1, 2});
    std::vector<std::string> names;
    for (const auto& command : console().commands().at("Set")) names.push_back(command.name);
    EXPECT_THAT(names, ElementsAre("List", "Clear", "1?", "Toggle 1", "2?", "Toggle 2"));
    const auto run = [&](std::string_view name) {
        for (const auto& command : console().commands().at("Set")) {
            if (command.name == name) (*command.run)();
        }
        return takeLines();
    };
    takeLines();
    EXPECT_THAT(run("Toggle 1"), ElementsAre("[DC|Set]> Toggle 1 done: in set=True"));
    EXPECT_THAT(run("Toggle 2"), ElementsAre("[DC|Set]> Toggle 2 done: in set=False"));
    EXPECT_THAT(run("2?"), ElementsAre("[DC|Set]> 2? done: False"));
    run("Clear");
    EXPECT_FALSE(set.value().contains(1));
}

TEST_F(RegistrarTest, TheTrackerTakesTheCommandsAwayAndLeavesTheGroup) {
    const auto command = DConsole::Command::a("G", "Twice", [] {});
    (void)console().register_(tracker, command);
    // Registering the same command twice gives two independent entries, so ending one subscription
    // leaves the other in place.
    const auto second = console().register_(tracker, command);
    EXPECT_EQ(console().commands().at("G").size(), 2u);
    second->unsubscribe();
    EXPECT_EQ(console().commands().at("G").size(), 1u);
    tracker.Dispose();
    // The lookup must still find the group: its list is empty, but its entry remains.
    EXPECT_TRUE(console().commands().at("G").empty());
}

} // namespace
} // namespace vrk
