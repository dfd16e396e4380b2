/*
 * Binds the four character places to the party as the local player sees it, and handles the party
 * buttons. bindParty derives one view from the friend service's party value, and each place maps
 * that view to the character it shows. The button handlers check the connection first, then raise
 * a flag, send a request and lower the flag when the request completes. Callbacks that have to
 * send something later hold the connection or the friend service weakly and look again before they
 * use it.
 */
#include "menus/framework/screen_events.h"
#include "menus/main/main_screen.h"
#include "reactive/log/get_or_log.h"
#include "reactive/values/rx_val_ops.h"

// The party half of the main screen: the four character places, leaving, ready, and the chat panel's party settings.
namespace menus {

// The order matters: the party view and the solo value are assigned first because the places below
// are derived from them. The view's map keeps a pointer to log_, so this Init must outlive
// whatever still reads the view.
void MainScreen::Init::bindParty(IDisposableTracker& tracker,
                                 const RxVal<CharacterDataAsset::Init>& selectedCharacter) {
    const auto& friends = *session.friendService;
    const UserId you = session.userId;
    maybePartyStateViewRx = friends.maybePartyRx.map([you, log = &log_](const Option<Party>& party) {
        if (party.isNone()) return Option<PartyUsersYourView>(None);
        const auto& users = party.get().state.users;
        // A party whose users do not include you gives no view, and the main place then falls back
        // to the player alone.
        return getOrLog(users.yourView(you), format("you are not in the party users {0}", users), {}, *log);
    });
    mainPlayerNotInPartySomeRx = RxValOps::zip(
        selectedCharacter, session.gameStateRx, session.playerLevel,
        [you](const CharacterDataAsset::Init& character, const std::shared_ptr<GameState>& state, Level level) {
            const auto guid = character.asset->guid;
            const auto weapon = state->getStartingWeapon(guid);
            // A Left from getStartingWeapon becomes a null weapon, and the party data is None
            // because this value describes a player without a party.
            return some(CharacterPanel::Data{level, character.asset, state->getSkinParts(guid)->active,
                                             weapon.isRight() ? weapon.unsafeGetRight() : nullptr, you, None});
        });

    // Builds the value of one place from a choice of member. No party view and no picked member
    // both end as None. The leader flag passed to panelData is your own, not the member's.
    const auto seat = [this](std::function<Option<PartyUserStateYourView>(const PartyUsersYourView&)> pick) {
        return maybePartyStateViewRx.map([pick](const Option<PartyUsersYourView>& view) {
            if (view.isNone()) return Option<CharacterPanel::Data>(None);
            const auto member = pick(view.get());
            return member.map([&](const PartyUserStateYourView& m) { return panelData(m, view.get().you.isLeader); });
        });
    };
    // This is flatMap because without a party the result is itself a live value: a newly selected
    // character or a new level still reaches the place. In a party, each new view brings a fresh
    // constant.
    const auto mine = maybePartyStateViewRx.flatMap([alone = mainPlayerNotInPartySomeRx](
                                                        const Option<PartyUsersYourView>& view) {
        if (view.isNone()) return alone;
        return RxVal<Option<CharacterPanel::Data>>::constant(some(panelData(view.get().you, view.get().you.isLeader)));
    });
    backing->mainCharacter->init(tracker, events, mine, true);
    backing->characterOnLeft->init(tracker, events, seat([](const PartyUsersYourView& v) { return v.onYourLeft; }),
                                   false);
    // The view's right-hand member is not optional, unlike the other two, so this place is filled
    // whenever there is a view.
    backing->characterOnRight->init(tracker, events,
                                    seat([](const PartyUsersYourView& v) { return some(v.onYourRight); }), true);
    backing->characterOnFarRight->init(tracker, events,
                                       seat([](const PartyUsersYourView& v) { return v.onYourFarRight; }), false);
}

// The request goes out only from the popup's confirm button. The connection may go while the popup
// waits, so the button holds it weakly, and it raises the flag only after that check, when a
// request is sure to follow and lower it.
void MainScreen::Init::leavePartyClicked() {
    FriendServiceManager::ConnectedPtr connection;
    if (!connected(connection)) return;
    MessagePopup::Settings settings;
    settings.message = "Are you sure you want to leave the party?";
    settings.confirmButton = some(MessagePopup::Button{
        "Leave party", SessionCallback([leaving = leavingPartyRx, weak = std::weak_ptr(connection)] {
            const auto pinned = weak.lock();
            if (!pinned) return;
            leaving.setValue(true);
            pinned->leaveParty().onComplete([leaving](const auto&) { leaving.setValue(false); });
        })});
    showPopup_(settings);
}

// Waits for two results in turn, the region pings and then the request. readyPendingRx stays up
// across both, so every way out of the callback has to lower it.
void MainScreen::Init::setReady() {
    FriendServiceManager::ConnectedPtr connection;
    if (!connected(connection)) return;
    readyPendingRx.setValue(true);
    session.regionPings().onComplete([pending = readyPendingRx, weak = std::weak_ptr(connection),
                                      showPopup = showPopup_,
                                      log = log_](const RegionPingsManager::Result& regions) mutable {
        const auto pinned = weak.lock();
        // Tested before the connection, so the player hears about the regions even if the
        // connection has gone in the meantime.
        if (regions.isLeft()) {
            // Without the relay's regions the party's search cannot start: the player must hear why.
            log.warn(format("Ready needs the relay's regions, which could not be measured: {0}",
                            regions.unsafeGetLeft().text));
            pending.setValue(false);
            showPopup(MessagePopup::Settings::relayUnreachable);
            return;
        }
        if (!pinned) {
            pending.setValue(false);
            return;
        }
        pinned->setReady(regions.unsafeGetRight()).onComplete([pending](const auto&) { pending.setValue(false); });
    });
}

void MainScreen::Init::setNotReady() {
    FriendServiceManager::ConnectedPtr connection;
    if (!connected(connection)) return;
    readyPendingRx.setValue(true);
    connection->setNotReady().onComplete([pending = readyPendingRx](const auto&) { pending.setValue(false); });
}

// One button starts and stops the search. maybeParty holds the party on its Right and, without a
// party, the open-party flag on its Left: a set flag is cleared at once, an unset one needs the
// region pings first.
void MainScreen::Init::searchForPartyClicked() {
    FriendServiceManager::ConnectedPtr connection;
    Option<FriendServiceManager::State> state;
    if (!session.friendService->connectedAndLoggedIn_out(connection, state)) {
        showPopup_(MessagePopup::Settings::temporaryConnectionFailure);
        return;
    }
    if (state.get().maybeParty.isRight()) {
        log_.error(format("{0} clicked while in party!", "onSearchForPartyClicked"));
        return;
    }
    const auto ongoing = searchForPartyRequestOngoing;
    ongoing.setValue(true);
    if (bool(state.get().maybeParty.unsafeGetLeft())) {
        connection->setOpenParty(OpenParty{false}).onComplete([ongoing](const auto&) { ongoing.setValue(false); });
        return;
    }
    session.regionPings().onComplete(
        [ongoing, showPopup = showPopup_,
         friendService = std::weak_ptr(session.friendService)](const RegionPingsManager::Result& regions) {
            if (regions.isLeft()) {
                showPopup(MessagePopup::Settings::temporaryConnectionFailure);
                ongoing.setValue(false);
                return;
            }
            // The connection may have changed during the pings, so it is fetched again here and
            // the one from the click is not used.
            const auto manager = friendService.lock();
            FriendServiceManager::ConnectedPtr now;
            Option<FriendServiceManager::State> nowState;
            if (!manager || !manager->connectedAndLoggedIn_out(now, nowState)) {
                ongoing.setValue(false);
                showPopup(MessagePopup::Settings::temporaryConnectionFailure);
                return;
            }
            now->setSearchingForOpenParty(regions.unsafeGetRight()).onComplete([ongoing](const auto&) {
                ongoing.setValue(false);
            });
        });
}

// Flips the party's openness: an open party sends OpenParty{false}, a closed one OpenParty{true}.
// The flag goes up only after all the checks, because their early returns do not lower it.
void MainScreen::Init::publicPartyClicked() {
    FriendServiceManager::ConnectedPtr connection;
    Option<FriendServiceManager::State> state;
    if (!session.friendService->connectedAndLoggedIn_out(connection, state)) {
        showPopup_(MessagePopup::Settings::temporaryConnectionFailure);
        return;
    }
    if (state.get().maybeParty.isLeft()) {
        log_.error("Clicked on public party setting while not in party!");
        return;
    }
    const Party& party = state.get().maybeParty.unsafeGetRight();
    if (!party.isLeader(session.userId)) {
        MessagePopup::Settings settings;
        settings.message = "Only party leader can change party settings";
        showPopup_(settings);
        return;
    }
    const auto ongoing = publicPartyRequestOngoing;
    ongoing.setValue(true);
    connection->setOpenParty(OpenParty{!bool(party.openParty())}).onComplete([ongoing](const auto&) {
        ongoing.setValue(false);
    });
}

} // namespace menus
