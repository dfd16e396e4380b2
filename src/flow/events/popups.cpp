/*
 * Puts up the menu's popups and turns signals from outside into them: a busy server, push messages
 * and party invitations. Most popups first close whatever is open, while the prepared ones are
 * made active and then told to show. A party invitation is accepted either from an opened
 * notification or from the banner, and both routes meet in acceptPartyNotification and its result
 * handler. The subscriptions hang on tracker_, or on a tracker that it disposes of, so they end
 * together with it.
 */
#include "flow/events/event_stream_handling.h"
#include "online/matchmaking/region_pings_manager.h"
#include "online/session/session_action.h"
#include "progression/data/database/kestrum_db.h"

namespace flow {

// The four popups below share components with others: the old one is closed before the new one is built, so that
// closing it cannot hide the new one, and a popup that its close opened is closed too.
void EventStreamHandling::showUnlockPopup(const UnlockPopupConfig& config) {
    while (host_.closePopup()) {
    }
    // The callback opens the popup anew with the same configuration, so a reopening goes through
    // the closing loop as well. It owns a copy of config because the reference ends with this
    // call.
    auto popup = host_.buildUnlockPopup(config, whileAlive([this, config] { showUnlockPopup(config); }));
    if (available(popup.get(), "unlock popup")) host_.setActivePopup(std::move(popup));
}

void EventStreamHandling::showMessagePopup(const MessagePopup::Settings& settings) {
    while (host_.closePopup()) {
    }
    host_.setActivePopup(std::make_shared<MessagePopup::Init>(host_.messagePopup(), host_.screenEvents(), settings));
}

// Shows a notice while the server is busy and takes it away afterwards. busyPopup_ is a weak
// pointer, so it doesn't keep a closed notice alive, and comparing it with the open popup tells
// whether the notice is still the one on screen.
void EventStreamHandling::watchServerBusy() {
    session().serverApi()->api().serverBusy().subscribe(
        tracker_, whileAlive([this](bool busy) {
            const auto open = host_.openPopup();
            // The option is tested before it is read. If the player closed the notice and opened
            // something else, the pointers differ, and the end of the busy time leaves that other
            // popup alone.
            const bool ours = open.isSome() && open.get() == busyPopup_.lock();
            if (!busy) {
                if (ours) (void)host_.closePopup();
                busyPopup_.reset();
                return;
            }
            // A popup that the player is in stays; the spinner tells of the wait over it.
            if (ours || open.isSome()) return;
            host_.log().info("The server is busy: the player is told while the request waits to be sent again");
            // Built here and not through showMessagePopup, because the pointer is needed to
            // recognise the notice later. There is nothing to close first: the test above has
            // returned if any popup is open.
            auto popup = std::make_shared<MessagePopup::Init>(
                host_.messagePopup(), host_.screenEvents(),
                MessagePopup::Settings{.message = std::string(ServerAPI::busyMessage),
                                       .info = some(std::string(ServerAPI::busyInfo))});
            // Must come before the move below, which empties popup.
            busyPopup_ = popup;
            host_.setActivePopup(std::move(popup));
        }));
}

void EventStreamHandling::showInboxPopup() {
    while (host_.closePopup()) {
    }
    auto popup = host_.buildInboxPopup();
    if (available(popup.get(), "inbox popup")) host_.setActivePopup(std::move(popup));
}

void EventStreamHandling::showReplaysPopup() {
    while (host_.closePopup()) {
    }
    auto popup = host_.buildReplaysPopup();
    if (available(popup.get(), "replays popup")) host_.setActivePopup(std::move(popup));
}

// These three are made active before they show.
void EventStreamHandling::showPrepared(const PreparedPopup& popup, std::string_view what) {
    // Nothing is closed or changed before this test, so a popup that can't be had leaves the menu
    // as it was.
    if (!available(popup.popup.get(), what)) return;
    host_.log().info(format("Showing the {0}", what));
    host_.setActivePopup(popup.popup);
    popup.show();
}

void EventStreamHandling::showFeedbackPopup(bool showCloseButton) {
    showPrepared(host_.feedbackPopup(showCloseButton), "feedback popup");
}

void EventStreamHandling::showVipPopup(VipLevel level) { showPrepared(host_.vipPopup(level), "VIP popup"); }

void EventStreamHandling::showGameModesPopup() { showPrepared(host_.gameModesPopup(), "game modes popup"); }

void EventStreamHandling::showExitGamePopup() {
    showMessagePopup({.message = "Exit game?",
                      .confirmButton = some(MessagePopup::Button{
                          "Exit", SessionCallback(whileAlive([this] { host_.quitApplication(); }))})});
}

// Returns whether a popup was put up. An exclusive message from the server configuration is shown
// on any call; without one, only a manual call gets the general invitation, and an automatic call
// returns false.
bool EventStreamHandling::showDiscordPopup(bool manual) {
    const auto& config = session().serverGameConfig();
    // The link is copied into the callback, so that the button doesn't depend on the configuration
    // reference when it is pressed later.
    const SessionCallback open(whileAlive([this, url = config.discordUrl] { host_.openUrl(url); }));
    if (!config.discordExclusiveMessage.empty()) {
        showMessagePopup({.message = config.discordExclusiveMessage,
                          .iconBottom = host_.discordIcon(),
                          .confirmButton = some(MessagePopup::Button{"Join", open}),
                          .scaleOutTarget = host_.discordClickZone()});
        return true;
    }
    if (!manual) return false;
    showMessagePopup({.message = "Join our Discord community",
                      .info = some(std::string("Talk to the players and creators of the game!")),
                      .confirmButton = some(MessagePopup::Button{"OPEN", open})});
    return true;
}

// Uses two levels of subscription: the pause signal is followed for as long as tracker_ lives, the
// push events only while the app isn't paused. Each change of the signal drops the inner
// subscriptions, and an unpaused one makes them again.
void EventStreamHandling::setupPushHandling(RxVal<bool> appPaused) {
    FirebaseInit::firebase().onComplete(whileAlive([this, appPaused](const std::shared_ptr<FirebaseInit>& push) {
        // Shared between the pause callback and the clean-up registered on tracker_. It is
        // disposed of on each signal and then used again, so the tracker has to accept new
        // subscriptions after Dispose.
        auto pushTracker = std::make_shared<DisposableTracker>();
        tracker_.track([pushTracker] { pushTracker->Dispose(); });
        appPaused.subscribe(tracker_, [this, push, pushTracker](bool paused) {
            // Done before the pause test, so that two unpaused signals in a row leave one set of
            // subscriptions and a message isn't handled twice.
            pushTracker->Dispose();
            if (paused) return;
            // These inner callbacks hold a bare this, without whileAlive. They rely on the
            // trackers being disposed of before the object is gone.
            push->tokenReceived().subscribe(*pushTracker, [this](const TokenReceivedEvent& token) {
                queue(std::make_shared<SessionAction::RegisterFCMToken>(token.token));
            });
            push->messageReceived().subscribe(
                *pushTracker, [this](const MessageReceivedEvent& message) { handlePushMessage(message); });
        });
    }));
}

void EventStreamHandling::handlePushMessage(const MessageReceivedEvent& message) {
    ILog& log = host_.log();
    // Put together even when debug logging is off, because the error about an unreadable inviter
    // prints it too.
    std::string entries;
    for (const auto& [key, value] : message.data) {
        if (!entries.empty()) entries += ", ";
        entries += format("[{0}, {1}]", key, value);
    }
    if (log.isDebug()) {
        log.debug(format("push message from={0} to={1} error={2} raw={3} type={4} opened={5} data=[{6}]", message.from,
                         message.to, message.error, message.rawData, message.messageType, message.notificationOpened,
                         entries));
    }
    const auto type = message.data.find("type");
    // Any message other than a party invitation ends here, having only been logged.
    if (type == message.data.end() || type->second != "inviteToParty") return;
    const auto inviterText = message.data.find("inviterId");
    QGuid inviterGuid;
    // The missing key is tested first: the iterator may be dereferenced only if the entry exists.
    if (inviterText == message.data.end() || !QGuid::tryParseAllocating(inviterText->second, inviterGuid)) {
        log.error(format("Could not parse inviterId. Data: [{0}]", entries));
        return;
    }
    const UserId inviter{inviterGuid};
    const auto friends = session().friendService();
    if (!friends) return;
    // An opened notification counts as the player's yes: the invitation is accepted without a
    // banner as soon as the friend service is connected and logged in. One that was not opened is
    // queued only if the service is connected already; otherwise it is dropped.
    if (message.notificationOpened) {
        friends->whenConnectedAndLoggedIn(
            whileAlive([this, inviter](const FriendServiceManager::ConnectedWithState& connected) {
                acceptPartyNotification(inviter, connected.connected)
                    .onComplete(whileAlive([this, inviter](const FriendServiceManager::JoinResult& result) {
                        handleAcceptPartyNotificationResult(inviter, result);
                    }));
            }));
        return;
    }
    FriendServiceManager::ConnectedPtr connected;
    Option<FriendServiceManager::State> state;
    if (friends->connectedAndLoggedIn_out(connected, state)) connected->queuePartyInvitation(inviter);
}

void EventStreamHandling::handlePartyInvitation(const FriendServiceManager::PendingPartyInvitation& invitation) {
    const Friend from = invitation.from;
    const auto character = KestrumDB::FindAsset<CharacterDataAsset>(from.character.asString());
    IPartyNotification* banner = host_.partyNotification();
    if (!available(banner, "party invitation banner")) {
        // The processed callback may be empty, hence the test. It is called here as well as after
        // an answer, so that an invitation without a banner is also reported as dealt with.
        if (invitation.processed) invitation.processed();
        return;
    }
    banner->show(from.name.getOrElse("not set"), from.level, character);
    // The callback has to end its own subscription, which exists only once subscribe returns, so
    // both share this holder. It is still empty if a click arrives during subscribe, which is why
    // the callback tests it.
    auto once = std::make_shared<SubscriptionPtr>();
    const auto processed = invitation.processed;
    *once = banner->onAcceptClicked().subscribe(tracker_,
                                                whileAlive([this, once, inviter = from.id, processed](bool accepted) {
                                                    // Ends the subscription at the first answer.
                                                    // Otherwise a click on the same banner, shown later
                                                    // for another invitation, would answer this one
                                                    // again.
                                                    if (*once) (*once)->unsubscribe();
                                                    acceptPartyInvitationHandler(inviter, accepted);
                                                    if (processed) processed();
                                                }));
}

void EventStreamHandling::acceptPartyInvitationHandler(const UserId& inviter, bool accepted) {
    ILog& log = host_.log();
    const auto friends = session().friendService();
    // Shared by the player's refusal and the matchmaking case. The server is told only if the
    // friend service is connected, but the banner is hidden either way. Capturing log by reference
    // is fine because the lambda runs only inside this call.
    const auto decline = [this, &log, friends, inviter] {
        log.debug(format("declining party invitation from {0}", inviter));
        FriendServiceManager::ConnectedPtr connected;
        Option<FriendServiceManager::State> state;
        if (friends && friends->connectedAndLoggedIn_out(connected, state)) connected->declinePartyInvitation(inviter);
        if (host_.partyNotificationCreated()) host_.partyNotification()->hide();
    };
    if (!accepted) {
        decline();
        return;
    }
    // A yes given during matchmaking is turned into a refusal, after a popup that tells the player
    // why.
    if (host_.inMatchmaking()) {
        showMessagePopup({.message = "Can't join another party while in matchmaking!"});
        decline();
        return;
    }
    log.debug(format("starting to accept party invitation from {0}", inviter));
    if (IPartyNotification* banner = host_.partyNotification()) banner->setRequestPending();
    if (!friends) return;
    friends->whenConnectedAndLoggedIn(whileAlive([this, inviter](const FriendServiceManager::ConnectedWithState& with) {
        const auto connected = with.connected;
        // The common end of the three ways below: a failed leave, a join after leaving, and a
        // direct join. Each reports its result and hides the banner that was set to pending above.
        const auto finish = whileAlive([this, inviter](const FriendServiceManager::JoinResult& result) {
            handleAcceptPartyNotificationResult(inviter, result);
            if (host_.partyNotificationCreated()) host_.partyNotification()->hide();
        });
        if (with.state.maybeParty.isRight()) {
            host_.log().debug(format("leaving current party {0} to accept party invitation from {1}",
                                     with.state.maybeParty.unsafeGetRight(), inviter));
            connected->leaveParty().onComplete(
                whileAlive([this, inviter, connected, finish](const Option<FriendServiceManager::ConnectionError>& e) {
                    // If the current party can't be left, no join is tried. The error is passed on
                    // as a join result, so the player reads of a connection error as for a failed
                    // join.
                    if (e) {
                        finish(FriendServiceManager::JoinResult(e.get()));
                        return;
                    }
                    acceptPartyNotification(inviter, connected).onComplete(finish);
                }));
            return;
        }
        acceptPartyNotification(inviter, connected).onComplete(finish);
    }));
}

Future<FriendServiceManager::JoinResult> EventStreamHandling::acceptPartyNotification(
    const UserId& inviter, const std::shared_ptr<FriendServiceManager::Connected>& connected) {
    host_.log().debug(format("accepting party invitation from {0}", inviter));
    // Sends the regions that the pings manager holds at this moment; the request doesn't wait for
    // a new measurement.
    return connected->acceptPartyInvitation(inviter, RegionPingsManager::instance().lastRegions().value());
}

void EventStreamHandling::handleAcceptPartyNotificationResult(const UserId& inviter,
                                                              const FriendServiceManager::JoinResult& result) {
    host_.log().debug(format("accepting party invitation from {0} completed with {1}", inviter, result));
    // The result has three forms: C is success and needs no popup, A is a connection error, and B
    // carries the reason for the refusal, which the switch puts into words.
    if (result.isC()) return;
    std::string explanation;
    if (result.isA()) {
        explanation = "Connection error";
    } else {
        using enum InMsg::JoinPartyFailedReason;
        switch (result.bValue().get()) {
            case InviterOffline: explanation = "Inviter is offline"; break;
            case PartyDoesNotExistAnymore: explanation = "Party does not exist anymore"; break;
            case PartyFull: explanation = "Party is full"; break;
            default:
                fail<ArgumentOutOfRangeException>(
                    format("JoinPartyFailedReason {0}", static_cast<int>(result.bValue().get())));
        }
    }
    showMessagePopup({.message = "Joining a party failed", .info = some(explanation)});
}

} // namespace flow
