// Every screen and popup of the menus against one table: a real press and release of the primary button over a
// control, fed through the engine's input, must push the screen event that the control stands for, or do what it
// stands for where that is no event (a request to the friend service, a message popup, a view it shows). A second
// table: Escape and each screen's back button leave it.

#include "../online/records/login_reply.h"
#include "game/character/animations/game_config_init.h"
#include "main/friends_fixture.h"
#include "menus/armory/armory_fixture.h"
#include "menus/armory/armory_screen.h"
#include "menus/armory/character_screens.h"
#include "menus/bars/sidebar.h"
#include "menus/bars/top_bar.h"
#include "menus/boards/leaderboards_screen.h"
#include "menus/boards/replays_popup.h"
#include "menus/framework/game_screen_controller.h"
#include "menus/framework/inbox_popup.h"
#include "menus/framework/message_popup.h"
#include "menus/framework/simple_screens.h"
#include "menus/levels/level_rewards_screen.h"
#include "menus/main/main_screen.h"
#include "menus/modes/game_modes_popup.h"
#include "menus/modes/stage_selector.h"
#include "menus/quests/daily_quests.h"
#include "menus/quests/preview_sample.h"
#include "menus/rewards/reward_screen_preview.h"
#include "menus/settings/feedback_popup.h"
#include "menus/settings/settings_screen.h"
#include "menus/skills/skill_tree_screen.h"
#include "menus/skills/unlock_popup.h"
#include "menus/social/party_invitations.h"
#include "menus/social/sample_friends.h"
#include "menus/social/social_screen.h"
#include "menus/stats/stats_popup.h"
#include "menus/wheel/spin_wheel_screen.h"
#include "online/records/state/game_state.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/layout/layout.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "progression/data/assets/game_config_asset.h"
#include "support/answering_friends.h"
#include "support/board_samples.h"
#include "support/main_screen_values.h"
#include "support/real_click.h"
#include "support/sidebar_values.h"
#include "toolkit/prefs/pref_backend.h"

namespace menus {
namespace {

using Type = ScreenEvents::SimpleButton::Type;

/// A screen instance and what keeps its controller alive.
struct Built {
    // The template's root node, from which the paths in the tables below are followed. It may hang
    // under a canvas that `instance` spawned, so a test destroys what `topOf` gives for it and not
    // this node alone.
    Handle<SceneNode> root;
    // Type-erased, so one struct can hold any controller, or a pair of them where one refers to
    // the other. It may be null, as for the party banner, whose subscriptions live in `tracker`
    // instead. Resetting it is the first step of taking a screen down.
    std::shared_ptr<void> keep;
    /// Set for what the screen history holds.
    std::shared_ptr<IUsableGameScreen> screen = nullptr;
    /// What a control did that is not an event, read after it was pressed.
    std::function<void()> probe = nullptr;
};

/// A screen that does nothing of its own, to stand under another in the history.
class PlainScreen final : public GameScreen<LoadingScreen> {
public:
    using GameScreen::GameScreen;
    void Dispose() override {}
};

/// The screens against a session logged in to the local server where they read the player's own state, and against
/// the login reply's state and fake friends where a test feeds it.
class ControlsTableTest : public testing::ArmoryFixture, protected testing::MainScreenValues {
protected:
    // Sets up what the rows of one test share. Members are initialized before this body runs, so
    // `sampleFriends` and `you` are ready for `useFriends`, and the screens that `build` makes
    // later read the values set here by reference. Nothing resets them between rows, so what one
    // row changes in them is there for the next.
    ControlsTableTest() {
        level.setValue(Level{6});
        nickname.setValue("Ann");
        stage.setValue(CampaignStage{3});
        useFriends(online::InMsg::Login{sampleFriends, None});
        // The server config and the game state are read from the same parsed reply, so ids in the
        // one can be found in the other. `rightOrThrow` turns a reply that does not parse into an
        // exception here, before a row runs.
        const auto login = Config::parseJson(fixtures::loginReply()).rightOrThrow();
        config = ServerGameConfig::read(login);
        config.discordExclusiveMessage = "";
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
        const auto& game = *game::GameConfigAsset::instance();
        // These are statics of `FakeFriends`, used for the messages it makes up. They are given
        // ids from the real config asset, so a fake friend plays a character and carries a weapon
        // that the asset knows.
        testing::FakeFriends::character = game.charactersData.characters[0]->guid.asString();
        testing::FakeFriends::weapon = game.weapons.startingWeapons[0]->guid.asString();
        selected.setValue(CharacterDataAsset::Init{game.charactersData.characters[0], nullptr});
    }
    // Subscriptions end first, then the friend service they may listen to. The notifications are
    // reset because the main screen's set-up installs an in-memory platform through a static
    // accessor, which would otherwise still be there for the next test.
    ~ControlsTableTest() override {
        tracker.Dispose();
        friendService->Dispose();
        GameNotifications::resetForTests();
    }

    // Makes the popup without showing it: the row for the popup shows it itself, while the main
    // screen takes it as a part. It dereferences `storedPrefs`, so it can be called only after
    // `build` has filled that pointer, and its result must not be used past the next `build`.
    std::shared_ptr<GameModesPopup::Init> gameModes() {
        PrefValStorage& prefs = *storedPrefs;
        const auto popup = openAt<GameModesPopup>("templates/menus/modes/game_modes_popup");
        return std::make_shared<GameModesPopup::Init>(
            popup, events,
            GameModesSession{state, level, flagOn, matchmakingSettings, prefs, you, friendService, &config}, tracker,
            MapGuid());
    }

    /// The template's root; one drawn inside another screen's canvas gets a canvas of its own here.
    Handle<SceneNode> instance(const std::string& templatePath) {
        // A template with its own canvas is instantiated as it is. Any other goes under a new
        // canvas with a 1920 by 1080 reference resolution, since UI nodes need a canvas above them
        // to be laid out and hit by a click.
        const auto& source = Resources::require<SceneNode>(templatePath);
        if (source->getComponent<Canvas>()) return instantiate(source);
        const auto canvas = spawn("{Canvas: , CanvasScaler: {referenceResolution: [1920, 1080], match: 1}}");
        return instantiate(source, canvas);
    }

    // Looks for the component on the template's root node alone, not on its children, so
    // `templatePath` must name a template whose root carries `Component`.
    template <class Component>
    Handle<Component> openAt(const std::string& templatePath) {
        return instance(templatePath)->template getComponent<Component>();
    }

    /// Within the stream's next frame; the friend service is read before and after, as the menu does each frame.
    void pressAndRelease(Handle<SceneNode> control, Vector2 at = {0.5f, 0.5f}) {
        // The event gate reads `frame` to tell one frame's events from the next. Without this
        // step, the event of a second press would count as belonging to the frame of the press
        // before it and could be held back.
        ++frame;
        friendService->update();
        // `at` is a fraction of the control's rectangle, (0.5, 0.5) being its middle. The point
        // that was pressed is kept so that a failing row can report which node really lay under
        // it.
        lastPoint = testing::pressAndRelease(control, at);
        frames(1);
    }

    // Updates the friend service before each step and once more after the last, so that what the
    // final step sent or received is dealt with before the caller looks. `frames(30)` is 30 steps
    // and 31 updates. It leaves `frame` alone: for the gate, the whole wait still belongs to the
    // press before it.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            friendService->update();
            step();
        }
        friendService->update();
    }

    /// A friend service logged in with `login`, in place of the one before.
    template <class Login>
    void useFriends(Login login) {
        // The pointer is null on the first call, made from the constructor. Later calls dispose
        // the old service before its link is replaced. Screens built on the old service must be
        // gone by then, which is why `build` calls this before it makes a screen.
        if (friendService) friendService->Dispose();
        friendLink = std::make_shared<testing::AnsweringFriendLink>(std::move(login));
        FriendServiceManager::Args args;
        args.yourId = you;
        // The factory ignores its arguments and hands out the link that the fixture also holds.
        // What the service sends therefore lands in `friendLink->sent`, where the tests read it.
        // The update after it lets the service take in the login, so that the friends are there
        // when a screen is built.
        friendService = FriendServiceManager::create(
            args, [link = friendLink](const FriendServiceClient::Args&, const IFriendStatusOnline&) { return link; });
        friendService->update();
    }

    /// Shows a message popup as a line of what happened.
    MainScreen::Init::ShowPopup recordPopup() {
        // Stands in for the menu's own popup: no popup opens and no button of it is called. A
        // press that asks for confirmation, such as removing a friend, ends at the recorded line,
        // and the request that a confirmation would lead to is not part of that row.
        return [this](const MessagePopup::Settings& settings) { effects.push_back("popup " + settings.message); };
    }

    /// The character that the session's player plays.
    CharacterDataAsset::Init character() const {
        // Looks up the id of the session's character in a config built for this call, and returns
        // a copy, so the result does not depend on that local. It reads the armory fixture's
        // `session`, not `state`, which comes from the login reply. A character missing from the
        // config throws, which fails the test at once.
        const GameConfigAsset::Init gameConfig(session->gameConfig());
        for (const auto& c : gameConfig.characters)
            if (c.asset->guid == session->gameState()->user()->characterGuid) return c;
        throw std::runtime_error("no selected character");
    }

    /// Nine rows with the player's own, "Ann", in the middle, and a last without a name.
    static LeaderboardsScreen::Rows boardRows(const UserId& own) {
        // Ranks count from 0 here: with nine rows, rank 4 is the middle one and rank 8 the last.
        // The comma in the first branch puts both assignments under its condition, so the id and
        // the name change together.
        return testing::leaderboardRows(9, [&](LeaderboardsPlayerRow::SetupData& row) {
            if (row.rank.rank == 4) row.userId = own, row.playerName = some(std::string("Ann"));
            if (row.rank.rank == 8) row.playerName = None;
        });
    }

    /// `key` is a template's path under the menus' folder, and after a colon the variant of its set-up.
    Built build(const std::string& key) {
        // Builds one screen or popup with what it needs to answer a click, and fills `Built` for
        // the two tests. The stored preferences are replaced first, so whatever an earlier call
        // built with a reference to them must no longer be in use. In `leaving`, the back button
        // rows, which build a top bar while a screen is still open, are for screens that are not
        // given `prefs`.
        storedPrefs = std::make_unique<PrefValStorage>(std::make_shared<InMemoryDevicePrefsBackend>());
        PrefValStorage& prefs = *storedPrefs;
        // "quests/missions_bar:refresh" gives the template "quests/missions_bar" and the variant
        // "refresh". Without a colon, `find` gives `npos`, so `substr` takes the whole key and the
        // variant is empty.
        const std::string templatePath = key.substr(0, key.find(':'));
        const std::string variant = key.find(':') == std::string::npos ? "" : key.substr(key.find(':') + 1);
        const std::string path = "templates/menus/" + templatePath;
        // "nobody" has no friends; "few" one asking to be friends, one online and one asked by the player.
        std::vector<FriendWithStatus> friendsList(sampleFriends.begin(), sampleFriends.end());
        // Changing the list shifts the rows that the paths count: with "few", entries 0, 1 and 6
        // of the samples become the first three, so the friend that the player asked is reached as
        // `Row#2`.
        if (variant == "nobody") friendsList.clear();
        if (variant == "few") friendsList = {friendsList[0], friendsList[1], friendsList[6]};
        // The back button's bar stands beside a screen and keeps its service. In "party" the player leads a party
        // of two.
        if (variant == "party") {
            // `partyJson` knows just the fake users, so the id of user 1 is overwritten with the
            // player's in the finished text. Only its first occurrence is replaced, and it has to
            // be there: `replace` at `npos` throws.
            auto party = testing::FakeFriends::partyJson({1, 2});
            const auto leader = testing::FakeFriends::userId(1).asString();
            party.replace(party.find(leader), leader.size(), you.asString());
            // The doubled braces are literal braces to `format`, and `{0}` takes the party's JSON.
            // This login goes through the message text, whereas the other set-ups pass a ready
            // `Login` value; `useFriends` is a template so that it takes both.
            useFriends(
                testing::FakeFriends::message("login", format(R"({{"friends": [], "maybeParty": {0}}})", party)));
        } else if (templatePath != "bars/top_bar") {
            useFriends(online::InMsg::Login{ImmutableList<FriendWithStatus>(std::move(friendsList)), None});
        }
        // From here on there is one block for each template. A screen that the history can hold
        // returns its controller twice, as `keep` and as `screen`; popups and bars leave `screen`
        // null, so they can stand in `controls` but not in `leaving`.
        if (templatePath == "screens/error") {
            const auto screen = openAt<ErrorScreen>(path);
            auto init = std::make_shared<ErrorScreen::Init>(screen, events, "Lost");
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        // The name offered has a space on either side, and the table expects
        // `SetNicknameClicked(nickname: Rue)`, so the row also checks that the name is trimmed
        // before it is pushed.
        if (templatePath == "screens/nickname") {
            const auto screen = openAt<SelectUsernameScreen>(path);
            auto init = std::make_shared<SelectUsernameScreen::Init>(screen, 16, events, " Rue ");
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        // Has a row in `leaving` and none in `controls`.
        if (templatePath == "screens/new_game_mode") {
            const auto screen = openAt<NewGameModeUnlockedScreen>(path);
            auto init = std::make_shared<NewGameModeUnlockedScreen::Init>(screen, events, TeamGameMode::Payload);
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "popups/message") {
            const auto popup = openAt<MessagePopup>(path);
            // Both optional buttons are given, so that Ok and Second exist to be pressed. Their
            // callbacks do nothing, because the rows look at the pushed event alone, and its text
            // is the same for Ok, Second and Close.
            MessagePopup::Settings settings{.message = "Sure?"};
            settings.confirmButton = some(MessagePopup::Button{"YES", SessionCallback([] {})});
            settings.secondButton = some(MessagePopup::Button{"NO", SessionCallback([] {})});
            return {Handle<SceneNode>(&popup->node()),
                    std::make_shared<MessagePopup::Init>(popup, events, std::move(settings))};
        }
        if (templatePath == "popups/inbox") {
            const auto popup = openAt<InboxPopup>(path);
            // Puts one message into the shared state, with values that can be found again in the
            // event's text: `QGuid(5, 1)` is printed as 00000000-0000-0005-0000-000000000001, the
            // time as 1000 and the reward as 2. Nothing here takes the message out again, so it
            // stays in `state` for the rows that follow.
            state.value()->inboxMessages().setList(ImmutableList<InboxMessage>(std::vector{InboxMessage{
                {QGuid(5, 1)}, UnixTime(1000), std::make_shared<InboxMessagePayload::UnclaimedDailyQuestReward>(2)}}));
            return {Handle<SceneNode>(&popup->node()), std::make_shared<InboxPopup::Init>(popup, events, state, 10)};
        }
        if (templatePath == "bars/sidebar") {
            const auto bar = openAt<Sidebar>(path);
            // The bar takes the fixture's `screen` by reference, as the top bar does. It says
            // `Main` throughout the first test, so the tabs are pressed as from the home screen.
            auto init = std::make_shared<Sidebar::Init>(bar, tracker, screen, events, sidebarValues.session(10),
                                                        sidebarAnimation, flagOff);
            step(6);
            return {Handle<SceneNode>(&bar->node()), init};
        }
        if (templatePath == "bars/top_bar") {
            const auto bar = openAt<TopBar>(path);
            // The session bundles references and values of the fixture. The bar also reads
            // `screen`, which the leaving test sets to the type of the open screen before it
            // builds the bar to press its back button.
            const TopBarSession session{state, nickname, discriminator, level, mmr, false};
            return {Handle<SceneNode>(&bar->node()),
                    std::make_shared<TopBar::Init>(bar, tracker, screen, events, session, flagOff, ranks,
                                                   *game::GameConfigAsset::instance(), screenChanges)};
        }
        if (templatePath == "settings/screen") {
            const auto screen = openAt<SettingsScreen>(path);
            // The build is passed in as a standalone desktop one with a fixed version, so what the
            // screen shows does not depend on the platform that runs the test. `settings` belongs
            // to the fixture and is shared by the rows that open this screen.
            auto init = std::make_shared<SettingsScreen::Init>(
                screen, tracker, settings, *game::GameConfigAsset::instance(),
                SettingsSession{true, "https://stravelle.example/chat", UnlockCostHard{50}, flagOff}, events,
                SettingsScreen::Init::Build{
                    .isMobile = false, .isStandalone = true, .isGooglePlay = false, .version = "1.2.3"});
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "settings/feedback") {
            const auto popup = openAt<FeedbackPopup>(path);
            // The popup is made first and shown by a call of its own, as with the game modes,
            // stats and invite popups below. Before that call there is nothing on it for a click
            // to reach.
            auto init = std::make_shared<FeedbackPopup::Init>(popup, events, tracker, feedbackTexts);
            init->show(true);
            return {Handle<SceneNode>(&popup->node()), init};
        }
        if (templatePath == "boards/leaderboards") {
            const auto screen = openAt<LeaderboardsScreen>(path);
            // The ranked and the casual board alike.
            const auto board = [this] {
                // The future is complete when it is returned, so no server is needed. The rows
                // carry the player's id `you`, by which the screen can tell the player's own row
                // from the others.
                return Future<LeaderboardsScreen::Result>::successful(
                    LeaderboardsScreen::Result::Right(boardRows(you)));
            };
            auto init = std::make_shared<LeaderboardsScreen::Init>(screen, tracker, LeaderboardsSource{board, board},
                                                                   game::GameConfigAsset::instance(), you,
                                                                   SampleFriends::rankTable(), events);
            // The board is loaded on entering, so the screen is entered here and given two frames
            // to fill and lay out its rows. Without them, `Row#1` in the table would find no node.
            init->onEnter();
            frames(2);
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "boards/replays") {
            const auto popup = openAt<ReplaysPopup>(path);
            // The reply holds two replays and is already complete. The table presses `Replay#1`,
            // the second of them, and so checks that a row plays its own replay and not simply the
            // first.
            return {Handle<SceneNode>(&popup->node()),
                    std::make_shared<ReplaysPopup::Init>(
                        popup, events,
                        [] {
                            return Future<ReplaysPopup::Init::Reply>::successful(
                                ReplaysPopup::Init::Reply::Right(testing::featuredReplays(2)));
                        },
                        you)};
        }
        if (templatePath == "social/social_screen") {
            const auto screen = openAt<SocialScreen>(path);
            // The popup callback is the recording one, so Decline, Remove and Cancel show up as a
            // "popup ..." line, while Accept goes straight to the friend link. The last argument
            // stands in for a lookup of rank pictures and gives an empty handle, since no row
            // looks at a picture.
            auto init = std::make_shared<SocialScreen::Init>(
                screen, tracker, SocialSession{friendService, RxVal<std::string>::constant("Me"), you}, recordPopup(),
                events, [](MMR) { return Handle<Sprite>(); });
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "modes/stage_selector") {
            const auto selector = openAt<StageSelector>(path);
            const StageSelectorSession session{stage, CampaignStage{11}, prefs, noReward, flagOff, noTutorial};
            // `init` returns an observable of the chosen stage instead of a controller. It is
            // moved to the heap so that `keep` can hold it for as long as the row runs.
            auto chosen = std::make_shared<RxVal<CampaignStage>>(selector->init(tracker, events, session, shownScreen));
            return {Handle<SceneNode>(&selector->node()), chosen};
        }
        if (templatePath == "modes/game_modes_popup") {
            auto popup = gameModes();
            popup->show();
            // The popup was opened inside `gameModes`, which returns just its controller, so the
            // root for the paths is taken from the component behind it.
            return {Handle<SceneNode>(&popup->backing->node()), popup};
        }
        if (templatePath == "main/main_screen") {
            // The in-memory platform has to be in place before `GameNotifications::instance()` is
            // used a few lines down, so that notifications are kept in memory and do not reach the
            // operating system. The fixture's destructor undoes it.
            GameNotifications::platform() = std::make_shared<InMemoryLocalNotifications>();
            const auto screen = openAt<MainScreen>(path);
            // The screen is given the game modes popup by reference, along with its observable of
            // the campaign choice. `keep` therefore holds a pair of both controllers: with the
            // screen's alone, the popup's would go at the end of this block.
            auto modes = gameModes();
            // Hides the fixture's `session` for the rest of this block: the main screen runs on
            // the login reply's state and the fake friends, whereas the armory screens below read
            // the session with the local server.
            const auto session = mainScreenSession(state, you, friendService, &config, prefs);
            auto init = std::make_shared<MainScreen::Init>(
                screen, tracker, events, selected, session, *game::GameConfigAsset::instance(),
                GameNotifications::instance(), progress, matchmaking, flagOff, recordPopup(), *modes, flagOff, flagOff,
                flagOff, modes->campaignSelected, shownScreen, MainScreenParts{});
            return {Handle<SceneNode>(&screen->node()),
                    std::make_shared<std::pair<decltype(modes), decltype(init)>>(modes, init), init};
        }
        if (templatePath == "armory/armory_screen") {
            const auto screen = openAt<ArmoryScreen>(path);
            // Has rows in `leaving` alone. The weapons come from the session's own config, so they
            // match the player state that the screen reads from the same session.
            auto init =
                std::make_shared<ArmoryScreen::Init>(screen, tracker, events, session->gameConfig()->weapons, *session);
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "armory/customization") {
            const auto screen = openAt<CharacterCustomizationScreen>(path);
            // Made for the character that the player has selected. The table writes the fields of
            // its two events as `{character}`, which the test fills in from the same
            // `character()`, so the row holds for whichever character the session starts with.
            auto init = std::make_shared<CharacterCustomizationScreen::Init>(
                screen, events, session, session->gameConfig(), character(), true, false);
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "stats/stats_popup") {
            const auto popup = openAt<StatsPopup>(path);
            auto init = std::make_shared<StatsPopup::Init>(popup, events, tracker, session->gameConfig(), session,
                                                           RxVal<bool>::constant(false));
            // The left side of `StatsItem` is a character; a weapon would be the right side, as
            // the texts of the two `StatsClick` rows show.
            init->show(StatsItem::Left(character().asset), true);
            return {Handle<SceneNode>(&popup->node()), init};
        }
        if (templatePath == "wheel/spin_wheel_screen") {
            const auto screen = openAt<SpinWheelScreen>(path);
            using T = WofRewardType;
            // `Same8` takes exactly eight rewards. The player's `wheelKeys` hold 25, more than the
            // 10 passed beside them, and both flags after the rewards are on, so that the row for
            // Spin and the row for SpinAd each find a button that answers.
            const Same8<WofReward> rewards{{T::SoftCurrency, 150}, {T::ResearchToken, 2},  {T::Doubler, 1},
                                           {T::SkinToken, 3},      {T::SoftCurrency, 400}, {T::ResearchToken, 5},
                                           {T::SkinToken, 8},      {T::SoftCurrency, 1000}};
            auto init = std::make_shared<SpinWheelScreen::Init>(
                screen, tracker, events,
                SpinWheelSession{state, wheelKeys, ChestKeys{10}, rewards, flagOn, flagOn,
                                 RxVal<Option<SpinWheelOfFortuneTutorial>>::constant(None), noTutorial},
                SpinWheelScreensData{}, seenSpins, *game::GameConfigAsset::instance());
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "levels/level_rewards_screen") {
            const auto screen = openAt<LevelRewardsScreen>(path);
            // A single reward, whose values come back in the expected text: level 2, id 1 and an
            // amount of 100. The level also names the node that the row presses, `Level2`.
            const std::vector<LevelReward> list{{Level(2), 1, {LevelRewardType::SoftCurrency{100}}}};
            auto init = std::make_shared<LevelRewardsScreen::Init>(
                screen, tracker,
                LevelRewardsSession{state, ImmutableArray<LevelReward>(list), noReward,
                                    RxRef<Option<LevelRewardCharacterTutorial>>(None), noTutorial},
                events, *game::GameConfigAsset::instance(), RxVal<bool>::constant(false));
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "skills/skill_tree_screen") {
            const auto screen = openAt<SkillTreeScreen>(path);
            const auto& playerState = *session->gameState();
            // The weapon is the one that the player's current character starts with, and the stats
            // row expects it to be the pistol. `rightOrThrow` stops the test if the state has none
            // for that character.
            const auto weapon = playerState.getStartingWeapon(playerState.user()->characterGuid).rightOrThrow();
            auto init = SkillTreeScreen::Init::applyWeapon(screen, events, SkillTreeScreenSession::of(session), weapon,
                                                           true, RxRef<bool>(false), RxVal<bool>::constant(false));
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "social/invite_popup") {
            const auto popup = openAt<InviteToPartyPopup>(path);
            // Closing is reported through a callback and not as an event, so it is recorded as
            // "closed". With "nobody", the button for adding friends does both, and the row
            // expects the event first and then "closed".
            auto init = std::make_shared<InviteToPartyPopup::Init>(
                tracker, popup, friendService, events, [this] { effects.push_back("closed"); },
                [](MMR) { return Handle<Sprite>(); });
            init->show();
            frames(2);
            return {Handle<SceneNode>(&popup->node()), init};
        }
        if (templatePath == "social/party_banner") {
            const auto banner = openAt<PartyNotification>(path);
            // The banner has no controller: `init` ties its subscriptions to `tracker`, and so
            // does the subscription below it. That is why `keep` is null here, and why the tracker
            // must be disposed before the banner's node is destroyed.
            banner->init(tracker);
            banner->onAcceptClicked().subscribe(tracker,
                                                [this](bool join) { effects.push_back(join ? "join" : "decline"); });
            banner->show("Rook", Level(3), game::GameConfigAsset::instance()->charactersData.characters[0]);
            // The banner slides in after `show`. The wait lets it reach its place, so that the
            // press lands on its buttons.
            frames(30);
            return {Handle<SceneNode>(&banner->node()), nullptr};
        }
        if (templatePath == "rewards/match_reward_screen") {
            // The root is needed itself, as the parent of the top bar, so this block uses
            // `instance` where the others use `openAt`. As a child of it, the bar is destroyed
            // with the screen.
            const auto root = instance(path);
            const auto screen = root->getComponent<MatchRewardScreen>();
            // The top bar's counters are where the currencies fly; it goes with the screen, and stays out of the
            // way of the clicks, as the menu's own bar is not under this screen.
            const auto topBar = instantiate(Resources::require<SceneNode>("templates/menus/bars/top_bar"), root);
            topBar->setActive(false);
            const auto counters = RewardScreenSamples::counterTexts(topBar);
            auto init = std::make_shared<MatchRewardScreen::Init>(
                screen, RewardScreenSamples::data("currencies"), counters,
                RewardScreenSamples::currencyParticles(*screen, counters), false, RewardScreenSamples::rankTable(),
                game::GameConfigAsset::instance(), true);
            // A skip speeds the sequence up.
            return {root, init, init, [this] { effects.push_back(format("time scale {0}", Time::timeScale())); }};
        }
        if (templatePath == "quests/missions_bar") {
            const auto bar = openAt<MissionsBar>(path);
            // One reading of the clock serves both the quests' times and the constant time that
            // the bar is given, so the outcome does not drift while the row runs. The offset of
            // 3600 puts the refresh ahead of now, and -60 puts it in the past, so that Refresh can
            // be pressed.
            const UnixTime now = UnixTime::now();
            // On the heap because the bar works with a reference to it after this block has ended.
            // `keep` holds this state and no controller, since the bar set itself up through
            // `init`.
            auto gameState = std::make_shared<RxRef<std::shared_ptr<GameState>>>(
                DailyQuestsSamples::state(now, variant == "refresh" ? -60 : 3600));
            const DailyQuestsSession session{*gameState, RxVal<std::uint32_t>::constant(150),
                                             RxVal<Option<ClaimDailyMissionTutorial>>::constant(None), flagOff,
                                             noTutorial};
            bar->init(tracker, *gameState, events, session, RxVal<UnixTime>::constant(now),
                      game::GameConfigAsset::instance()->dailyQuestsIcons, flagOff);
            frames(2);
            return {Handle<SceneNode>(&bar->node()), gameState};
        }
        if (templatePath == "skills/unlock_popup") {
            using Config = UnlockPopup::UnlockPopupConfig;
            const auto popup = openAt<UnlockPopup>(path);
            const auto weapon = Resources::require<RangedWeaponDataAsset>("db/weapons/rocket_launcher");
            const EventAction buy([this] { effects.push_back("bought"); });
            // The variant chooses the price and with it the button that shows: none gives 900 soft
            // currency, "hard" 40 hard currency with an info text, "skin" 25 skin tokens for the
            // default torso part, and "equip" no price but an action. The lambda is called in this
            // block, while `buy` and `weapon` still live.
            const auto configFor = [&]() -> Config {
                if (variant == "hard")
                    return Config(None, "Storage", UnlockCostHard{40}, buy, true, some(std::string("More room.")));
                if (variant == "skin") {
                    const auto& part = character().animationCfg->byType.at(SkinItemType::Torso).defaultItem;
                    return Config(ConcreteShopOffer{SkinPartOffer{character().asset->guid, part.guid,
                                                                  UnlockCostSkinTokens{25}, Discount{}}},
                                  buy, None);
                }
                if (variant == "equip") return Config(weapon, EventAction([this] { effects.push_back("equipped"); }));
                return Config(weapon, UnlockCostSoft{900}, buy);
            };
            auto init = std::make_shared<UnlockPopup::Init>(
                popup, *game::GameConfigAsset::instance(), configFor(),
                UnlockPopupSession{state, RxVal<Option<BuyStartingWeaponTutorial>>::constant(None), noTutorial}, events,
                EventAction([] {}));
            // A buy's price, and its action run as the menu does once the server took it.
            const auto probe = [this] {
                // Runs over `handled` itself, so the actions it calls must not push further events
                // while the loop is going. The test has already written out the events by then,
                // which puts what the probe adds after them in the result.
                for (const auto& event : handled)
                    if (const auto* buy = dynamic_cast<const ScreenEvents::UnlockPopupBuyClicked*>(event.get())) {
                        // The cost is a variant within a variant: the outer one holds research
                        // tokens or an inner variant of the three other prices. A value with
                        // `index()` is that inner variant and is visited again. For a price of 900
                        // soft currency, the outer visit meets the inner variant, and the inner
                        // one records "costs UnlockCostSoft(_softCurrency: 900)".
                        std::visit(
                            [this](const auto& cost) {
                                if constexpr (requires { cost.index(); })
                                    std::visit([this](const auto& c) { effects.push_back("costs " + toText(c)); },
                                               cost);
                                else
                                    effects.push_back("costs " + toText(cost));
                            },
                            buy->cost);
                        // The expected text ends in "bought" because of this call. The popup
                        // itself just hands the action over in the event, so pressing the button
                        // does not run it.
                        buy->onSuccess();
                    } else if (const auto* equip =
                                   dynamic_cast<const ScreenEvents::UnlockPopupEquipClicked*>(event.get())) {
                        equip->equipAction();
                    }
            };
            return {Handle<SceneNode>(&popup->node()), init, nullptr, probe};
        }
        if (templatePath == "armory/character_selection") {
            const auto screen = openAt<CharacterSelectionScreen>(path);
            // Built on the heap and kept beside the controller in a pair, because the controller
            // is made from a dereferenced config that has to outlive this block.
            auto gameConfig = std::make_shared<GameConfigAsset::Init>(session->gameConfig());
            auto init = std::make_shared<CharacterSelectionScreen::Init>(screen, tracker, events, *session, *gameConfig,
                                                                         RxVal<CharacterDataAsset::Init>(selected));
            return {Handle<SceneNode>(&screen->node()),
                    std::make_shared<std::pair<decltype(gameConfig), decltype(init)>>(gameConfig, init), init};
        }
        // A key without a block is reported by name, and the empty `Built` then fails the caller's
        // assertion on `root` or `screen`, so no test goes on with a null screen.
        ADD_FAILURE() << "no set-up for " << key;
        return {};
    }

    // The comparison says that no two values are equal, so setting the same pointer again still
    // counts as a change. The state behind the pointer is changed in place, and comparing pointers
    // would miss that.
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    Vector2 lastPoint;
    RxRef<ChestKeys> wheelKeys{ChestKeys{25}};
    RxRef<std::uint32_t> seenSpins{0};
    /// Runs inside the handler, as the menu's handling of the event.
    std::function<void(const ScreenEventPtr&)> onHandled;
    // As the menu lets events through: one a frame, none while it waits.
    int frame = 1;
    RxRef<bool> waiting{false};
    // Keeps each event that the gate lets through before `onHandled` acts on it, so an event is on
    // record even if handling it leaves the screen. Returning true tells the gate that the event
    // was handled. The gate refers to `waiting`, which is declared before it and so is ready when
    // the gate is made.
    ScreenEventGate gate{[this](const ScreenEventPtr& event) {
                             handled.push_back(event);
                             if (onHandled) onHandled(event);
                             return true;
                         },
                         AtLeastOne(), waiting, [this] { return frame; }};
    // Taken from `gate`, so it has to be declared after it: members are initialized in the order
    // of their declaration.
    EventStream events = gate.stream();
    RxRef<bool> flagOff{false}, flagOn{true};
    ServerGameConfig config;
    testing::FakeFriends friends;
    RxRef<CharacterDataAsset::Init> selected{CharacterDataAsset::Init{}};
    RxRef<MatchmakingSettings> matchmakingSettings{MatchmakingSettings{}};
    RxRef<Option<MainScreen::Init::ProgressTime>> progress{None};
    RxRef<Option<MatchmakingState>> matchmaking{None};
    RxRef<Option<UiTutorial>> noTutorial{None};
    RxRef<Option<Level>> noReward{None};
    RxRef<GameScreenType> screen{GameScreenType::Main};
    RxRef<Option<GameScreenType>> shownScreen{some(GameScreenType::Main)};
    RxRef<std::string> discriminator{"1234"};
    RxRef<MMR> mmr{MMR{1300}};
    // Two ranks, with bounds that include both ends. The fixture's 1300 points lie in 1000 to 1999
    // and so give the second.
    MMRRankTable ranks{ImmutableList<URange>(std::vector{URange(0, 999), URange(1000, 1999)})};
    Subject<Unit> screenChanges;
    testing::SidebarValues sidebarValues;
    Sidebar::AddKeysAnimation sidebarAnimation;
    game::GameSettings settings;
    Feedback feedbackTexts;
    /// Fresh for each screen: a choice stored on one must not show on the next.
    std::unique_ptr<PrefValStorage> storedPrefs;
    const UserId you{QGuid(1, 1)};
    /// Friends of every status, the first of them asking to be friends.
    const ImmutableList<FriendWithStatus> sampleFriends = SampleFriends::friends(8);
    // The same object that `friendService` sends through. Its `sent` list grows for as long as one
    // service lives, so a test notes the list's size and reads from there on.
    std::shared_ptr<testing::AnsweringFriendLink> friendLink;
    std::shared_ptr<FriendServiceManager> friendService;
    /// What the controls did besides pushing events, in order.
    std::vector<std::string> effects;
    // Disposed after each row and used again by the next, and once more by the destructor. It
    // holds the subscriptions of the screens and of this fixture's set-ups alike.
    DisposableTracker tracker;
};

/// The node at `path` under `root`; a step "Name#k" is the k-th active child called Name, as a pool's copies are.
Handle<SceneNode> locate(Handle<SceneNode> root, std::string_view path) {
    // Goes one step at a time and gives null as soon as a step finds nothing, which ends the loop.
    // Callers can so check the result for the whole path at once.
    Handle<SceneNode> node = root;
    for (std::size_t from = 0; node && from <= path.size();) {
        // Without a further slash, `find` gives `npos`, which `min` turns into the end of the
        // path. The step is then the last one, and `from` moves past the end and stops the loop.
        const auto to = std::min(path.find('/', from), path.size());
        const auto step = path.substr(from, to - from);
        from = to + 1;
        const auto hash = step.find('#');
        if (hash == std::string_view::npos) {
            // A plain step does not ask whether the node is active, so a hidden panel can be found
            // too, as the watched nodes need. Only a step with a number skips inactive nodes.
            node = node->find(step);
            continue;
        }
        const auto name = step.substr(0, hash);
        // Counts down over the children that match. For "Row#1", the first active Row sees 1 and
        // leaves 0, and the second sees 0 and is taken. The count is negative after that, so a
        // later child cannot replace it. The order of the conditions matters: a child with another
        // name, or an inactive one, does not use up a count. The text after the hash must be a
        // number, or `stoi` throws.
        int left = std::stoi(std::string(step.substr(hash + 1)));
        Handle<SceneNode> found;
        for (const auto& child : node->children())
            if (child->name() == name && child->activeSelf() && left-- == 0) found = child;
        node = found;
    }
    return node;
}

/// The parts of a list written "a; b" (or "a, b"), none for an empty text.
std::vector<std::string> split(const std::string& text, std::string_view by) {
    // "a; b" cut at "; " gives "a" and "b". A separator at the very end would give an empty last
    // part. No single part can contain the separator, which matters for expected texts: an event
    // whose text had "; " in it would be cut in two and would not match.
    std::vector<std::string> parts;
    for (std::size_t from = 0; !text.empty() && from <= text.size();) {
        const auto to = std::min(text.find(by, from), text.size());
        parts.push_back(text.substr(from, to - from));
        from = to + by.size();
    }
    return parts;
}

// Rows are written by position, so the order of the fields is part of the table. The fields with a
// default, `at` and `watch`, come last and can be left out; a row that needs `watch` has to spell
// out `at` before it.
struct ControlRow {
    std::string templatePath;
    /// Pressed first, in order, as a tab that shows the control's page; what they push is not looked at.
    std::string before;
    /// Pressed and then typed into, before the control.
    std::string field;
    std::string typed;
    /// From the template's root.
    std::string control;
    /// The text forms of the events pushed, their kinds and fields, then what the control did besides (the requests
    /// sent to the friend service, a message popup, what its screen reports), apart by "; ".
    std::string pushed;
    /// Where in the control; an overlay is pressed beside the panel that covers its middle.
    Vector2 at{0.5f, 0.5f};
    /// Nodes whose showing the control changes, apart by ", ": each change is what it did ("shows X", "hides X").
    std::string watch = "";
};

// A fraction of the overlay's own size, as in `pressAndRelease`: two hundredths in from its edges,
// outside the panel. A press at the default middle would hit the panel and push nothing of the
// overlay's.
const Vector2 besidePanel{0.02f, 0.02f};
/// How the text form of an event names an unlock cost.
const std::string variantName =
    "std.variant`2[std.variant`3[game.UnlockCostHard,game.UnlockCostSkinTokens,game.UnlockCostSoft],"
    "game.UnlockCostResearchTokens]";

// The rows run in this order, within one test and on one fixture. Events are compared as text, so
// a renamed field or a changed value shows up as a failing row. `variantName` and `besidePanel`
// have to stay above the table: it is filled from them when the program starts, and globals of a
// source file are initialized from top to bottom.
const std::vector<ControlRow> controls{
    {"screens/error", "", "", "", "Panel/Restart", "SimpleButton(type: ExitErrorScreen)"},
    {"screens/nickname", "", "", "", "Panel/Use", "SetNicknameClicked(nickname: Rue)"},
    {"popups/message", "", "", "", "Panel/Foot/Buttons/Ok", "ScreenEvent+MessagePopupClicked"},
    {"popups/message", "", "", "", "Panel/Foot/Buttons/Second", "ScreenEvent+MessagePopupClicked"},
    {"popups/message", "", "", "", "Panel/Close", "ScreenEvent+MessagePopupClicked"},
    {"popups/inbox", "", "", "", "Panel/Close", "ScreenEvent+Back"},
    {"popups/inbox", "", "", "", "Overlay", "ScreenEvent+Back", besidePanel},
    {"popups/inbox", "", "", "", "Panel/ClaimAll",
     "ClaimInboxMessages(messages: [InboxMessage(id: InboxMessageId(id: 00000000-0000-0005-0000-000000000001), "
     "createdOn: 1000, payload: UnclaimedDailyQuestReward(reward: 2))])"},
    {"bars/sidebar", "", "", "", "Tabs/Battle", "SimpleButton(type: Battle)"},
    {"bars/sidebar", "", "", "", "Tabs/Shop", "SimpleButton(type: Shop)"},
    {"bars/sidebar", "", "", "", "Tabs/Armory", "SimpleButton(type: Armory)"},
    {"bars/sidebar", "", "", "", "Tabs/Chests", "SimpleButton(type: WheelOfFortune)"},
    {"bars/sidebar", "", "", "", "Tabs/Social", "SimpleButton(type: Social)"},
    {"bars/top_bar", "", "", "", "Bar/Balances/Soft", "GoToShop(scrollTo: SoftCurrency)"},
    {"bars/top_bar", "", "", "", "Bar/Balances/Hard", "GoToShop(scrollTo: HardCurrency)"},
    {"bars/top_bar", "", "", "", "Bar/Balances/Research", "GoToShop(scrollTo: ResearchTokens)"},
    {"bars/top_bar", "", "", "", "Bar/Balances/Skin", "GoToShop(scrollTo: SkinTokens)"},
    {"bars/top_bar", "", "", "", "Bar/Balances/Doublers", "GoToShop(scrollTo: Doublers)"},
    {"bars/top_bar", "", "", "", "Bar/Discord", "SimpleButton(type: Discord)"},
    {"bars/top_bar", "Bar/MenuButton/Hit", "", "", "Menu/Panel/Entries/Inbox/Visual", "SimpleButton(type: Inbox)"},
    {"bars/top_bar", "Bar/MenuButton/Hit", "", "", "Menu/Panel/Entries/Leaderboards/Visual",
     "SimpleButton(type: Leaderboards)"},
    {"bars/top_bar", "Bar/MenuButton/Hit", "", "", "Menu/Panel/Entries/Feedback/Visual",
     "SimpleButton(type: Feedback)"},
    {"bars/top_bar", "Bar/MenuButton/Hit", "", "", "Menu/Panel/Entries/Settings/Visual",
     "SimpleButton(type: Settings)"},
    {"settings/feedback", "", "", "", "Panel/Close", "ScreenEvent+Back"},
    {"boards/replays", "", "", "", "Panel/Close", "ScreenEvent+Back"},
    {"boards/replays", "", "", "", "Overlay", "ScreenEvent+Back", besidePanel},
    {"settings/screen", "Panel/Tabs/Account", "", "", "Panel/Pages/Account/List/Content/SignIn/Button",
     "SimpleButton(type: GoogleSignIn)"},
    {"settings/screen", "Panel/Tabs/Account", "Panel/Pages/Account/List/Content/PromoCode/Code", "SPRING",
     "Panel/Pages/Account/List/Content/PromoCode/Claim", "ClaimPromoCode(code: PromoCode(code: SPRING))"},
    {"settings/screen", "Panel/Tabs/Account", "Panel/Pages/Account/List/Content/Nickname/Name", "  Kestrel ",
     "Panel/Pages/Account/List/Content/Nickname/Change", "ChangeNickname(nickname: Kestrel)"},
    {"settings/feedback", "Panel/Ratings/Good", "", "", "Panel/Submit", "CollectFeedback(rating: Good, feedback: )"},
    {"modes/game_modes_popup", "", "", "", "Panel/Close", "ScreenEvent+Back"},
    {"modes/game_modes_popup", "", "", "", "Overlay", "ScreenEvent+Back", besidePanel},
    {"modes/game_modes_popup", "Panel/Tabs/TeamModes", "", "", "Panel/Tabs/DeathmatchSlot/Deathmatch",
     "InformationMessage(type: CantOpenDeathmatchSinglePlayer)"},
    {"modes/game_modes_popup", "Panel/Tabs/Playground", "", "", "Panel/Playground/Start",
     "ScreenEvent+Back; LoadPlayground(map: MapGuid(guid: 00000000-0000-0000-0000-000000000000, asString_: ))"},
    {"main/main_screen", "", "", "", "Stage/Main/Buttons/Customize", "SimpleButton(type: CustomizeCharacter)"},
    {"main/main_screen", "", "", "", "Stage/Main/Buttons/Switch", "SimpleButton(type: SwitchCharacter)"},
    {"main/main_screen", "", "", "", "Stage/Main/Occupied/Stage", "SimpleButton(type: SwitchCharacter)"},
    {"main/main_screen", "", "", "", "Stage/Main/Buttons/Upgrades", "SimpleButton(type: CharacterUpgrades)"},
    {"main/main_screen", "", "", "", "Dev/SignOut", "SimpleButton(type: SignOut)"},
    {"main/main_screen", "", "", "", "PlayArea/GameModes", "SimpleButton(type: GameModes)"},
    {"main/main_screen", "", "", "", "PlayArea/GameModes/Category", "SimpleButton(type: GameModes)"},
    {"main/main_screen", "", "", "", "Replays", "SimpleButton(type: Replays)"},
    {"main/main_screen", "", "", "", "TokenPool", "InformationMessage(type: PoolTokens)"},
    {"main/main_screen", "", "", "", "PlayArea/Play", "StartGame(campaignStage: Some(CampaignStage(s: 3)))"},
    {"armory/customization", "", "", "", "Body/Hero/Buttons/Upgrades", "CharacterUpgrades{character}"},
    {"armory/customization", "", "", "", "Body/Hero/Buttons/Select", "CharacterSelect{character}"},
    {"stats/stats_popup", "", "", "", "Panel/Close", "ScreenEvent+Back"},
    {"wheel/spin_wheel_screen", "", "", "", "Side/Spin", "SimpleButton(type: SpinWheel)"},
    {"wheel/spin_wheel_screen", "", "", "", "Side/SpinAd", "SimpleButton(type: ViewAdToSpinWheel)"},
    {"skills/skill_tree_screen", "", "", "", "Tree/Header/Weapon/Stats",
     "StatsClick(data: Right(pistol (game.RangedWeaponDataAsset)), scrollToTop: True)"},
    {"modes/stage_selector", "", "", "", "Rewards", "SimpleButton(type: LevelRewards)"},
    // The lists' rows are a pool's copies: "Row#1" is the second that shows.
    {"boards/leaderboards", "", "", "", "Content/List/Content/Row#1/Player/Find", "SearchForUser(query: p2)"},
    {"boards/replays", "", "", "", "Panel/List/Content/Replay#1",
     "PlayReplay(replayId: ReplayId(id: 00000000-0000-0003-0000-000000000001))"},
    {"levels/level_rewards_screen", "", "", "", "Track/Scroll/Content/Level2/Collect",
     "CollectLevelReward(levelReward: LevelReward(level: Level(2), id: 1, reward: SoftCurrency(amount: 100)))"},
    {"social/social_screen", "", "", "", "Content/Body/List/Rows/Content/Row#0/Body/Actions/Accept",
     R"(sent accept-friend-req {"from":"00000000-0000-5a17-0000-0000000003e8"})"},
    {"social/social_screen", "", "", "", "Content/Body/List/Rows/Content/Row#0/Body/Actions/Decline",
     "popup Do you want to unfriend Kestrel1?"},
    {"social/social_screen", "", "", "", "Content/Body/List/Rows/Content/Row#1/Body/Actions/FriendOnly/Remove",
     "popup Do you want to unfriend alice1?"},
    {"social/social_screen:few", "", "", "", "Content/Body/List/Rows/Content/Row#2/Body/Actions/Cancel",
     "popup Do you want to unfriend Tamsin1?"},
    {"social/social_screen",
     "",
     "",
     "",
     "Content/Header/Tabs/AddFriends",
     "shows Content/Body/SearchPanel",
     {0.5f, 0.5f},
     "Content/Body/SearchPanel"},
    {"social/social_screen",
     "Content/Header/Tabs/AddFriends",
     "",
     "",
     "Content/Header/Tabs/MyFriends",
     "hides Content/Body/SearchPanel",
     {0.5f, 0.5f},
     "Content/Body/SearchPanel"},
    // The search finds the friend and a stranger of the same name; only the stranger can be asked.
    {"social/social_screen", "Content/Header/Tabs/AddFriends", "Content/Header/Search", "Kes",
     "Content/Body/List/Rows/Content/Row#1/Body/Actions/SearchOnly/Request",
     R"(sent send-friend-req {"to":"00000000-0000-5a18-0000-0000000003e8"})"},
    {"social/invite_popup", "", "", "", "Panel/List/Content/Row#0/Invite",
     R"(sent invite-to-party {"userId":"0009e377-9b98-4ebe-0000-0000000003e9"})"},
    {"social/invite_popup", "", "", "", "Panel/Close", "closed"},
    {"social/invite_popup", "", "", "", "Overlay", "closed", besidePanel},
    {"social/invite_popup:nobody", "", "", "", "Panel/NoFriends/AddFriends",
     "SimpleButton(type: SocialAddFriends); closed"},
    {"social/party_banner", "", "", "", "Panel/Buttons/Join", "join"},
    {"social/party_banner", "", "", "", "Panel/Buttons/Decline", "decline"},
    // A click anywhere speeds the sequence up from its own time scale of 2.
    {"rewards/match_reward_screen", "", "", "", "Click", "time scale 10"},
    {"quests/missions_bar", "", "", "", "Bar", "shows Panel", {0.5f, 0.5f}, "Panel"},
    {"quests/missions_bar", "Bar", "", "", "Panel/Items/Easy/Collect", "ClaimDailyQuestReward(id: Easy)"},
    {"quests/missions_bar", "Bar", "", "", "Panel/Close", "hides Panel", {0.5f, 0.5f}, "Panel"},
    {"quests/missions_bar", "Bar", "", "", "Overlay", "hides Panel", besidePanel, "Panel"},
    {"quests/missions_bar:refresh", "Bar", "", "", "Panel/Refresh", "SimpleButton(type: RefreshDailyQuests)"},
    {"main/main_screen",
     "",
     "",
     "",
     "Chat/Tabs/Settings",
     "shows Chat/Party; hides Chat/Global",
     {0.5f, 0.5f},
     "Chat/Party, Chat/Global"},
    {"main/main_screen",
     "Chat/Tabs/Settings",
     "",
     "",
     "Chat/Tabs/Global",
     "hides Chat/Party; shows Chat/Global",
     {0.5f, 0.5f},
     "Chat/Party, Chat/Global"},
    {"main/main_screen",
     "Chat/Tabs/Settings",
     "",
     "",
     "Chat/Party/Settings/Invite",
     "shows InvitePopup",
     {0.5f, 0.5f},
     "InvitePopup"},
    {"main/main_screen", "Chat/Tabs/Settings, Chat/Party/Settings/Invite", "", "",
     "InvitePopup/Panel/List/Content/Row#0/Invite",
     R"(sent invite-to-party {"userId":"0009e377-9b98-4ebe-0000-0000000003e9"})"},
    {"main/main_screen", "Chat/Tabs/Settings", "", "", "Chat/Party/Settings/Search",
     R"(sent search-open-party {"regions":{}})"},
    // In a party: its chat, and the leader's choice of a party open to anyone.
    {"main/main_screen:party",
     "Chat/Tabs/Global",
     "",
     "",
     "Chat/Tabs/Party",
     "shows Chat/Party/Chat; hides Chat/Global",
     {0.5f, 0.5f},
     "Chat/Party/Chat, Chat/Global"},
    {"main/main_screen:party", "", "", "", "Chat/Party/Public", R"(sent set-open-party {"openParty":true})"},
    // What is typed into a chat goes out on Return, to the party's chat or to everyone.
    {"main/main_screen:party", "", "Chat/Party/Chat/Input", "hi all", "Return",
     R"(sent chat-msg {"text":"hi all","chat":1})"},
    {"main/main_screen", "", "Chat/Global/Input", "hello", "Return", R"(sent chat-msg {"text":"hello","chat":0})"},
    {"skills/unlock_popup", "", "", "", "Panel/Buttons/Soft",
     "UnlockPopupBuyClicked(cost: " + variantName +
         ", onSuccess: Action, maybeShowEquip: None, openPopupAction: "
         "Action, autoClose: True); costs UnlockCostSoft(_softCurrency: 900); bought"},
    {"skills/unlock_popup", "", "", "", "Panel/Close", "ScreenEvent+Back"},
    {"skills/unlock_popup", "", "", "", "Overlay", "ScreenEvent+Back", besidePanel},
    {"skills/unlock_popup:hard", "", "", "", "Panel/Buttons/Hard",
     "UnlockPopupBuyClicked(cost: " + variantName +
         ", onSuccess: Action, maybeShowEquip: None, openPopupAction: "
         "Action, autoClose: True); costs UnlockCostHard(_hardCurrency: 40); bought"},
    {"skills/unlock_popup:hard", "", "", "", "Panel/Info",
     "ShowInfoPopup(text: More room., infoText: None, onClose: "
     "Action)"},
    {"skills/unlock_popup:skin", "", "", "", "Panel/Buttons/Skin",
     "UnlockPopupBuyClicked(cost: " + variantName +
         ", onSuccess: Action, maybeShowEquip: None, openPopupAction: "
         "Action, autoClose: True); costs UnlockCostSkinTokens(_skinTokens: 25); bought"},
    {"skills/unlock_popup:equip", "", "", "", "Panel/Buttons/Equip",
     "UnlockPopupEquipClicked(equipAction: Action); "
     "equipped"},
    {"armory/character_selection", "", "", "", "Body/List/Cards/Card#0",
     "CharacterClicked(character: game.CharacterDataAsset+Init)"},
    {"armory/character_selection", "", "", "", "Body/List/Cards/Card#0/Stats",
     "StatsClick(data: Left(rook (game.CharacterDataAsset)), scrollToTop: True)"},
    // A locked character's card asks to unlock it.
    {"armory/character_selection", "", "", "", "Body/List/Cards/Card#3/Locked/Unlock",
     "CharacterClicked(character: game.CharacterDataAsset+Init)"},
};

TEST_F(ControlsTableTest, EachControlPushesItsEvent) {
    // The fields of an event about the player's character.
    const std::string characterFields = screenEventText(*makeEvent<ScreenEvents::CharacterSelect>(character().asset))
                                            .substr(std::string_view("CharacterSelect").size());
    // Builds a screen afresh for each row, brings it into the row's starting position, presses the
    // control, collects what happened as a list of texts and compares it. A wrong result lets the
    // next row run, while a failed assertion, such as a path that finds no node, ends the whole
    // test.
    for (const auto& row : controls) {
        SCOPED_TRACE(row.templatePath + " " + row.control);
        handled.clear();
        effects.clear();
        auto built = build(row.templatePath);
        ASSERT_TRUE(built.root);
        // The reward screen has nothing to skip until its sequence runs, so it is entered here and
        // given a few frames. The other screens are pressed as `build` left them.
        if (built.screen && row.templatePath == "rewards/match_reward_screen") {
            built.screen->onEnter();
            frames(3);
        }
        // An earlier press may open the parent of a later one: "Chat/Tabs/Settings,
        // Chat/Party/Settings/Invite" first shows the party page, on which the second button lies.
        // So each path is looked up just before its press and not all of them beforehand.
        for (const auto& before : split(row.before, ", ")) {
            const auto node = locate(built.root, before);
            ASSERT_TRUE(node) << "no " << before;
            pressAndRelease(node);
            // What it opens plays in.
            frames(30);
        }
        // The press gives the field the focus, and the fed text goes to whatever has the focus, so
        // the order of the two matters. 60 frames then pass, enough for the social search to start
        // by itself and fill the rows that the control is looked up in.
        if (!row.field.empty()) {
            pressAndRelease(locate(built.root, row.field));
            InputFeed::text(row.typed);
            // A search waits for quiet typing.
            frames(60);
        }
        // "Return" is the key that submits the field typed into.
        const bool byKey = row.control == "Return";
        // For a key there is no node to press. The field stands in for it, so that the check below
        // and the message of a failing row have a node to work with.
        const auto control = byKey ? locate(built.root, row.field) : locate(built.root, row.control);
        ASSERT_TRUE(control) << "no such control";
        const auto watched = split(row.watch, ", ");
        std::vector<bool> shownBefore;
        // Looks at the whole chain of parents and not just at the node's own flag, since a tab may
        // hide a page by switching off something above it.
        for (const auto& path : watched) shownBefore.push_back(locate(built.root, path)->activeInHierarchy());
        // Cleared a second time because the build, the earlier presses and the typing may have
        // pushed or recorded something. What is compared starts with the control itself.
        handled.clear();
        effects.clear();
        // The login and the earlier presses may have sent requests on this link already.
        // `sentTexts` reads from this position on, so just the control's own are compared.
        const auto sentBefore = friendLink->sent.size();
        if (byKey) {
            // Does for a key what `pressAndRelease` does for a click: a new frame for the gate,
            // then the key down for one frame and up in the next. Without the release, the key
            // would still be held when the next row begins.
            ++frame;
            InputFeed::key(KeyCode::Return, true);
            frames(1);
            InputFeed::key(KeyCode::Return, false);
            frames(1);
        } else {
            pressAndRelease(control, row.at);
        }
        // Panels play in and out, and one that is closing stays active until its animation has
        // ended. Rows that watch nothing skip the wait.
        if (!watched.empty()) frames(30);
        // The order of the collecting is the order that `pushed` in the table is written in:
        // events first, then recorded effects, then requests sent, then nodes shown or hidden. The
        // probe runs in between because it adds to `effects`. The row for buying thus reads event,
        // "costs ...", "bought".
        auto pushed = testing::describeAll(handled);
        if (built.probe) built.probe();
        pushed.insert(pushed.end(), effects.begin(), effects.end());
        for (const auto& sent : friendLink->sentTexts(sentBefore)) pushed.push_back(sent);
        // A watched node that did not change adds nothing, so a row expecting "shows Panel" fails
        // when the panel was open already. The changes are listed in the order of `watch` and not
        // in the order they happened.
        for (std::size_t i = 0; i < watched.size(); ++i) {
            const bool shown = locate(built.root, watched[i])->activeInHierarchy();
            if (shown != shownBefore[i]) pushed.push_back((shown ? "shows " : "hides ") + watched[i]);
        }
        std::string expected = row.pushed;
        // "CharacterSelect{character}" becomes the event's name followed by the fields that were
        // cut from the text of a sample event. One replacement is enough, as no row has the mark
        // twice.
        if (const auto at = expected.find("{character}"); at != std::string::npos)
            expected.replace(at, std::string_view("{character}").size(), characterFields);
        // The lists must match in length and order, so an additional event fails a row just as a
        // missing one does.
        EXPECT_EQ(pushed, split(expected, "; "));
        // A press without any effect most likely missed its control. This adds whether the control
        // is shown and which node lies under the pressed point, so a covered or hidden control can
        // be told from one that does not answer. It also means that a row cannot expect nothing.
        if (pushed.empty()) {
            const auto hit = Canvas::raycast(lastPoint);
            ADD_FAILURE() << "shown " << control->activeInHierarchy() << ", hit " << (hit ? hit->node().name() : "-");
        }
        // The screen's subscriptions end before its nodes go.
        const auto top = testing::topOf(built.root);
        // `top` was taken before this, because the reset clears the root as well. Then the
        // controller is let go, the subscriptions end, and the nodes are destroyed last, so that
        // no subscription writes to a node that is gone.
        built = {};
        tracker.Dispose();
        destroyImmediate(top);
        // The reward sequence changes the global time scale, to 10 after a skip. Left like that,
        // the animations of the next row would run at another speed.
        Time::setTimeScale(1);
    }
}

/// How a screen is left.
enum class Leave { Escape, BackButton };

// A way out of a screen and what it must bring about. `pushed` and `left` are separate because
// they vary on their own: Escape may leave without an event, or push an event and stay. With
// `closed` set, the rows expect the screen to stay and its popup to go.
struct LeaveRow {
    std::string templatePath;
    Leave how;
    /// What leaving pushes, or nothing where the history goes back by itself.
    std::vector<std::string> pushed;
    /// The history is back at the screen below.
    bool left;
    /// Pressed first, in order, to open a popup of the screen.
    std::string before = "";
    /// The popup that leaving closes instead.
    std::string closed = "";
};

// Two ways lead back. With an empty `pushed` and `left` true, the controller goes back on its own.
// With `ScreenEvent+Back` or the battle button, the screen just pushes the event, and the test's
// handler goes back as the menu would. The error screen and the home screen push events that the
// handler does not act on, so they stay.
const std::vector<LeaveRow> leaving{
    // Left by a restart, which the menu does on this event.
    {"screens/error", Leave::Escape, {"SimpleButton(type: ExitErrorScreen)"}, false},
    // The first screen a new player sees: nothing leaves it but a name.
    {"screens/nickname", Leave::Escape, {}, false},
    {"screens/new_game_mode", Leave::Escape, {}, true},
    {"settings/screen", Leave::Escape, {}, true},
    {"settings/screen", Leave::BackButton, {"ScreenEvent+Back"}, true},
    {"boards/leaderboards", Leave::Escape, {}, true},
    {"boards/leaderboards", Leave::BackButton, {"ScreenEvent+Back"}, true},
    {"social/social_screen", Leave::Escape, {"SimpleButton(type: Battle)"}, true},
    // The home screen: on a desktop, Escape asks to quit the game.
    {"main/main_screen", Leave::Escape, {"SimpleButton(type: PowerOff)"}, false},
    {"armory/armory_screen", Leave::Escape, {"SimpleButton(type: Battle)"}, true},
    {"armory/customization", Leave::Escape, {}, true},
    {"armory/customization", Leave::BackButton, {"ScreenEvent+Back"}, true},
    {"skills/skill_tree_screen", Leave::Escape, {}, true},
    // Its research popup goes first, and the screen stays.
    {"skills/skill_tree_screen", Leave::Escape, {}, false, "Tree/Root/Research", "Research"},
    {"skills/skill_tree_screen", Leave::BackButton, {"ScreenEvent+Back"}, true},
    {"wheel/spin_wheel_screen", Leave::Escape, {"SimpleButton(type: Battle)"}, true},
    {"levels/level_rewards_screen", Leave::Escape, {}, true},
    {"levels/level_rewards_screen", Leave::BackButton, {"ScreenEvent+Back"}, true},
    // The open daily missions close first, then the invite popup, and the home screen stays.
    {"main/main_screen", Leave::Escape, {}, false, "Missions/Bar", "Missions/Panel"},
    {"main/main_screen", Leave::Escape, {}, false, "Chat/Tabs/Settings, Chat/Party/Settings/Invite", "InvitePopup"},
    {"armory/character_selection", Leave::Escape, {}, true},
    {"armory/character_selection", Leave::BackButton, {"ScreenEvent+Back"}, true},
    // The reward screen is never left by hand: Escape asks to skip, and it goes back by itself at its end. The top
    // bar, with its back button, is hidden over it.
    {"rewards/match_reward_screen", Leave::Escape, {"time scale 10"}, false},
};

// Puts each screen on top of a plain one, leaves it in the row's way, and checks both the events
// and which screen is active afterwards. One controller serves all rows, so each row has to end
// with the plain screen active again.
TEST_F(ControlsTableTest, EscapeAndTheBackButtonLeaveEachScreen) {
    // The screen below has the type `Main` and an empty `Dispose`, so going back to it brings no
    // effects of its own into a row.
    const auto root =
        std::make_shared<PlainScreen>(openAt<LoadingScreen>("templates/menus/screens/loading"), GameScreenType::Main);
    GameScreenController controller{root, nullptr};
    // The menu goes back on `Back`, and to the main screen on the battle button.
    onHandled = [&controller](const ScreenEventPtr& event) {
        // `Back` is a single shared instance, so comparing pointers is enough to recognize it. The
        // handler runs while the event is being pushed, so the history has already changed when
        // the press or key returns.
        const auto* button = dynamic_cast<const ScreenEvents::SimpleButton*>(event.get());
        if (event.get() == ScreenEvents::Back::instance.get() || (button && button->type == Type::Battle))
            controller.back();
        // Some events carry the work to be done as an action, which the menu runs on receiving
        // them. Without this, what a screen defers in that way would not happen in the test.
        if (const auto* run = dynamic_cast<const ScreenEvents::RunAction*>(event.get())) run->action();
    };
    for (const auto& row : leaving) {
        SCOPED_TRACE(row.templatePath + (row.how == Leave::Escape ? " escape" : " back button"));
        auto built = build(row.templatePath);
        // Popups and bars have no `screen`, so a row for one of them ends the test here.
        ASSERT_TRUE(built.screen);
        // The push is checked at once. If the screen did not become active, the later comparison
        // with `root` would say that it had been left, and rows with `left` set would pass for the
        // wrong reason.
        controller.goToNextScreen(built.screen);
        ASSERT_EQ(controller.active().value(), built.screen);
        // The top bar built for a back button row reads this value, so it has to name the open
        // screen before the bar is made.
        screen.setValue(built.screen->screenType());
        for (const auto& before : split(row.before, ", ")) {
            pressAndRelease(locate(built.root, before));
            frames(30);
        }
        // Makes sure that the popup did open. Otherwise the check at the end of the row, that it
        // is closed, would hold without Escape having done anything.
        if (!row.closed.empty()) {
            ASSERT_TRUE(locate(built.root, row.closed)->activeSelf());
        }
        handled.clear();
        effects.clear();
        if (row.how == Leave::Escape) {
            // Escape goes down in the next frame, where the controller looks for it.
            ++frame;
            // The step makes the key count as pressed in the current frame, and the controller is
            // updated before a further step can turn it into a held key. The release gets a frame
            // of its own, so that the next row's Escape is a new press.
            InputFeed::key(KeyCode::Escape, true);
            step();
            controller.update();
            InputFeed::key(KeyCode::Escape, false);
            step();
        } else {
            // The back button belongs to the top bar and not to the screen, so a bar is built
            // beside the open screen, on the same event stream. This set-up keeps the friend
            // service in place, as the screen may still be using it.
            const auto bar = build("bars/top_bar");
            pressAndRelease(bar.root->find("Bar/Back"));
            destroyImmediate(testing::topOf(bar.root));
        }
        auto pushed = testing::describeAll(handled);
        // Set by the reward screen alone among these rows: its "time scale 10" shows that Escape
        // was taken as a skip and not as a way out.
        if (built.probe) built.probe();
        pushed.insert(pushed.end(), effects.begin(), effects.end());
        EXPECT_EQ(pushed, row.pushed);
        // Compares two truths, so it also fails when a screen that should stay has been left.
        EXPECT_EQ(controller.active().value() == root, row.left);
        if (!row.closed.empty()) {
            // Once it has played out.
            frames(30);
            EXPECT_FALSE(locate(built.root, row.closed)->activeSelf());
        }
        // Screens that stayed, such as the nickname screen or one that just closed a popup, are
        // taken off the history here. Otherwise the next row would be pushed on top of a screen
        // whose nodes are about to be destroyed.
        if (controller.active().value() != root) controller.back();
        const auto top = testing::topOf(built.root);
        // The same order as in the first test: the controller, then the subscriptions, then the
        // nodes. The history has already gone back, so the screen taken down here is no longer the
        // active one.
        built = {};
        tracker.Dispose();
        destroyImmediate(top);
    }
}

} // namespace
} // namespace menus
