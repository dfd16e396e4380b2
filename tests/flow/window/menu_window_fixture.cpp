/*
 * Plays a list of steps with real input in the game's window, against a local server of the test's
 * own. SetUp starts that server and writes an account and its login token; a test may then change
 * the account in the server's store before run() launches the game. A hook in the input phase
 * moves the steps on while the engine runs. Each step pairs a condition with an action, and the
 * conditions read the live menu through controller() and menuSettled(). TearDown lets go of the
 * sessions before the server.
 */
#include "flow/window/menu_window_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "flow/registration.h"
#include "flow/support/main_scene.h"
#include "game/start_up.h"
#include "menus/framework/message_popup.h"
#include "menus/widgets/tabs.h"
#include "online/progress/pending_action.h"
#include "platform/engine/launch.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"
#include "progression/metagame/tutorials.h"
#include "server/game/rules.h"
#include "server/local_server.h"
#include "server/store/accounts.h"

namespace flow::testing {

namespace GlobalSession = online::GlobalSession;

namespace {

/// The server's own store of the running server, for one change in one transaction.
template <class F>
auto withAccounts(const online::TestServer& server, F&& use) {
    // `use` has to return a value, since `result` cannot be void; the callers with nothing to tell
    // return 0. If `use` throws, the commit is never reached. Leaving the function ends the
    // transaction first, then the lock, then the database.
    server::Database database(server.server->databaseFile());
    const std::lock_guard lock(database.mutex());
    server::Accounts accounts(database);
    server::Transaction transaction(database);
    auto result = use(accounts);
    transaction.commit();
    return result;
}

/// The window size from WINDOW_TEST_SIZE ("1920x1080"), to look at the screens at other sizes; else the engine's.
void applyWindowSize(kestrum::LaunchOptions& options) {
    const char* size = std::getenv("WINDOW_TEST_SIZE");
    if (!size) return;
    int width = 0, height = 0;
    // Both numbers must be read: "1920x1080" gives 2, while "1920" gives 1 and throws. "0x720"
    // gives 2 as well but is refused for its width.
    if (std::sscanf(size, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
        throw std::invalid_argument(std::string("WINDOW_TEST_SIZE is not WIDTHxHEIGHT: ") + size);
    options.width = width;
    options.height = height;
}

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

void MenuWindowTest::SetUp() {
    // Comes first, as it may skip the test before there is a server. A skip ends only this method,
    // so the derived fixtures ask IsSkipped() after calling it.
    STRAVELLE_NEED_WINDOW_INPUT();
    server = std::make_unique<online::TestServer>();
    // A new account as the server makes one at a first login, past the intro and named.
    const auto content =
        server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
    // A fixed seed, so that the new account gets the same random draws in each run.
    server::Random random(7);
    server::PlayerState state = server::newPlayerState(*content, secondsNow(), random);
    state.nickname = some(std::string("Tester"));
    state.tutorialsPassed = static_cast<std::int32_t>(TutorialsPassed::Intro);
    const Guid loginToken = Guid::NewGuid();
    userId = withAccounts(*server, [&](server::Accounts& accounts) {
        const std::string id = accounts.create(state, secondsNow());
        accounts.addLoginToken(id, loginToken.ToString());
        // A player who has started a match is past the first-match highlight of the play button.
        accounts.setPreference(id, "counter:matchesStarted", JsonNode(std::int32_t{1}), 'i');
        // And has been shown the community popup, which comes up once by itself.
        accounts.setPreference(id, "joinDiscordDisplayed", JsonNode(std::int32_t{1}), 'i');
        return id;
    });
    // The same token now lies in the account store and with the client. Its key comes from the
    // server's address, so a test that changes gamePort has to store the token again under the new
    // key.
    server->tokens->set(online::LoginTokenDictKey{server->serverUrl().tokenKey()}, loginToken);
}

void MenuWindowTest::TearDown() {
    newSession.reset();
    // The global session outlives a test unless it is dropped here, and so does the pending action
    // below; the next test in this process would find them.
    GlobalSession::maybeSession().reset();
    PendingActionSlot::maybePendingAction() = None;
    server.reset();
    menus::testing::stopVirtualDisplay();
}

// Loads, changes and saves within one transaction, so that what `change` leaves alone is written
// back as it was.
void MenuWindowTest::editAccount(const std::function<void(server::PlayerState&)>& change) {
    withAccounts(*server, [&](server::Accounts& accounts) {
        server::PlayerState state = accounts.load(userId);
        change(state);
        accounts.save(userId, state);
        return 0;
    });
}

void MenuWindowTest::setAccountPreference(const std::string& name, std::int32_t value) {
    withAccounts(*server, [&](server::Accounts& accounts) {
        accounts.setPreference(userId, name, JsonNode(value), 'i');
        return 0;
    });
}

// Three of the marks are preferences and the fourth lies in the player's state, so both ways of
// editing are used. Needs the server and the account from SetUp.
void MenuWindowTest::passMenuHighlights() {
    for (const char* done :
         {"wheel-of-fortune-tutorial-completed", "claim-daily-mission-tutorial-completed", "feedbackWasAsked"})
        setAccountPreference(done, 1);
    // The armory's highlight ends with a first researched technology.
    const auto content =
        server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
    editAccount([&](server::PlayerState& state) {
        for (const auto& [guid, upgradable] : content->upgradables)
            if (upgradable.name == "weapons/pistol") state.setTechnology(upgradable.technologySlots.at(1), true);
    });
}

server::PlayerState MenuWindowTest::storedAccount() {
    // Read afresh from the server's database, so a test sees what was stored and not what the
    // client shows.
    return withAccounts(*server, [&](server::Accounts& accounts) { return accounts.load(userId); });
}

void MenuWindowTest::run(std::vector<WindowStep> steps, std::chrono::seconds limit) {
    menus::testing::WindowSteps player(std::move(steps), limit, shotPrefix);
    kestrum::LaunchOptions options;
    options.flags.commandLine = {"stravelle"};
    // The client's files go into a folder below the server's own data.
    options.dataFolder = (server->dataDir / "client").string();
    options.scene = MainEntryPoint::SCENE_NAME.name;
    applyWindowSize(options);
    // Added before the launch, which returns only when the game has ended. The hook holds `player`
    // by reference, so it must be removed before this function returns.
    const auto hook = FrameLoop::hooks(Phase::Input).add([&] { player.frame(); });
    const int status = kestrum::launch(options, [this] {
        game::startUp();
        registerFlowTypes();
        // The first scene's hand-over: a session over this server, not yet logged in.
        GlobalSession::maybeSession() = server->makeSession();
        PendingActionSlot::maybePendingAction() = None;
        MainEntryPoint::shouldStartNewSession() = false;
        // Last, so that a test's own preparation finds the session already in place and can change
        // it.
        if (beforeLogin) beforeLogin();
    });
    FrameLoop::hooks(Phase::Input).remove(hook);
    // A fresh engine for the next run in this process, as between engine tests.
    FrameLoop::reset();
    EXPECT_EQ(status, 0);
    // A game that ends with status 0 before its steps are through still fails here, with the step
    // it was waiting for.
    EXPECT_TRUE(player.finished()) << "stuck waiting for " << player.stuckAt();
}

MainEntryPoint::Init& MenuWindowTest::controller() {
    auto* found = menuControllerOrNull();
    // Throws instead of returning null, so conditions that may run early should ask menuSettled()
    // first, as showing() and click() do.
    if (!found) throw std::runtime_error("no menu controller yet");
    return *found;
}

LoggedInSession& MenuWindowTest::session() { return *controller().session; }

bool MenuWindowTest::menuSettled() {
    const auto* found = menuControllerOrNull();
    // menuStarted() stands first so that `found` is used only once the menu is up. A menu without
    // an active screen, or one waiting for the server, is not settled.
    if (!menuStarted() || found->activeScreen().value().isNone() || found->waitingForServer.activated().value())
        return false;
    // The shop's packs take no press while a tab's glide moves them.
    for (const auto& view : findObjectsOfType<menus::ScrollWithTabs>())
        if (!view->sectionsAtRest()) return false;
    return true;
}

bool MenuWindowTest::showing(GameScreenType type) { return menuSettled() && activeScreenType(controller()) == type; }

bool MenuWindowTest::popupIs(const std::shared_ptr<IPopup>& popup) {
    // Compares the very object, not its kind: another popup of the same type does not count, nor
    // does a null `popup`.
    const auto& active = controller().maybeActivePopup();
    return popup && active.isSome() && active.get() == popup;
}

std::string MenuWindowTest::messageShown() {
    const auto& active = controller().maybeActivePopup();
    const auto* message =
        active.isSome() ? dynamic_cast<const menus::MessagePopup::Init*>(active.get().get()) : nullptr;
    // Empty when no popup is up, when the popup is of another kind, or while the menu is
    // unsettled, so a test can simply wait for text.
    return message && menuSettled() ? message->settings.message : std::string();
}

Handle<SceneNode> MenuWindowTest::findActive(Handle<SceneNode> under, std::string_view name) {
    // An inactive node hides its whole subtree. The search goes depth first and starts with
    // `under` itself, so a parent is found before a child of the same name.
    if (!under || !under->activeInHierarchy()) return nullptr;
    if (under->name() == name) return under;
    for (const auto& child : under->children())
        if (const auto found = findActive(child, name)) return found;
    return nullptr;
}

bool MenuWindowTest::clickable(Handle<SceneNode> control) {
    return control && control->activeInHierarchy() && menus::testing::onScreen(control);
}

bool MenuWindowTest::inside(Handle<SceneNode> control, Handle<SceneNode> area) {
    if (!control || !area) return false;
    // Only the one point from screenPoint is tested, edges included: an area at x 100 with width
    // 200 takes 100 to 300. The rest of the control may stick out.
    const auto [x, y] = menus::testing::screenPoint(control);
    const auto shown = windowRectOf(*area->getComponent<RectTransform>());
    return x >= shown.x && x <= shown.x + shown.width && y >= shown.y && y <= shown.y + shown.height;
}

WindowStep MenuWindowTest::click(std::string what, std::function<Handle<SceneNode>()> control,
                                 std::function<bool()> also) {
    // Shared by both lambdas, so that the action clicks the very node the condition found
    // clickable. `also` is asked before `control`, and can therefore guard its lookup.
    auto target = std::make_shared<Handle<SceneNode>>();
    return {std::move(what),
            [control, also, target] {
                if (!menuSettled() || (also && !also())) return false;
                *target = control();
                return clickable(*target);
            },
            [target] { menus::testing::clickAt(*target); }};
}

WindowStep MenuWindowTest::scrollUntilInside(std::string what, std::function<Handle<SceneNode>()> area,
                                             std::function<Handle<SceneNode>()> target, int direction) {
    // The scrolling happens within the condition, and the action is empty. Looks count only while
    // the area exists, so a notch falls on the first, eleventh and twenty-first of them; a missing
    // target counts as not inside and keeps the wheel turning.
    auto polls = std::make_shared<int>(0);
    return {std::move(what),
            [area, target, direction, polls] {
                if (!menuSettled()) return false;
                const auto within = area();
                if (inside(target(), within)) return true;
                // A notch, then time for the view to move before the next look.
                if (within && (*polls)++ % 10 == 0) menus::testing::wheelAt(within, direction);
                return false;
            },
            [] {}};
}

WindowStep MenuWindowTest::clickUntil(std::string what, std::function<Handle<SceneNode>()> control,
                                      std::function<bool()> done) {
    auto polls = std::make_shared<int>(0);
    return {std::move(what),
            [control, done, polls] {
                // Asked before any click, so a step that is already done presses nothing.
                if (done()) return true;
                const auto target = control();
                // Only looks that find the control clickable are counted: it is clicked on the
                // first, then on the thirty-first if still needed. menuSettled() is not asked, so
                // this also works on a match's screen.
                if (clickable(target) && (*polls)++ % 30 == 0) menus::testing::clickAt(target);
                return false;
            },
            [] {}};
}

WindowStep MenuWindowTest::waitFor(std::string what, std::function<bool()> ready) {
    return {std::move(what), std::move(ready), [] {}};
}

void MenuWindowTest::startNewLogin() {
    // A second session over the same server, beside the global one. It is kept in a member so that
    // it outlives this call, until TearDown drops it.
    newSession = server->makeSession();
    newLogin = some(newSession->signIn(GameConfigAsset::instance(), None, None));
}

} // namespace flow::testing
