// Every screen and popup of the menus against one table: a real press and release of the primary button over a
// control, fed through the engine's input, must push the screen event that the control stands for. A second table:
// Escape and each screen's back button leave it.

#include "../online/records/login_reply.h"
#include "game/data/assets/game_config_asset.h"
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
#include "menus/settings/feedback_popup.h"
#include "menus/settings/settings_screen.h"
#include "menus/social/sample_friends.h"
#include "menus/social/social_screen.h"
#include "menus/stats/stats_popup.h"
#include "menus/wheel/spin_wheel_screen.h"
#include "online/records/state/game_state.h"
#include "platform/engine/input/input.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/layout/layout.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "support/real_click.h"
#include "toolkit/prefs/pref_backend.h"

namespace menus {
namespace {

using Type = ScreenEvents::SimpleButton::Type;

/// A screen instance and what keeps its controller alive.
struct Built {
    Handle<SceneNode> root;
    std::shared_ptr<void> keep;
    /// Set for what the screen history holds.
    std::shared_ptr<IUsableGameScreen> screen = nullptr;
};

/// A screen that does nothing of its own, to stand under another in the history.
class PlainScreen final : public GameScreen<LoadingScreen> {
public:
    using GameScreen::GameScreen;
    void Dispose() override {}
};

/// The screens against a session logged in to the local server where they read the player's own state, and against
/// the login reply's state and fake friends where a test feeds it.
class ControlsTableTest : public testing::ArmoryFixture {
protected:
    ControlsTableTest() {
        const auto login = Config::parseJson(fixtures::loginReply()).rightOrThrow();
        config = ServerGameConfig::read(login);
        config.discordExclusiveMessage = "";
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
        const auto& game = *game::GameConfigAsset::instance();
        testing::FakeFriends::character = game.charactersData.characters[0]->guid.asString();
        testing::FakeFriends::weapon = game.weapons.startingWeapons[0]->guid.asString();
        selected.setValue(CharacterDataAsset::Init{game.charactersData.characters[0], nullptr});
    }
    ~ControlsTableTest() override { GameNotifications::resetForTests(); }

    std::shared_ptr<GameModesPopup::Init> gameModes() {
        PrefValStorage& prefs = *storedPrefs;
        const auto popup = openAt<GameModesPopup>("templates/menus/modes/game_modes_popup");
        return std::make_shared<GameModesPopup::Init>(
            popup, events,
            GameModesSession{state, level, flagOn, matchmakingSettings, prefs, testing::FakeFriends::userId(1),
                             friends.manager, &config},
            tracker, MapGuid());
    }

    /// The template's root; one drawn inside another screen's canvas gets a canvas of its own here.
    Handle<SceneNode> instance(const std::string& templatePath) {
        const auto& source = Resources::require<SceneNode>(templatePath);
        if (source->getComponent<Canvas>()) return instantiate(source);
        const auto canvas = spawn("{Canvas: , CanvasScaler: {referenceResolution: [1920, 1080], match: 1}}");
        return instantiate(source, canvas);
    }

    template <class Component>
    Handle<Component> openAt(const std::string& templatePath) {
        return instance(templatePath)->template getComponent<Component>();
    }

    /// Within the stream's next frame.
    void pressAndRelease(Handle<SceneNode> control, Vector2 at = {0.5f, 0.5f}) {
        ++frame;
        lastPoint = testing::pressAndRelease(control, at);
    }

    /// The character that the session's player plays.
    CharacterDataAsset::Init character() const {
        const GameConfigAsset::Init gameConfig(session->gameConfig());
        for (const auto& c : gameConfig.characters)
            if (c.asset->guid == session->gameState()->user()->characterGuid) return c;
        throw std::runtime_error("no selected character");
    }

    Built build(const std::string& templatePath) {
        storedPrefs = std::make_unique<PrefValStorage>(std::make_shared<InMemoryDevicePrefsBackend>());
        PrefValStorage& prefs = *storedPrefs;
        const std::string path = "templates/menus/" + templatePath;
        if (templatePath == "screens/error") {
            const auto screen = openAt<ErrorScreen>(path);
            auto init = std::make_shared<ErrorScreen::Init>(screen, events, "Lost");
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "screens/nickname") {
            const auto screen = openAt<SelectUsernameScreen>(path);
            auto init = std::make_shared<SelectUsernameScreen::Init>(screen, 16, events, " Rue ");
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "screens/new_game_mode") {
            const auto screen = openAt<NewGameModeUnlockedScreen>(path);
            auto init = std::make_shared<NewGameModeUnlockedScreen::Init>(screen, events, TeamGameMode::Payload);
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "popups/message") {
            const auto popup = openAt<MessagePopup>(path);
            MessagePopup::Settings settings{.message = "Sure?"};
            settings.confirmButton = some(MessagePopup::Button{"YES", SessionCallback([] {})});
            settings.secondButton = some(MessagePopup::Button{"NO", SessionCallback([] {})});
            return {Handle<SceneNode>(&popup->node()),
                    std::make_shared<MessagePopup::Init>(popup, events, std::move(settings))};
        }
        if (templatePath == "popups/inbox") {
            const auto popup = openAt<InboxPopup>(path);
            state.value()->inboxMessages().setList(ImmutableList<InboxMessage>(std::vector{InboxMessage{
                {QGuid(5, 1)}, UnixTime(1000), std::make_shared<InboxMessagePayload::UnclaimedDailyQuestReward>(2)}}));
            return {Handle<SceneNode>(&popup->node()), std::make_shared<InboxPopup::Init>(popup, events, state, 10)};
        }
        if (templatePath == "bars/sidebar") {
            const auto bar = openAt<Sidebar>(path);
            SidebarSession session{keys, flagOff, flagOff, 10};
            session.specialOfferRx = offer;
            session.nextOffersRefresh = RxVal<UnixTime>::constant(UnixTime::now() + 3600);
            session.wheelOfFortuneTutorialShouldStart = flagOff;
            session.feedbackWasAsked = flagOff;
            session.researchTutorialShouldStart = flagOff;
            session.buyStartingWeaponTutorialShouldStart = flagOff;
            session.hasIncomingFriendRequests = flagOff;
            session.activeUiTutorialOpt = noTutorial;
            session.weaponDots = {flagOff};
            session.currentPoolKeysRx = keys;
            session.maxChestKeys = RxVal<MaxChestKeys>::constant(MaxChestKeys{10});
            auto init =
                std::make_shared<Sidebar::Init>(bar, tracker, screen, events, session, sidebarAnimation, flagOff);
            step(6);
            return {Handle<SceneNode>(&bar->node()), init};
        }
        if (templatePath == "bars/top_bar") {
            const auto bar = openAt<TopBar>(path);
            const TopBarSession session{state, nickname, discriminator, level, mmr, false};
            return {Handle<SceneNode>(&bar->node()),
                    std::make_shared<TopBar::Init>(bar, tracker, screen, events, session, flagOff, ranks,
                                                   *game::GameConfigAsset::instance(), screenChanges)};
        }
        if (templatePath == "settings/screen") {
            const auto screen = openAt<SettingsScreen>(path);
            auto init = std::make_shared<SettingsScreen::Init>(
                screen, tracker, settings, *game::GameConfigAsset::instance(),
                SettingsSession{true, "https://stravelle.example/chat", UnlockCostHard{50}, flagOff}, events,
                SettingsScreen::Init::Build{
                    .isMobile = false, .isStandalone = true, .isGooglePlay = false, .version = "1.2.3"});
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "settings/feedback") {
            const auto popup = openAt<FeedbackPopup>(path);
            auto init = std::make_shared<FeedbackPopup::Init>(popup, events, tracker, feedbackTexts);
            init->show(true);
            return {Handle<SceneNode>(&popup->node()), init};
        }
        if (templatePath == "boards/leaderboards") {
            const auto screen = openAt<LeaderboardsScreen>(path);
            auto init = std::make_shared<LeaderboardsScreen::Init>(
                screen, tracker,
                LeaderboardsSource{[] { return Future<LeaderboardsScreen::Result>(); },
                                   [] { return Future<LeaderboardsScreen::Result>(); }},
                game::GameConfigAsset::instance(), you, SampleFriends::rankTable(), events);
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "boards/replays") {
            const auto popup = openAt<ReplaysPopup>(path);
            return {Handle<SceneNode>(&popup->node()),
                    std::make_shared<ReplaysPopup::Init>(
                        popup, events, [] { return Future<ReplaysPopup::Init::Reply>(); }, you)};
        }
        if (templatePath == "social/social_screen") {
            const auto screen = openAt<SocialScreen>(path);
            auto init = std::make_shared<SocialScreen::Init>(
                screen, tracker, SocialSession{friendService, RxVal<std::string>::constant("Me"), you},
                [](const MessagePopup::Settings&) {}, events, [](MMR) { return Handle<Sprite>(); });
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "modes/stage_selector") {
            const auto selector = openAt<StageSelector>(path);
            const StageSelectorSession session{stage, CampaignStage{11}, prefs, noReward, flagOff, noTutorial};
            auto chosen = std::make_shared<RxVal<CampaignStage>>(selector->init(tracker, events, session, shownScreen));
            return {Handle<SceneNode>(&selector->node()), chosen};
        }
        if (templatePath == "modes/game_modes_popup") {
            auto popup = gameModes();
            popup->show();
            return {Handle<SceneNode>(&popup->backing->node()), popup};
        }
        if (templatePath == "main/main_screen") {
            GameNotifications::platform() = std::make_shared<InMemoryLocalNotifications>();
            const auto screen = openAt<MainScreen>(path);
            auto modes = gameModes();
            MainScreenSession session;
            session.gameStateRx = state;
            session.playerLevel = level;
            session.playerNickname = nickname;
            session.userId = testing::FakeFriends::userId(1);
            session.friendService = friends.manager;
            session.serverGameConfig = &config;
            session.newTutorialConceptCanBeIntroduced = newConcept;
            session.firstTimePlayTutorialShouldStart = flagOff;
            session.activeUiTutorialOpt = noTutorial;
            session.reminders = {keys, maxKeys, keyRate, state, flagOff};
            session.stages = {stage, CampaignStage{11}, prefs, noReward, flagOff, noTutorial};
            session.regionPings = [] {
                return Future<RegionPingsManager::Result>::successful(RegionPingsManager::Result::Right(Regions{}));
            };
            session.isStandalone = true;
            session.isDebugBuild = true;
            auto init = std::make_shared<MainScreen::Init>(
                screen, tracker, events, selected, session, *game::GameConfigAsset::instance(),
                GameNotifications::instance(), progress, matchmaking, flagOff, [](const MessagePopup::Settings&) {},
                *modes, flagOff, flagOff, flagOff, modes->campaignSelected, shownScreen, MainScreenParts{});
            return {Handle<SceneNode>(&screen->node()),
                    std::make_shared<std::pair<decltype(modes), decltype(init)>>(std::move(modes), std::move(init))};
        }
        if (templatePath == "armory/armory_screen") {
            const auto screen = openAt<ArmoryScreen>(path);
            auto init =
                std::make_shared<ArmoryScreen::Init>(screen, tracker, events, session->gameConfig()->weapons, *session);
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "armory/customization") {
            const auto screen = openAt<CharacterCustomizationScreen>(path);
            auto init = std::make_shared<CharacterCustomizationScreen::Init>(
                screen, events, session, session->gameConfig(), character(), true, false);
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        if (templatePath == "stats/stats_popup") {
            const auto popup = openAt<StatsPopup>(path);
            auto init = std::make_shared<StatsPopup::Init>(popup, events, tracker, session->gameConfig(), session,
                                                           RxVal<bool>::constant(false));
            init->show(StatsItem::Left(character().asset), true);
            return {Handle<SceneNode>(&popup->node()), init};
        }
        if (templatePath == "wheel/spin_wheel_screen") {
            const auto screen = openAt<SpinWheelScreen>(path);
            using T = WofRewardType;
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
            const std::vector<LevelReward> list{{Level(2), 1, {LevelRewardType::SoftCurrency{100}}}};
            auto init = std::make_shared<LevelRewardsScreen::Init>(
                screen, tracker,
                LevelRewardsSession{state, ImmutableArray<LevelReward>(list), noReward,
                                    RxRef<Option<LevelRewardCharacterTutorial>>(None), noTutorial},
                events, *game::GameConfigAsset::instance(), RxVal<bool>::constant(false));
            return {Handle<SceneNode>(&screen->node()), init, init};
        }
        ADD_FAILURE() << "no set-up for " << templatePath;
        return {};
    }

    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    Vector2 lastPoint;
    RxRef<ChestKeys> wheelKeys{ChestKeys{25}};
    RxRef<std::uint32_t> seenSpins{0};
    /// Runs inside the handler, as the menu's handling of the event.
    std::function<void(const ScreenEventPtr&)> onHandled;
    // As the menu lets events through: one a frame, none while it waits.
    int frame = 1;
    RxRef<bool> waiting{false};
    ScreenEventGate gate{[this](const ScreenEventPtr& event) {
                             handled.push_back(event);
                             if (onHandled) onHandled(event);
                             return true;
                         },
                         AtLeastOne(), waiting, [this] { return frame; }};
    EventStream events = gate.stream();
    RxRef<bool> flagOff{false}, flagOn{true}, newConcept{false};
    ServerGameConfig config;
    testing::FakeFriends friends;
    RxRef<CharacterDataAsset::Init> selected{CharacterDataAsset::Init{}};
    RxRef<MatchmakingSettings> matchmakingSettings{MatchmakingSettings{}};
    RxRef<MaxChestKeys> maxKeys{MaxChestKeys{10}};
    RxRef<PassiveIncomeChestKeysPerSecond> keyRate{PassiveIncomeChestKeysPerSecond{6.0 / 3600}};
    RxRef<Option<MainScreen::Init::ProgressTime>> progress{None};
    RxRef<Option<MatchmakingState>> matchmaking{None};
    RxRef<ChestKeys> keys{ChestKeys{3}};
    RxRef<Option<SpecialOffer>> offer{None};
    RxRef<Option<UiTutorial>> noTutorial{None};
    RxRef<Option<Level>> noReward{None};
    RxRef<GameScreenType> screen{GameScreenType::Main};
    RxRef<Option<GameScreenType>> shownScreen{some(GameScreenType::Main)};
    RxRef<std::string> nickname{"Ann"}, discriminator{"1234"};
    RxRef<Level> level{Level{6}};
    RxRef<MMR> mmr{MMR{1300}};
    RxRef<CampaignStage> stage{CampaignStage{3}};
    MMRRankTable ranks{ImmutableList<URange>(std::vector{URange(0, 999), URange(1000, 1999)})};
    Subject<Unit> screenChanges;
    Sidebar::AddKeysAnimation sidebarAnimation;
    game::GameSettings settings;
    Feedback feedbackTexts;
    /// Fresh for each screen: a choice stored on one must not show on the next.
    std::unique_ptr<PrefValStorage> storedPrefs;
    const UserId you{QGuid(1, 1)};
    std::shared_ptr<FriendServiceManager> friendService = SampleFriends::service(SampleFriends::friends(3), you);
    DisposableTracker tracker;
};

struct ControlRow {
    std::string templatePath;
    /// Pressed first, as a tab that shows the control's page; what it pushes is not looked at.
    std::string before;
    /// Pressed and then typed into, before the control.
    std::string field;
    std::string typed;
    /// From the template's root.
    std::string control;
    /// The text forms of the events pushed, their kinds and fields, apart by "; ".
    std::string pushed;
    /// Where in the control; an overlay is pressed beside the panel that covers its middle.
    Vector2 at{0.5f, 0.5f};
};

const Vector2 besidePanel{0.02f, 0.02f};

const std::vector<ControlRow> controls{
    {"screens/error", "", "", "", "Panel/Restart", "SimpleButton(type: ExitErrorScreen)"},
    {"screens/nickname", "", "", "", "Panel/Use", "SetNicknameClicked(nickname: Rue)"},
    {"popups/message", "", "", "", "Panel/Buttons/Ok", "ScreenEvent+MessagePopupClicked"},
    {"popups/message", "", "", "", "Panel/Buttons/Second", "ScreenEvent+MessagePopupClicked"},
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
    {"modes/game_modes_popup", "Panel/Tabs/TeamModes", "", "", "Panel/Tabs/Deathmatch",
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
    {"modes/stage_selector", "", "", "", "Rewards", "SimpleButton(type: LevelRewards)"},
};

TEST_F(ControlsTableTest, EachControlPushesItsEvent) {
    // The fields of an event about the player's character.
    const std::string characterFields = screenEventText(*makeEvent<ScreenEvents::CharacterSelect>(character().asset))
                                            .substr(std::string_view("CharacterSelect").size());
    for (const auto& row : controls) {
        SCOPED_TRACE(row.templatePath + " " + row.control);
        handled.clear();
        auto built = build(row.templatePath);
        ASSERT_TRUE(built.root);
        const auto control = built.root->find(row.control);
        ASSERT_TRUE(control) << "no such control";
        if (!row.before.empty()) {
            pressAndRelease(built.root->find(row.before));
            // What it opens plays in.
            step(30);
        }
        if (!row.field.empty()) {
            pressAndRelease(built.root->find(row.field));
            InputFeed::text(row.typed);
            step();
        }
        handled.clear();
        pressAndRelease(control, row.at);
        const auto pushed = testing::describeAll(handled);
        std::string expected = row.pushed;
        if (const auto at = expected.find("{character}"); at != std::string::npos)
            expected.replace(at, std::string_view("{character}").size(), characterFields);
        std::vector<std::string> wanted;
        for (std::size_t from = 0; from <= expected.size();) {
            const auto to = std::min(expected.find("; ", from), expected.size());
            wanted.push_back(expected.substr(from, to - from));
            from = to + 2;
        }
        EXPECT_EQ(pushed, wanted);
        if (pushed.empty()) {
            const auto hit = Canvas::raycast(lastPoint);
            ADD_FAILURE() << "shown " << control->activeInHierarchy() << ", hit " << (hit ? hit->node().name() : "-");
        }
        // The screen's subscriptions end before its nodes go.
        const auto top = testing::topOf(built.root);
        built = {};
        tracker.Dispose();
        destroyImmediate(top);
    }
}

/// How a screen is left.
enum class Leave { Escape, BackButton };

struct LeaveRow {
    std::string templatePath;
    Leave how;
    /// What leaving pushes, or nothing where the history goes back by itself.
    std::vector<std::string> pushed;
    /// The history is back at the screen below.
    bool left;
};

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
    {"armory/armory_screen", Leave::Escape, {"SimpleButton(type: Battle)"}, true},
    {"armory/customization", Leave::Escape, {}, true},
    {"armory/customization", Leave::BackButton, {"ScreenEvent+Back"}, true},
    {"wheel/spin_wheel_screen", Leave::Escape, {"SimpleButton(type: Battle)"}, true},
    {"levels/level_rewards_screen", Leave::Escape, {}, true},
    {"levels/level_rewards_screen", Leave::BackButton, {"ScreenEvent+Back"}, true},
};

TEST_F(ControlsTableTest, EscapeAndTheBackButtonLeaveEachScreen) {
    const auto root =
        std::make_shared<PlainScreen>(openAt<LoadingScreen>("templates/menus/screens/loading"), GameScreenType::Main);
    GameScreenController controller{root, nullptr};
    // The menu goes back on `Back`, and to the main screen on the battle button.
    onHandled = [&controller](const ScreenEventPtr& event) {
        const auto* button = dynamic_cast<const ScreenEvents::SimpleButton*>(event.get());
        if (event.get() == ScreenEvents::Back::instance.get() || (button && button->type == Type::Battle))
            controller.back();
    };
    for (const auto& row : leaving) {
        SCOPED_TRACE(row.templatePath + (row.how == Leave::Escape ? " escape" : " back button"));
        auto built = build(row.templatePath);
        ASSERT_TRUE(built.screen);
        controller.goToNextScreen(built.screen);
        ASSERT_EQ(controller.active().value(), built.screen);
        screen.setValue(built.screen->screenType());
        handled.clear();
        if (row.how == Leave::Escape) {
            // Escape goes down in the next frame, where the controller looks for it.
            ++frame;
            InputFeed::key(KeyCode::Escape, true);
            step();
            controller.update();
            InputFeed::key(KeyCode::Escape, false);
            step();
        } else {
            const auto bar = build("bars/top_bar");
            pressAndRelease(bar.root->find("Bar/Back"));
            destroyImmediate(testing::topOf(bar.root));
        }
        const auto pushed = testing::describeAll(handled);
        EXPECT_EQ(pushed, row.pushed);
        EXPECT_EQ(controller.active().value() == root, row.left);
        if (controller.active().value() != root) controller.back();
        const auto top = testing::topOf(built.root);
        built = {};
        tracker.Dispose();
        destroyImmediate(top);
    }
}

} // namespace
} // namespace menus
