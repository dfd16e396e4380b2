/*
 * Checks how screens are named, made lazily, entered, left and disposed, and how the scenes tied
 * to them are hidden and unloaded. The test screen writes a note in its enter, leave and dispose
 * hooks, and heard() takes the notes gathered so far as one line, so a test can state the exact
 * order of calls. Some tests go through the controller, which runs the enter hooks and reads the
 * back key; others use the history stack directly, which tracks screens and their scenes. Scene
 * unloads are checked after a step().
 */
#include "platform/engine/input/input.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "reactive/support/recording_log.h"
#include "toolkit/screens/screen_controller.h"
#include "toolkit/screens/screen_exts.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

enum class Kind { MainScreen, HUDScreen, Shop, Settings };
QEL_ENUM_NAMES(Kind, MainScreen, HUDScreen, Shop, Settings)

class TestScreen final : public DefaultScreen<Kind>, public IUsableScreen<Kind> {
public:
    // Keeps a reference to the notes, so the screen must not outlive the fixture that passes
    // itself in.
    TestScreen(Kind kind, support::Notes& notes, Option<std::string> suffix = None)
        : DefaultScreen(kind, std::move(suffix)), notes_(notes), node_(SceneNode::create(toText(kind))) {
        // Starts hidden, so an active node later shows that entering turned it on.
        node_->setActive(false);
    }

    Handle<SceneNode> sceneNode() const override { return node_; }
    bool handleBack() override { return consumesBack; }
    bool recordInHistory(const IScreen<Kind>&) const override { return recorded; }
    bool backWasPressed() const override {
        // Reading the flag clears it, so one press is seen by one update. Without it the screen
        // falls back to the default check, which the Escape test relies on.
        return std::exchange(backPressed, false) || DefaultScreen::backWasPressed();
    }
    // The note comes first and the test's handler last: a handler that navigates adds its notes
    // after this "enter", with the default work already done.
    void onEnter() override {
        notes_.note("enter:" + baseScreenName());
        DefaultScreen::onEnter();
        if (onEntered) onEntered();
    }
    void onLeave() override {
        notes_.note("leave:" + baseScreenName());
        DefaultScreen::onLeave();
    }
    void Dispose() override { notes_.note("dispose:" + baseScreenName()); }
    void setScene(std::shared_ptr<IScreenAssociatedScene> scene) { associatedScene_ = some(std::move(scene)); }

    // consumesBack is the screen's answer to a back press, recorded its answer on whether it stays
    // in the history. Both can be changed between two calls.
    bool consumesBack = false, recorded = true;
    mutable bool backPressed = false;
    std::function<void()> onEntered;

private:
    support::Notes& notes_;
    Handle<SceneNode> node_;
};

using Screen = IUsableScreen<Kind>;
using Controller = ScreenController<Screen, Kind>;
using Stack = HistoryStack<Screen>;

class Screens : public ToolkitTest {
protected:
    std::shared_ptr<TestScreen> screen(Kind kind) { return std::make_shared<TestScreen>(kind, *this); }

    /// Goes to each of `screens` in turn and takes what was heard on the way.
    void goDeeper(Controller& controller, std::initializer_list<std::shared_ptr<TestScreen>> screens) {
        for (const auto& next : screens) controller.goToNextScreen(next);
        heard();
    }

    /// A loaded scene with one root that is on and one that is off.
    std::shared_ptr<ScreenAssociatedScene> scene(const std::string& name) {
        SceneManager::define("scenes/" + name + ".yaml", [](Scene&) {
            SceneNode::create("On");
            SceneNode::create("Off")->setActive(false);
        });
        // Loaded beside the scenes already there, so the number of loaded scenes grows by one with
        // each call.
        SceneManager::loadSceneNow(name, LoadSceneMode::Additive);
        return std::make_shared<ScreenAssociatedScene>(RuntimeSceneRef{"scenes/" + name + ".yaml"});
    }
    static bool loaded(const std::string& name) { return bool(SceneManager::findScene(name)); }
    // Looks at the first root, the one made active. The scene has to be loaded, since the result
    // of the search is used unchecked.
    static bool shown(const std::string& name) { return SceneManager::findScene(name)->rootNodes()[0]->activeSelf(); }

    // Passed by hand to stacks and scenes. The errors of a controller are found here too, although
    // no log is passed to it.
    support::RecordingLog log;
};

TEST_F(Screens, NamesComeFromTheScreenType) {
    // The name is the text of the enum value: "MainScreen" becomes two words, "HUDScreen" stays as
    // it is, and a suffix is added after a space.
    EXPECT_EQ(IScreenExts::analyticsScreenName(*screen(Kind::MainScreen)), "Main Screen");
    EXPECT_EQ(IScreenExts::analyticsScreenName(*screen(Kind::HUDScreen)), "HUDScreen");
    EXPECT_EQ(IScreenExts::analyticsScreenName(TestScreen(Kind::MainScreen, *this, some(std::string("Shop")))),
              "Main Screen Shop");
    EXPECT_EQ(screen(Kind::Shop)->ToString(), "DefaultScreen[Shop]");
    const std::vector<Kind> kinds{Kind::Shop, Kind::Settings};
    EXPECT_TRUE(IScreenExts::isScreenNameInList<Kind>(*screen(Kind::Shop), kinds));
    EXPECT_FALSE(IScreenExts::isScreenNameInList<Kind>(*screen(Kind::MainScreen), kinds));
}

TEST_F(Screens, ALazyScreenIsHiddenOnceWhenItIsMadeAndNotBefore) {
    Handle<SceneNode> made;
    // The wrapper stays lazy: the first strict() makes the component and hides its node, and a
    // later one returns it untouched.
    const auto component = ScreenExts::disableOnInitC(Lazy::a([&] {
        made = SceneNode::create("Rewards");
        return made->addComponent<RectTransform>();
    }));
    EXPECT_FALSE(made) << "nothing is made before its first use";
    EXPECT_FALSE(component->strict()->node().activeSelf());
    // Shown between two uses, to prove that the second strict() doesn't hide it again.
    made->setActive(true);
    (void)component->strict();
    EXPECT_TRUE(made->activeSelf()) << "shown by its owner since";

    const auto shop = ScreenExts::disableOnInit(Lazy::a([&] {
        auto made = screen(Kind::Shop);
        // The test screen starts hidden, so it is turned on here; otherwise the hiding couldn't be
        // seen.
        made->sceneNode()->setActive(true);
        return made;
    }));
    EXPECT_EQ(heard(), "");
    EXPECT_FALSE(shop->strict()->sceneNode()->activeSelf());
    EXPECT_EQ(heard(), "leave:Shop") << "through its own leave hook";
    shop->strict()->sceneNode()->setActive(true);
    (void)shop->strict();
    EXPECT_EQ(heard(), "");
    EXPECT_TRUE(shop->strict()->sceneNode()->activeSelf());
}

TEST_F(Screens, AForwardedScreenHasItsOwnEnterings) {
    const auto main = screen(Kind::MainScreen);
    ForwardedScreen<TestScreen, Kind> forwarded(main);
    int own = 0, backing = 0;
    forwarded.onBecomeActiveObs().subscribe(tracker, [&] { ++own; });
    main->onBecomeActiveObs().subscribe(tracker, [&] { ++backing; });
    // One call on the forwarder fires both observables once and runs the backing screen's hook
    // once, while the type and the node are those of the backing screen.
    forwarded.onEnter();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(backing, 1);
    EXPECT_EQ(forwarded.screenType(), Kind::MainScreen);
    EXPECT_EQ(forwarded.sceneNode(), main->sceneNode());
    EXPECT_EQ(heard(), "enter:Main Screen");
}

TEST_F(Screens, AHiddenSceneComesBackAsItWas) {
    const auto shop = scene("shop");
    const auto roots = SceneManager::findScene("shop")->rootNodes();
    shop->hide(log);
    EXPECT_FALSE(roots[0]->activeSelf());
    // The second hide just logs. The first root still comes back on unhide, so what the first hide
    // recorded is not lost.
    shop->hide(log);
    EXPECT_THAT(log.lines(),
                testing::Contains(testing::HasSubstr("Trying to hide already hidden scene (SceneName(shop))")));
    EXPECT_TRUE(shop->isHidden());
    // A root that goes away while its scene is hidden must not disturb the unhide.
    destroyImmediate(roots[1]);
    shop->unhide(log);
    EXPECT_TRUE(roots[0]->activeSelf());
    EXPECT_FALSE(shop->isHidden());
    EXPECT_THAT(shop->ToString(), testing::StartsWith("ScreenAssociatedScene[RuntimeSceneRef(scenes/shop.yaml), "
                                                      "disabledRootObjects: None]"));
    const auto other = scene("other");
    other->hide(log);
    other->unhide(log);
    const auto otherRoots = SceneManager::findScene("other")->rootNodes();
    EXPECT_TRUE(otherRoots[0]->activeSelf());
    // Unhiding turns on the roots that hiding turned off, not all of them.
    EXPECT_FALSE(otherRoots[1]->activeSelf()) << "off before it was hidden";
}

TEST_F(Screens, TheControllerEntersTheFirstScreenAtOnce) {
    const auto main = screen(Kind::MainScreen);
    std::vector<std::string> entered;
    Controller controller([&](const Controller::ScreenPtr& s) { entered.push_back(s->baseScreenName()); }, main,
                          {"[Empty]"});
    // Entering happens in the constructor, before a call on the controller, and the owner's
    // callback hears of the first screen as well.
    EXPECT_EQ(heard(), "enter:Main Screen");
    EXPECT_EQ(entered, std::vector<std::string>{"Main Screen"});
    EXPECT_TRUE(main->sceneNode()->activeSelf());
}

TEST_F(Screens, ForwardAndBackRunInTheSpecifiedOrder) {
    const auto main = screen(Kind::MainScreen), shop = screen(Kind::Shop);
    Controller controller([&](const Controller::ScreenPtr& s) { note("entered:" + s->baseScreenName()); }, main,
                          {"[Empty]"});
    heard();
    controller.goToNextScreen(shop);
    // The old screen is left before the new one is entered, and the owner's callback comes last,
    // when the new screen is already in place.
    EXPECT_EQ(heard(), "leave:Main Screen enter:Shop entered:Shop");
    EXPECT_FALSE(main->sceneNode()->activeSelf());
    controller.userClickedBack();
    // Going back also disposes the screen that was left, since the history no longer holds it; the
    // one beneath is entered again.
    EXPECT_EQ(heard(), "leave:Shop dispose:Shop enter:Main Screen entered:Main Screen");
    // On the root screen a back press does nothing: there is no leave, and the history keeps its
    // one screen.
    controller.userClickedBack();
    EXPECT_EQ(heard(), "");
    EXPECT_EQ(controller.history().size(), 1);
}

TEST_F(Screens, BackIsTakenByTheScreenOrTheOwnerFirst) {
    const auto main = screen(Kind::MainScreen), shop = screen(Kind::Shop);
    bool handled = false, ignored = false;
    Controller controller(
        nullptr, main, {"[Empty]"}, [&] { return handled; }, [&] { return ignored; });
    controller.goToNextScreen(shop);
    heard();
    // First the screen itself takes the press. The flag is used up by this update, so the press
    // doesn't count again later.
    shop->consumesBack = true;
    shop->backPressed = true;
    controller.update();
    shop->consumesBack = false;
    // Opens one of the owner's two callbacks at a time: a true from either is enough to stop the
    // step back.
    for (bool* gate : {&handled, &ignored}) {
        *gate = true;
        controller.userClickedBack();
        *gate = false;
    }
    EXPECT_EQ(controller.history().size(), 2);
    // With nothing in the way, the same kind of press now goes back, which shows that the three
    // earlier ones were really stopped.
    shop->backPressed = true;
    controller.update();
    EXPECT_EQ(controller.active().value(), main);
}

TEST_F(Screens, BackToRootLeavesEachScreenOnTheWay) {
    const auto main = screen(Kind::MainScreen), shop = screen(Kind::Shop), settings = screen(Kind::Settings);
    Controller controller(nullptr, main, {"[Empty]"});
    goDeeper(controller, {shop, settings});
    controller.backToRoot();
    // Shop is left and disposed on the way but not entered in between; only the root is entered,
    // once.
    EXPECT_EQ(heard(), "leave:Settings dispose:Settings leave:Shop dispose:Shop enter:Main Screen");
    EXPECT_EQ(controller.active().value(), main);
    EXPECT_EQ(controller.history().size(), 1);
}

TEST_F(Screens, EscapeGoesBack) {
    const auto main = screen(Kind::MainScreen), shop = screen(Kind::Shop);
    Controller controller(nullptr, main, {"[Empty]"});
    controller.goToNextScreen(shop);
    controller.update();
    EXPECT_EQ(controller.active().value(), shop);
    InputFeed::key(KeyCode::Escape, true);
    // The fed key takes effect with a step, so the step has to run before the controller looks.
    // The release is stepped through as well, so Escape isn't left held down.
    step();
    controller.update();
    InputFeed::key(KeyCode::Escape, false);
    step();
    EXPECT_EQ(controller.active().value(), main);
}

TEST_F(Screens, AScreenLeftOutOfTheHistoryIsReplaced) {
    const auto main = screen(Kind::MainScreen), shop = screen(Kind::Shop), settings = screen(Kind::Settings);
    Controller controller(nullptr, main, {"[Empty]"});
    controller.goToNextScreen(shop);
    // Changed after the shop was entered and still obeyed: the question is asked when the next
    // screen comes, not on entry.
    shop->recorded = false;
    heard();
    controller.goToNextScreen(settings);
    EXPECT_EQ(heard(), "leave:Shop dispose:Shop enter:Settings");
    // The shop was dropped instead of covered, so one step back from settings leads to main.
    controller.back();
    EXPECT_EQ(controller.active().value(), main);
}

TEST_F(Screens, GoingToAScreenInTheHistoryGoesBackToIt) {
    const auto main = screen(Kind::MainScreen), shop = screen(Kind::Shop), settings = screen(Kind::Settings);
    Controller controller(nullptr, main, {"[Empty]"});
    goDeeper(controller, {shop, settings});
    // Main lies at the bottom of the history, so it isn't added a second time; the screens above
    // it are dropped. Shop gets no leave here, unlike on the way back to the root. The error lists
    // the stack from the top down.
    controller.goToNextScreen(main);
    EXPECT_EQ(heard(), "leave:Settings dispose:Settings dispose:Shop enter:Main Screen");
    EXPECT_THAT(log.takeErrors(), testing::ElementsAre(testing::HasSubstr(
                                      "New screen DefaultScreen[Main Screen] (replace=False) is already in the screens "
                                      "stack, going back to it instead!\nCurrent stack state is: [Settings, Shop, "
                                      "Main Screen]")));
}

TEST_F(Screens, TheSameScreenIsRefusedLoudlyOrQuietly) {
    const auto main = screen(Kind::MainScreen);
    Controller controller(nullptr, main, {"[Empty]"});
    heard();
    // With the same screen this does nothing and stays silent, while the plain replace logs an
    // error. Neither leaves or enters the screen.
    controller.replaceCurrentScreenIfDifferent(main);
    EXPECT_THAT(log.takeErrors(), testing::IsEmpty());
    controller.replaceCurrentScreen(main);
    EXPECT_THAT(log.takeErrors(), testing::ElementsAre(testing::HasSubstr("Trying to go to same screen!")));
    EXPECT_EQ(heard(), "");
}

TEST_F(Screens, AScreenMayNavigateFromItsOwnHandler) {
    const auto main = screen(Kind::MainScreen), settings = screen(Kind::Settings);
    auto shop = screen(Kind::Shop);
    // Watches the shop without holding it, to show at the end that nothing keeps it alive.
    const std::weak_ptr<TestScreen> watched = shop;
    Controller controller(nullptr, main, {"[Empty]"});
    // Goes back while settings is still being entered, so one navigation starts inside another.
    settings->onEntered = [&] { controller.back(); };
    // Entered again, the shop replaces itself: its handler drops the history's hold on it and goes on.
    int entries = 0;
    // Captures a plain pointer, because a shared one kept inside the screen's own handler would
    // hold the screen for ever. The first entry returns early; the second, after settings went
    // back, replaces the shop.
    shop->onEntered = [&, self = shop.get()] {
        if (++entries < 2) return;
        controller.replaceCurrentScreen(screen(Kind::HUDScreen));
        // The history has let go of the shop by now, and the test gave its own pointer away, so
        // the controller must hold the screen until its handler returns.
        note("after:" + self->baseScreenName());
    };
    controller.goToNextScreen(std::move(shop));
    heard();
    controller.goToNextScreen(settings);
    EXPECT_EQ(controller.active().value()->screenType(), Kind::HUDScreen);
    EXPECT_EQ(controller.history().size(), 2);
    // The inner replace leaves and disposes the shop at once, but HUDScreen is entered after the
    // shop's handler has finished: "after:Shop" comes before "enter:HUDScreen".
    EXPECT_EQ(heard(),
              "leave:Shop enter:Settings leave:Settings dispose:Settings enter:Shop leave:Shop dispose:Shop "
              "after:Shop enter:HUDScreen");
    EXPECT_TRUE(watched.expired());
}

TEST_F(Screens, OnceOnALoneScreenLogsBothErrorsAndKeepsIt) {
    Stack stack(screen(Kind::MainScreen), {"[Empty]"});
    // There is no screen beneath, so the search falls back to the first screen. That is the
    // current one, hence the second error and an unchanged stack.
    stack.pop(Stack::Once::instance(), log);
    EXPECT_THAT(log.takeErrors(),
                testing::ElementsAre(testing::HasSubstr("Unable to find a screen in stack by Once! Going back to "
                                                        "first screen."),
                                     testing::HasSubstr("Trying to go back to same screen with Once!")));
    EXPECT_EQ(stack.size(), 1);
    EXPECT_EQ(heard(), "");
}

TEST_F(Screens, TagsNeverMatchTheCurrentScreen) {
    const auto main = screen(Kind::MainScreen), shop = screen(Kind::Shop), settings = screen(Kind::Settings);
    Stack stack(main, {"[Empty]"});
    stack.push(shop, log);
    stack.push(settings, log);
    const auto kindOf = [](const Screen& s) { return std::set<Kind>{s.screenType()}; };
    const Stack::ByScreenTags<Kind> toShop({Kind::Shop, Kind::Settings}, true, kindOf);
    EXPECT_EQ(toShop.ToString(), "ByScreenTags([Shop, Settings], match=True)");
    // Index 0 is the current screen. Its tag is in the set, yet it doesn't match, as otherwise a
    // step back could end where it began.
    EXPECT_FALSE(toShop.matches(0, *settings));
    // With match off, the search wants a screen without the Shop tag. Settings has none but is
    // current, Shop has it, so main is found.
    stack.pop(Stack::ByScreenTags<Kind>({Kind::Shop}, false, kindOf), log);
    EXPECT_EQ(stack.current(), main);
    // Nothing was taken since the stack was made, so this is the whole record: used directly, the
    // stack's pushes run no leave or enter hooks, and its pop enters nothing.
    EXPECT_EQ(heard(), "leave:Settings dispose:Settings dispose:Shop");
}

TEST_F(Screens, ScenesAreHiddenUnderCoverAndUnloadedWhenTheirLastHolderGoes) {
    const auto main = screen(Kind::MainScreen), shop = screen(Kind::Shop), settings = screen(Kind::Settings);
    const auto shopScene = scene("shop"), settingsScene = scene("settings");
    shop->setScene(shopScene);
    settings->setScene(settingsScene);
    const auto hud = screen(Kind::HUDScreen);
    // HUDScreen and Settings share one scene, so it has two holders once both are in the stack.
    hud->setScene(settingsScene);
    Stack stack(main, {"[Empty]"});
    stack.push(shop, log);
    stack.push(settings, log);
    // Covered by a screen with another scene, the shop's scene is hidden. HUDScreen covers
    // Settings with the same scene, which therefore stays on.
    EXPECT_FALSE(shown("shop"));
    EXPECT_TRUE(shown("settings"));
    stack.push(hud, log);
    EXPECT_TRUE(shown("settings"));

    stack.pop(Stack::Once::instance(), log);
    step();
    // Settings still holds the scene, so dropping HUDScreen must not unload it.
    EXPECT_TRUE(loaded("settings"));
    // Three scenes: the two unloads lower the count from 3 to 1, and both go.
    stack.pop(Stack::Once::instance(), log);
    stack.pop(Stack::Once::instance(), log);
    step();
    EXPECT_FALSE(loaded("settings"));
    EXPECT_FALSE(loaded("shop"));
}

TEST_F(Screens, TheLastSceneGoesByLoadingTheEmptyOne) {
    // Defined first, because the stack is given just the name of this scene and loads it when
    // needed.
    SceneManager::define("scenes/[Empty].yaml", [](Scene&) {});
    // Clears away what is already loaded, so the count starts at 0, which is itself logged as an
    // error.
    for (const auto& s : SceneManager::loadedScenes()) destroyImmediate(s);
    EXPECT_EQ(Stack::getLoadedSceneCount(log), 0);
    EXPECT_THAT(log.takeErrors(), testing::ElementsAre(testing::HasSubstr("we have 0 loaded scenes!")));
    const auto only = scene("shop");
    const auto main = screen(Kind::MainScreen), shop = screen(Kind::Shop);
    shop->setScene(only);
    ASSERT_EQ(SceneManager::loadedScenes().size(), 1U);
    Stack stack(main, {"[Empty]"});
    stack.push(shop, log);
    // The shop's scene is the only one loaded, so the empty scene is loaded in its stead.
    stack.pop(Stack::Once::instance(), log);
    step();
    EXPECT_FALSE(loaded("shop"));
    EXPECT_TRUE(loaded("[Empty]"));
}

// The count of loaded scenes is read once a step back and lowered for each unload started in it.
TEST_F(Screens, ALongStepBackLoadsTheEmptySceneForTheLastOne) {
    SceneManager::define("scenes/[Empty].yaml", [](Scene&) {});
    for (const auto& s : SceneManager::loadedScenes()) destroyImmediate(s);
    const auto shopScene = scene("shop"), settingsScene = scene("settings");
    const auto main = screen(Kind::MainScreen), shop = screen(Kind::Shop), settings = screen(Kind::Settings);
    shop->setScene(shopScene);
    settings->setScene(settingsScene);
    ASSERT_EQ(SceneManager::loadedScenes().size(), 2U);
    Stack stack(main, {"[Empty]"});
    stack.push(shop, log);
    stack.push(settings, log);
    // One step back drops two screens and both loaded scenes. The count starts at 2, the first
    // unload lowers it to 1, and so the other scene counts as the last and goes by loading the
    // empty one.
    stack.pop(Stack::ToScreen(main), log);
    step();
    EXPECT_FALSE(loaded("shop"));
    EXPECT_FALSE(loaded("settings"));
    EXPECT_TRUE(loaded("[Empty]"));
}

TEST_F(Screens, ReplacingKeepsASceneThatTheNewScreenShares) {
    const auto main = screen(Kind::MainScreen), shop = screen(Kind::Shop), hud = screen(Kind::HUDScreen);
    const auto shared = scene("shop");
    // Another scene stays loaded, so the shared one isn't the last.
    scene("other");
    shop->setScene(shared);
    hud->setScene(shared);
    Stack stack(main, {"[Empty]"});
    stack.push(shop, log);
    // The shop goes, but the new screen holds the same scene, which must be neither unloaded nor
    // left hidden.
    stack.replace(hud, log);
    // Gives an unload the time to finish, so one started by mistake would show in the checks.
    step();
    EXPECT_TRUE(loaded("shop"));
    EXPECT_TRUE(shown("shop"));
}

} // namespace
} // namespace vrk
