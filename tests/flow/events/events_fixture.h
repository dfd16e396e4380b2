#pragma once

#include <gmock/gmock.h>

#include "flow/events/event_stream_handling.h"
#include "game/entry/game_init.h"
#include "game/support/sent_analytics.h"
#include "menus/framework/simple_screens.h"
#include "menus/main/friends_fixture.h"
#include "menus/registration.h"
#include "online/session/session.h"
#include "online/session/session_fixture.h"
#include "online/support/online_test.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "toolkit/components/pointer_forwarders.h"

namespace flow::testing {

/// A screen of the stand-in screen set: a bare node, a type and a name for the test to read.
class NamedScreen final : public GameScreen<LoadingScreen> {
public:
    NamedScreen(Handle<LoadingScreen> backing, GameScreenType type, std::string name)
        : GameScreen(backing, type), name(std::move(name)) {}
    bool handleBack() override { return false; }
    void Dispose() override {}
    const std::string name;
};

/// The reward screen as the menu sees it; the test ends its sequence with `finish`.
class FakeRewardScreen final : public IRewardScreen {
public:
    FakeRewardScreen(MenuScreenPtr screen, Option<PendingKeysToChestAnimation> keys)
        : screen_(std::move(screen)), keys_(keys), onFinish_(Future<Unit>::async(promise_)) {}
    MenuScreenPtr screen() const override { return screen_; }
    Future<Unit> onFinish() const override { return onFinish_; }
    Option<PendingKeysToChestAnimation> afterRewardsAnimationData() const override { return keys_; }
    void show(GameScreenController& sc, std::function<void()> onFinish) override {
        sc.goToNextScreen(screen_);
        onFinish_.onComplete([&sc, onFinish](const Unit&) {
            sc.back();
            onFinish();
        });
    }
    void finish() { promise_.complete(Unit()); }

private:
    MenuScreenPtr screen_;
    Option<PendingKeysToChestAnimation> keys_;
    Promise<Unit> promise_;
    Future<Unit> onFinish_;
};

class FakeWheel final : public ISpinWheelScreen {
public:
    explicit FakeWheel(MenuScreenPtr screen) : screen_(std::move(screen)) {}
    MenuScreenPtr screen() const override { return screen_; }
    void spin(const SpinArgs& args) override { spins.push_back(args); }
    void setServerHandlingStarted() override { ++serverHandlingStarted; }
    void rewardDoubled() override { ++doubled; }

    std::vector<SpinArgs> spins;
    int serverHandlingStarted = 0, doubled = 0;

private:
    MenuScreenPtr screen_;
};

class FakeBanner final : public IPartyNotification {
public:
    void show(const std::string& inviterName, Level level, Handle<CharacterDataAsset>) override {
        calls.push_back(format("show {0} {1}", inviterName, level.level));
        shown_.setValue(true);
    }
    Observable<bool> onAcceptClicked() const override { return clicks; }
    void setRequestPending() override { calls.push_back("pending"); }
    void hide() override {
        calls.push_back("hide");
        shown_.setValue(false);
    }
    RxVal<bool> shown() const override { return shown_; }

    Subject<bool> clicks;
    std::vector<std::string> calls;

private:
    RxRef<bool> shown_{false};
};

/// A popup that only notes that it was closed.
class NotedPopup final : public IPopup {
public:
    NotedPopup(std::string name, std::vector<std::string>& calls) : name(std::move(name)), calls_(calls) {}
    void close() override { calls_.push_back("closed " + name); }
    const std::string name;

private:
    std::vector<std::string>& calls_;
};

/// The menu controller, its screen set and the main scene object as the event handling sees them, over a real
/// session and the real message popup; everything else is noted in `calls`.
class FakeHost final : public MenuHost {
public:
    explicit FakeHost(LoggedInSessionPtr session, ILog& log);

    LoggedInSession& session() override { return *session_; }
    GameScreenController& screenController() override { return *sc; }
    EventStream screenEvents() override;
    AtLeastOne waitingForServer() override { return waiting; }
    ILog& log() override { return log_; }
    std::span<const CharacterDataAsset::Init> characters() override { return characters_; }
    CharacterDataAsset::Init selectedCharacter() override;
    RxRef<bool> weaponSkillTreePopupActive() override { return skillTreePopup; }
    Option<GoogleInitializerData>& nextGoogleSignIn() override { return googleData; }

    void setActivePopup(std::shared_ptr<IPopup> popup) override {
        closePopup();
        activePopup = some(std::move(popup));
    }
    Option<std::shared_ptr<IPopup>> openPopup() override { return activePopup; }
    bool closePopup() override {
        if (activePopup.isNone()) return false;
        const auto popup = activePopup.get();
        activePopup = None;
        popup->close();
        return true;
    }

    void restartGame(Option<PendingActionPtr> pending) override {
        calls.push_back(pending ? "restart " + pending.get()->ToString() : "restart");
    }
    void normalInit() override { calls.push_back("normalInit"); }
    void normalInitNicknameSet() override { calls.push_back("normalInitNicknameSet"); }
    void quitApplication() override { calls.push_back("quit"); }
    void openUrl(const std::string& url) override { calls.push_back("open " + url); }
    MatchSettings::GameFinished gameFinished(RunServerMatchFinished report) override;
    void localSessionInit(std::shared_ptr<Local> local, MatchSettings::GameFinished finished,
                          MatchSettings::MapLoaded mapLoaded,
                          std::shared_ptr<qel::replays::daily_quests::DailyQuestsProgress>,
                          LocalInputArgs input) override {
        calls.push_back(input.autoMoveAvailable ? "localSessionInit autoMove" : "localSessionInit");
        started = some(Started{local, finished, mapLoaded});
    }
    void playReplay(const qel::replays::ReplayParser::Parsed&) override { calls.push_back("playReplay"); }
    Future<Unit> playIntroSlideshow() override {
        calls.push_back("slideshow");
        return Future<Unit>::successful(Unit());
    }
    Option<Future<GoogleSignInAPI::Outcome>> signInWithGoogle() override { return signIn; }
    void initTopBar() override { calls.push_back("initTopBar"); }
    Future<Unit> doTransition(std::function<void()> between, TransitionType type) override {
        calls.push_back(format("transition {0}", static_cast<int>(type)));
        between();
        if (!holdShadeOuts || !(static_cast<int>(type) & static_cast<int>(TransitionType::ShadeOut)))
            return Future<Unit>::successful(Unit());
        // The shade is still up: the fade out ends when the test says so.
        Promise<Unit> lifted;
        const Future<Unit> done = Future<Unit>::async(lifted);
        shadesUp.push_back(lifted);
        return done;
    }
    /// Shade outs wait in `shadesUp` until the test completes them.
    bool holdShadeOuts = false;
    std::vector<Promise<Unit>> shadesUp;
    void setTransitionAlpha(float alpha) override { calls.push_back(format("alpha {0}", alpha)); }

    MenuScreenPtr screen(MenuScreen which) override;
    MenuScreenPtr characterSkillTree(Handle<CharacterDataAsset>) override { return named(characterTree_); }
    MenuScreenPtr weaponSkillTree(Handle<RangedWeaponDataAsset>) override { return named(weaponTree_); }
    MenuScreenPtr characterCustomization(const CharacterDataAsset::Init&, bool showSelectButton) override {
        calls.push_back(showSelectButton ? "customization select=true" : "customization select=false");
        return named(customization_);
    }
    MenuScreenPtr shopScrolledTo(ShopSection section) override {
        calls.push_back(format("shop at {0}", section));
        return screen(MenuScreen::Shop);
    }
    MenuScreenPtr socialSearching(const std::string& query) override {
        calls.push_back("search " + query);
        return screen(MenuScreen::Social);
    }
    void showSocialAddFriends() override { calls.push_back("addFriends"); }
    MenuScreenPtr errorScreen(const std::string& message, const std::string& technical) override {
        errorMessages.push_back(message);
        errorDetails.push_back(technical);
        return makeScreen(GameScreenType::Error, "Error");
    }
    RewardScreenPtr chestRewards(std::vector<RewardsWithMaybeChest> rewards) override;
    RewardScreenPtr matchRewards(const MatchRewardScreenArgs& args) override;
    ISpinWheelScreen* spinWheelScreen() override;
    bool spinWheelScreenCreated() override { return wheel_ != nullptr; }

    Handle<MessagePopup> messagePopup() override { return messagePopup_; }
    std::shared_ptr<IPopup> buildUnlockPopup(const UnlockPopupConfig& config, std::function<void()>) override {
        unlockPopups.push_back(config);
        return built("unlock");
    }
    std::shared_ptr<IPopup> buildInboxPopup() override { return built("inbox"); }
    std::shared_ptr<IPopup> buildReplaysPopup() override { return built("replays"); }
    /// Whether building a popup is noted in `calls` too.
    bool noteBuilds = false;
    std::shared_ptr<IPopup> built(const std::string& name) {
        if (noteBuilds) calls.push_back("build " + name);
        return std::make_shared<NotedPopup>(name, calls);
    }
    PreparedPopup statsPopup(Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>, bool) override {
        return prepared("stats");
    }
    PreparedPopup feedbackPopup(bool showCloseButton) override {
        return prepared(showCloseButton ? "feedback close=true" : "feedback close=false");
    }
    PreparedPopup vipPopup(VipLevel) override { return prepared("vip"); }
    PreparedPopup gameModesPopup() override { return prepared("gameModes"); }
    void deselectCampaignAndPlayground() override { calls.push_back("deselectCampaignAndPlayground"); }
    std::function<void(TeamGameMode)> addLocalSelectedGameMode() override {
        return [modes = selectedModes](TeamGameMode mode) { modes.setValue(modes.value().add(mode)); };
    }
    IPartyNotification* partyNotification() override { return &banner; }
    bool partyNotificationCreated() override { return true; }
    Option<Handle<Transform>> discordClickZone() override { return None; }
    Option<Handle<Sprite>> discordIcon() override { return None; }
    Color resourceColor(NotEnoughResources::Kind) override { return Color(1, 128 / 255.f, 0); }

    void startGameClicked() override { calls.push_back("startGameClicked"); }
    void cancelMatchmaking() override { calls.push_back("cancelMatchmaking"); }
    bool matchmakingInProgress() override { return matchmaking; }
    bool inMatchmaking() override { return matchmaking; }
    void setMatchmakingStateToNone() override { calls.push_back("matchmakingNone"); }
    void startMatchedLocally(const PreMatchStart::Response::Matched&, const CampaignStage& stage) override {
        calls.push_back(format("startMatchedLocally {0}", stage.s));
    }

    /// The current screen's name.
    std::string current() const;
    /// The names of the history, root first.
    std::vector<std::string> history() const;
    /// The names of the popups shown, in order.
    std::string activePopupName() const;

    LoggedInSessionPtr session_;
    ILog& log_;
    EventStreamHandling* handling = nullptr;
    AtLeastOne waiting, blocked;
    std::unique_ptr<GameScreenController> sc;
    /// Each error screen's explanation, and the technical line under it.
    std::vector<std::string> calls, errorMessages, errorDetails;
    std::vector<UnlockPopupConfig> unlockPopups;
    std::vector<std::shared_ptr<FakeRewardScreen>> rewardScreens;
    std::vector<std::vector<RewardsWithMaybeChest>> chestRewardArgs;
    /// False: the build has no reward screens, and both factories give null.
    bool rewardScreensOffered = true;
    std::vector<MatchRewardScreenArgs> matchRewardArgs;
    std::vector<RunServerMatchFinished> reporters;
    struct Started {
        std::shared_ptr<Local> local;
        MatchSettings::GameFinished finished;
        MatchSettings::MapLoaded mapLoaded;
    };
    Option<Started> started;
    Option<std::shared_ptr<IPopup>> activePopup;
    Option<Future<GoogleSignInAPI::Outcome>> signIn;
    Option<GoogleInitializerData> googleData;
    RxRef<bool> skillTreePopup{false};
    RxRef<ImmutableHashSet<TeamGameMode>> selectedModes{ImmutableHashSet<TeamGameMode>()};
    FakeBanner banner;
    bool matchmaking = false;
    Option<PendingKeysToChestAnimation> rewardKeys;

private:
    MenuScreenPtr makeScreen(GameScreenType type, std::string name);
    MenuScreenPtr named(std::pair<MenuScreenPtr, GameScreenType>& slot);
    PreparedPopup prepared(std::string name);

    std::vector<CharacterDataAsset::Init> characters_;
    std::map<MenuScreen, MenuScreenPtr> screens_;
    std::pair<MenuScreenPtr, GameScreenType> characterTree_{nullptr, GameScreenType::WeaponSkillTree},
        weaponTree_{nullptr, GameScreenType::WeaponSkillTree},
        customization_{nullptr, GameScreenType::CharacterCustomization};
    std::unique_ptr<FakeWheel> wheel_;
    Handle<MessagePopup> messagePopup_;
};

/// While it lives, the friend-service manager of the first session opened talks to `link`, which the test feeds and
/// reads in place of the service. A fixture takes it as a base before the session's, so that the login opens it.
class FakeFriendService {
public:
    FakeFriendService();
    ~FakeFriendService();
    FakeFriendService(const FakeFriendService&) = delete;
    FakeFriendService& operator=(const FakeFriendService&) = delete;

    /// A message from the service of `type` with the JSON `data`.
    void receive(std::string_view type, const std::string& data) const {
        link->incoming.push_back(menus::testing::FakeFriends::message(type, data));
    }
    /// The service's login; `party` is the JSON of the player's party, or null.
    void serviceLogsIn(const std::string& party = "null") const {
        receive("login", format(R"({{"friends": [], "maybeParty": {0}}})", party));
    }
    /// A party of `users` in that order, the first leading, playing the team modes named in `modes`.
    static std::string partyJson(const std::vector<UserId>& users, std::string_view modes = R"(["harvest"])");

    const std::shared_ptr<menus::testing::FakeFriendLink> link = std::make_shared<menus::testing::FakeFriendLink>();

private:
    FriendServiceManagers::Factory opens_;
};

/// The analytics of the process's start-up, sent to `sent` once `install` has run in a hook before the session.
struct SentAnalyticsFirst {
    void install() const {
        GameInit::analyticsServices().kestrum = sent;
        GameInit::instance(true, true);
    }
    const std::shared_ptr<game::SentAnalytics> sent = std::make_shared<game::SentAnalytics>();
};

/// A logged-in session on the local server, the stand-in host and the handling over it, with a frame counter the
/// test moves.
class EventsTest : public online::SessionFixture {
protected:
    EventsTest() : EventsTest(nullptr) {}
    /// `beforeSession` runs on the fresh engine, before the session logs in.
    explicit EventsTest(const std::function<void()>& beforeSession);
    void TearDown() override;

    void nextFrame() { ++frame; }
    /// Pushes through the gate, in a frame of its own.
    bool push(const ScreenEventPtr& event) {
        nextFrame();
        return handling->handleEvent(event);
    }
    static void click(Handle<SceneNode> node) {
        PointerEventData data;
        node->getComponent<UIClickForwarder>()->handlePointerClick(data);
    }
    Handle<MessagePopup> popup() { return host->messagePopup(); }
    /// Clicks the message popup's confirm button in a frame of its own.
    void confirm() {
        nextFrame();
        click(popup()->okButton);
    }
    bool popupShows(const std::string& message) {
        return popup()->node().activeSelf() && popup()->messageText->text() == message;
    }
    std::string popupInfo() {
        return popup()->infoTextWithButton->node().activeSelf() ? popup()->infoTextWithButton->text() : "";
    }
    /// Until the session has sent every queued action.
    void settle() { drain(*s); }
    std::vector<std::string> lines() const { return logLines.lines(); }
    bool logged(const std::string& text) const;

    /// Until `done`, with the session's friend service stepped each frame, as the menu steps it.
    void stepFriendsUntil(const std::function<bool()>& done) {
        stepUntil([&] {
            s->friendService()->update();
            return done();
        });
    }

    /// Restarts the server on the shipped content with `from` replaced by `to` in its file `file`; in a hook before
    /// the session, whose login then reads it.
    void serveEditedContent(const std::string& file, const std::string& from, const std::string& to);

    /// Declared before the session, so that the constructor's hook runs first.
    bool hookRan;
    online::LinesLog logLines;
    int frame = 1;
    std::unique_ptr<Session> session = makeSession();
    LoggedInSessionPtr s = loggedIn(*session);
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<EventStreamHandling> handling;
};

} // namespace flow::testing
