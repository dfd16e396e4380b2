#pragma once

#include <variant>

#include "flow/events/menu_host.h"
#include "menus/framework/screen_events.h"
#include "online/api/connected_server_api.h"
#include "online/friends/friend_service_manager.h"
#include "online/progress/not_enough_resources.h"
#include "online/session/push_messaging.h"
#include "reactive/trackers/disposable_tracker.h"

namespace online {
struct MatchReportOutcome;
} // namespace online

namespace menus::ScreenEvents {
struct TechnologyAction;
struct PurchaseLootBoxForHardCurrencyClick;
} // namespace menus::ScreenEvents

namespace flow {

/// What `playTutorial` runs: a tutorial of the game's progress, the tutorial that unlocks a team mode, or the
/// playground.
using TutorialToRun =
    std::variant<PendingAction::RunTutorial, ScreenEvents::UnlockGameMode, ScreenEvents::LoadPlayground>;

/// The menu controller's handling of screen events and the flows they start: the gate and the dispatch by kind,
/// the economy actions, match starts and account flows, the game-server request wrapper with its error screen,
/// tutorials, popups, push messages and party invitations, the not-enough-resources popups, the wheel of fortune and
/// the pending action that an earlier scene left. Lives as long as the controller; main thread only. Callbacks that
/// may come later (replies, popups, videos) do nothing once it is gone.
class EventStreamHandling {
public:
    /// `frameCount` reads the engine's frame counter; tests pass their own.
    explicit EventStreamHandling(MenuHost& host, std::function<int()> frameCount = nullptr);
    /// The answer to the sign-in button where the platform offers no account sign-in.
    static constexpr std::string_view signInUnavailableMessage =
        "Signing in to an account is not available on this computer.";
    ~EventStreamHandling();
    EventStreamHandling(const EventStreamHandling&) = delete;
    EventStreamHandling& operator=(const EventStreamHandling&) = delete;

    // ---- Dispatch ----

    /// At most one event a frame, none while a server request is out; the others are dropped with false.
    bool handleEvent(const ScreenEventPtr& event);
    /// Past the gate: true when the kind is known (also when its handling does nothing).
    bool handleEventForced(const ScreenEventPtr& event);

    // ---- Requests and request errors ----

    template <class T>
    using MakeRequest = std::function<ConnectedServerAPI::Result<T>(ConnectedServerAPI& api)>;
    using EditState = std::function<void(GameState& state)>;

    /// Sends the request once the session has sent every queued action. A success applies `editStateOnSuccess` and
    /// then completes the future; an error goes to `handleRequestError` and the future never completes.
    template <class T>
    Future<T> requestAndWaitForResponse(MakeRequest<T> makeRequest, EditState editStateOnSuccess = nullptr);

    void handleRequestError(const ServerAPI::RequestError& error);
    void handleExpectedRequestError(ServerAPI::ExpectedErrorType type);
    /// The way in for every failure that has no text of its own: `error`, with the login token hidden, is logged
    /// and shown under the fixed explanation.
    void showErrorScreenForUnhandledErrorAndRestartGame(const std::string& error, bool isNetworkError);
    /// The error screen with exactly `message`, and `technical` under it; leaving it restarts the game.
    void showErrorScreenAndRestartGame(const std::string& message, const std::string& technical = {});
    /// `error` with every occurrence of the session's login token replaced by "#####".
    std::string censoredError(const std::string& error);

    // ---- Pending actions ----

    void processPendingError(const IPendingError& error);
    /// Completes when the reward screens are done and the menu is back, or at once when there is nothing to show.
    Future<Unit> processPendingRewards(const IPendingRewards& rewards);
    /// Once the menu shows: tells the player of a match report that waits for the server, and plays its rewards when
    /// the server has acknowledged it.
    void watchMatchReports();
    /// Once the menu shows: while a request waits for a busy server to take it again, tells the player so, unless
    /// another popup is open.
    void watchServerBusy();
    /// What the player reads while a match's result waits for the server.
    static constexpr std::string_view matchReportWaitingText =
        "Your last match's result hasn't reached the server yet.\nIt is saved and will be sent as soon as the server "
        "can be reached.";

    // ---- Tutorials ----

    void playTutorial(const TutorialToRun& what);
    /// The starting game mode's tutorial of the server's game progress.
    PendingAction::RunTutorial createStartingGameModeTutorial();

    // ---- Popups, push messages, party invitations ----

    void showUnlockPopup(const UnlockPopupConfig& config);
    void showMessagePopup(const MessagePopup::Settings& settings);
    void showInboxPopup();
    void showReplaysPopup();
    void showFeedbackPopup(bool showCloseButton);
    void showVipPopup(VipLevel level);
    void showGameModesPopup();
    void showExitGamePopup();
    /// Whether a popup was shown.
    bool showDiscordPopup(bool manual);

    /// Once the process's push messaging is up: the new tokens and the party pushes, while not paused.
    void setupPushHandling(RxVal<bool> appPaused);
    void handlePushMessage(const MessageReceivedEvent& message);
    void handlePartyInvitation(const FriendServiceManager::PendingPartyInvitation& invitation);
    void acceptPartyInvitationHandler(const UserId& inviter, bool accepted);
    Future<FriendServiceManager::JoinResult> acceptPartyNotification(
        const UserId& inviter, const std::shared_ptr<FriendServiceManager::Connected>& connected);
    void handleAcceptPartyNotificationResult(const UserId& inviter, const FriendServiceManager::JoinResult& result);

    // ---- Not enough resources ----

    void onNotEnoughResources(const NotEnoughResources& lack);
    void onNotEnoughSkinTokens(std::uint32_t needed);
    void onNotEnoughResearchTokens(std::uint32_t needed);
    void onNotEnoughSoftCurrency(std::uint32_t needed);
    void onNotEnoughHardCurrency(std::uint32_t needed);
    /// "<color=#RRGGBB>text</color>"; the alpha is left out.
    static std::string addColor(std::string_view text, const Color& color);

    // ---- Wheel of fortune ----

    /// Opens the wheel screen unless it shows, then spins it with `args` when given.
    void goToSpinWheelScreen(Option<ISpinWheelScreen::SpinArgs> args);
    void spinWheel(bool fromAd);

private:
    // Dispatch of the kinds, one group a file.
    bool dispatch(const ScreenEvent& event, const ScreenEventPtr& pinned);
    void handleSimpleButton(ScreenEvents::SimpleButton::Type type);
    void handleInformationMessage(ScreenEvents::InformationMessage::Type type);
    void goToShop(ScreenEvents::GoToShop::ScrollTo scrollTo);
    bool handleEconomyEvent(const ScreenEvent& event);
    bool handleMatchAndAccountEvent(const ScreenEvent& event);

    // Economy.
    void purchaseForHardCurrency(const ScreenEvents::PurchaseForHardCurrencyClick& event);
    void purchaseLootBoxForHardCurrency(const ScreenEvents::PurchaseLootBoxForHardCurrencyClick& event);
    void shopOfferClicked(const ScreenEvents::ShopOfferClick& event);
    void unlockPopupBuyClicked(const ScreenEvents::UnlockPopupBuyClicked& event);
    void lockedCharacterClicked(Handle<CharacterDataAsset> character);
    void armoryItemClicked(const ScreenEvents::ArmoryItemClicked& event);
    void technologyAction(const ScreenEvents::TechnologyAction& event);
    void unlockRandomTechnology(const ScreenEvents::UnlockRandomTechnology& event);
    void expandStorage(const ScreenEvents::ExpandStorage& event);
    void claimDailyQuestReward(const ScreenEvents::ClaimDailyQuestReward& event);
    void claimInboxMessages(const ScreenEvents::ClaimInboxMessages& event);
    void collectLevelReward(const ScreenEvents::CollectLevelReward& event);
    void refreshDailyQuests();
    void refreshShopOffers();
    void spinWheelClicked();
    void viewAdToSpinWheel();
    void viewAdToDoubleSpinReward();

    // Match start and account.
    void startGame(const ScreenEvents::StartGame& event);
    void launchCampaign(const CampaignStage& stage);
    void unlockGameMode(const ScreenEvents::UnlockGameMode& event);
    void loadStartingTournamentTutorial();
    void setNickname(const std::string& nickname);
    void changeNickname(const std::string& nickname);
    void claimPromoCode(const ScreenEvents::ClaimPromoCode& event);
    void playReplay(const ScreenEvents::PlayReplay& event);
    void collectFeedback(const ScreenEvents::CollectFeedback& event);
    void googleSignIn();

    // Tutorials.
    void startTutorialMatch(const TutorialToRun& what, const Handle<MapAsset>& map,
                            const Handle<CharacterDataAsset>& character, const Handle<RangedWeaponDataAsset>& weapon,
                            const SkinData& skin);
    void tutorialInit(std::shared_ptr<Local> local, TutorialsPassed passed, Option<TeamGameMode> maybeUnlockedMode);

    // Pending rewards.
    /// Once the sequences shown before have ended: they share one screen.
    Future<Unit> showRewardScreen(const std::function<RewardScreenPtr()>& build);
    Future<Unit> showRewardScreenNow(const std::function<RewardScreenPtr()>& build);
    Future<Unit> tutorialRewards(const PendingAction::TutorialMatchRewards& rewards);
    /// `inState`: the session's state holds the match's credit already; it is only shown.
    Future<Unit> normalMatchRewards(const PendingAction::NormalMatchRewards& rewards, bool inState = false);
    void applyMatchToState(const PendingAction::NormalMatchRewards& rewards, const MatchResults::PlayerStats& stats);
    void matchReportSettled(const MatchReportOutcome& outcome);

    // Shared steps.
    /// The chest rewards screen of `rewards` with no chest; its end applies `finish`, or the claim of `rewards`.
    void rewardDisplay(const Rewards& rewards, EditState finish = nullptr);
    void notEnoughPopup(NotEnoughResources::Kind kind, std::int64_t missing);
    UpgradableGuid firstUnlockedStartingWeapon();
    Option<CharacterDataAsset::Init> characterById(const std::string& id);
    void queue(SessionActionPtr action);
    // Navigation; a screen that this build lacks is logged and changes nothing.
    void pushScreen(const MenuScreenPtr& screen);
    void replaceScreen(const MenuScreenPtr& screen);
    void backToScreen(const MenuScreenPtr& screen);
    bool available(const void* part, std::string_view what);
    void showPrepared(const PreparedPopup& popup, std::string_view what);
    LoggedInSession& session() { return host_.session(); }
    GameScreenController& sc() { return host_.screenController(); }

    /// A callable that runs its action only while the handling that made it lives; it takes what the action takes.
    template <class F>
    struct Guarded {
        std::weak_ptr<bool> alive;
        F action;
        template <class... Args>
        requires std::is_invocable_v<const F&, Args...>
        void operator()(Args&&... args) const {
            if (!alive.expired()) action(std::forward<Args>(args)...);
        }
    };
    template <class F>
    Guarded<F> whileAlive(F action) {
        return Guarded<F>{alive_, std::move(action)};
    }

    MenuHost& host_;
    ScreenEventGate gate_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    /// The popup that tells the player that the server is busy, while it shows.
    std::weak_ptr<IPopup> busyPopup_;
    /// Ends with the last reward sequence shown or waiting to be.
    Future<Unit> rewardsShown_ = Future<Unit>::successful(Unit());
    /// While a reward screen goes back under the full shade: what goes up meanwhile is uncovered as the shade lifts.
    bool underRewardsShade_ = false;
    /// Last: ends the push subscriptions before the rest goes.
    DisposableTracker tracker_;
};

template <class T>
Future<T> EventStreamHandling::requestAndWaitForResponse(MakeRequest<T> makeRequest, EditState editStateOnSuccess) {
    const AtLeastOne waiting = host_.waitingForServer();
    waiting.increase();
    Promise<T> promise;
    const Future<T> result = Future<T>::async(promise);
    session().executeAfterPendingActionsDone(whileAlive(
        [this, waiting, promise, makeRequest = std::move(makeRequest), edit = std::move(editStateOnSuccess)] {
            makeRequest(*session().serverApi())
                .onComplete(whileAlive([this, waiting, promise, edit](const Either<ServerAPI::RequestError, T>& reply) {
                    if (reply.isRight() && edit) session().editState(edit);
                    waiting.decrease();
                    if (reply.isRight()) {
                        promise.complete(reply.unsafeGetRight());
                    } else {
                        handleRequestError(reply.unsafeGetLeft());
                    }
                }));
        }));
    return result;
}

} // namespace flow
