/*
 * Connects the social screen to the friend service. The constructor derives the rows from the
 * service's state, the two filter texts, the search results and the requests under way, then binds
 * each row to an entry whose clicks send requests. A request enters `requestTracker`, whose set
 * feeds back into the rows and marks that user as busy until it completes. `inAddFriendsRx`
 * chooses between the search for new friends and the player's own list; the tabs, `openSearch`,
 * incoming requests and `onLeave` all write it.
 */
#include "menus/social/social_screen.h"

#include <algorithm>

#include "core/text/letter_case.h"
#include "menus/framework/screen_events.h"
#include "menus/social/request_tracking.h"
#include "menus/widgets/tabs.h"
#include "online/session/logged_in_session.h"
#include "platform/engine/text/rich_text.h"
#include "reactive/streams/observable_ops.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/timing_ops.h"
#include "toolkit/nodes/event_exts.h"
#include "toolkit/nodes/kestrum_bind.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

namespace {

using Friends = ImmutableList<FriendWithStatus>;

std::string lower(std::string_view text) { return qel::lib::utf8::toLowerCase(text); }

// Filtering and sorting go through `FriendStatusEntry::name`, so a friend without a name is
// handled by the text that function gives.
std::string lowerName(const Option<std::string>& name) { return lower(FriendStatusEntry::name(name)); }

// Two hex digits per channel with the alpha left out, as the colour tag is built from it: bytes
// 255, 128, 0 give "FF8000".
std::string hexColour(Color colour) {
    const Color32 bytes(colour);
    return format("{0:X2}{1:X2}{2:X2}", bytes.r, bytes.g, bytes.b);
}

} // namespace

SocialSession SocialSession::of(const LoggedInSession& session) {
    return {session.friendService(), session.playerNickname, session.userId()};
}

// The place of a status in the list, lowest first, so requests waiting for the player's answer
// stand on top and the player's own unanswered ones at the bottom. The four match states share a
// rank and so mix by name. A value outside the enum throws.
int SocialScreen::Init::statusToInt(FriendStatus::Type t) {
    switch (t) {
        case FriendStatus::Type::PendingIncoming: return 0;
        case FriendStatus::Type::OnlineNotInMatch: return 1;
        case FriendStatus::Type::OnlinePreMatch:
        case FriendStatus::Type::OnlineInMatch:
        case FriendStatus::Type::OnlineInNotTimedMatch:
        case FriendStatus::Type::OnlinePostMatch: return 2;
        case FriendStatus::Type::Offline: return 3;
        case FriendStatus::Type::PendingOutgoing: return 4;
    }
    throw ArgumentException(format("unknown value {0}", static_cast<int>(t)), "t");
}

// Orders by status first and by lower-case name within it: an online "Zed" comes before an offline
// "alice". Two friends equal in both are not less than each other either way, as sorting requires,
// and the stable sort keeps them in list order.
bool SocialScreen::Init::friendListComparer(const FriendWithStatus& a, const FriendWithStatus& b) {
    const int rankA = statusToInt(a.status.type()), rankB = statusToInt(b.status.type());
    if (rankA != rankB) return rankA < rankB;
    return lowerName(a.friend_.name) < lowerName(b.friend_.name);
}

MessagePopup::Settings SocialScreen::Init::unfriendQuestion(const std::string& name, SessionCallback confirm) {
    // The popup's message reads markup; a player's name must not.
    return MessagePopup::Settings{.message = format("Do you want to unfriend {0}?", RichText::literal(name)),
                                  .confirmButton = some(MessagePopup::Button{"Unfriend", std::move(confirm)})};
}

SocialScreen::Init::Init(Handle<SocialScreen> backing, IDisposableTracker& tracker, SocialSession session,
                         ShowMessagePopup showMessagePopup, EventStream events, GetIconForRank getIconForRank)
    : GameScreen<SocialScreen>(backing, GameScreenType::Social),
      events(std::move(events)),
      session_(std::move(session)),
      showMessagePopup_(std::move(showMessagePopup)),
      getIconForRank_(std::move(getIconForRank)) {
    const auto service = session_.friendService;
    // Without a state the list counts as empty, so the code below needs no case for a missing
    // connection.
    const RxVal<Friends> friends = service->state().map(
        [](const Option<FriendsState>& state) { return state.isSome() ? state.get().friends : Friends(); });

    // `entered_` is captured as a pointer, so the handler sees what `onEnter` and `onLeave` write
    // later.
    service->hasIncomingFriendRequests.subscribe(tracker,
                                                 [backing, in = inAddFriendsRx, entered = entered_](bool incoming) {
                                                     backing->friendsNotification->setState(incoming);
                                                     // A request that comes while the screen is away is where it opens
                                                     // next; one that comes while it shows waits under the red dot, and
                                                     // the view the player chose stays.
                                                     if (incoming && !*entered) in.setValue(false);
                                                 });
    service->state().subscribe(tracker, [backing](const Option<FriendsState>& state) {
        SceneNodeStateExts::apply(backing->notConnected, state.isNone());
    });

    // Read before the subscription below, which sets the offset to zero for the friends list; read
    // after it, the template's value could be lost. The panel takes that value back whenever the
    // search panel shows.
    mainPanelInitialOffset_ = backing->mainPanel->offsetMax();
    inAddFriendsRx.subscribe(tracker, [backing, initial = mainPanelInitialOffset_](bool addFriends) {
        backing->tabAddFriends->setState(addFriends);
        backing->tabMyFriends->setState(!addFriends);
        backing->searchPanel->setActive(addFriends);
        backing->mainPanel->setOffsetMax(addFriends ? initial : Vector2::zero);
    });
    UIExts::uiClick(Handle<SceneComponent>(backing->tabAddFriends)).subscribe(tracker, [in = inAddFriendsRx](Unit) {
        in.setValue(true);
    });
    UIExts::uiClick(Handle<SceneComponent>(backing->tabMyFriends)).subscribe(tracker, [in = inAddFriendsRx](Unit) {
        in.setValue(false);
    });

    // Formatted twice: doubled braces survive the first pass, which fills in only the colour and
    // leaves "{0}<color=#FF8000>#{1}". The second pass puts in the name and the discriminator each
    // time the nickname changes. The tag is not closed, so the colour runs to the end of the text.
    nickNameTemplate_ = format("{{0}}<color=#{0}>#{{1}}", hexColour(backing->hashTagColor));
    session_.playerNickname.subscribe(
        tracker, [backing, nameFormat = nickNameTemplate_,
                  discriminator = session_.userId.discriminator()](const std::string& name) {
            backing->nickname->setText(format(nameFormat, RichText::literal(name), discriminator));
        });

    // Both views share one search field but keep a text each. A switch of view puts that view's
    // text in the field: "bo" typed while adding friends gives way to the friends list's filter
    // and is back on return.
    const RxVal<std::string> currentFilter = RxValOps::zip(
        inAddFriendsRx, friendFilterText, addFriendFilterText,
        [](bool addFriends, const std::string& mine, const std::string& added) { return addFriends ? added : mine; });
    currentFilter.subscribe(tracker, [backing](const std::string& text) {
        // The field is written only when its text differs, so that typing, which comes back here
        // through the filter, does not set the field again.
        if (backing->search->text() != text) backing->search->setText(text);
    });
    KestrumEventExts::subscribe(backing->search->onValueChanged, tracker,
                                [in = inAddFriendsRx, mine = friendFilterText, added = addFriendFilterText](
                                    const std::string& text) { (in.value() ? added : mine).setValue(text); });

    // Runs on every change of the text, ahead of the delayed search below. The search counts as
    // under way from the first letter, so the notice for no results does not show during the wait.
    // Clearing the text drops the old results at once.
    addFriendFilterText.subscribe(
        tracker, [searching = searchingRx, results = addFriendSearchResultsRx](const std::string& text) {
            searching.setValue(!text.empty());
            if (text.empty()) results.setValue(ImmutableArray<FindFriendUser>());
        });
    ObservableOps::lastWithinTimeout(Observable<std::string>(addFriendFilterText), backing->searchTypingTimeout)
        .subscribe(tracker, [service, filter = addFriendFilterText, results = addFriendSearchResultsRx,
                             searching = searchingRx](const std::string& text) {
            FriendServiceManager::ConnectedPtr connected;
            Option<FriendsState> state;
            // The connection is looked up when the search is due, not when the text was typed. An
            // empty text or no login sends nothing.
            if (text.empty() || !service->connectedAndLoggedIn_out(connected, state)) return;
            connected->findFriends(text).onComplete([=](const ImmutableArray<FindFriendUser>& found) {
                // An answer for a text that has changed since is dropped.
                if (filter.value() != text) return;
                // Results go in before the search is marked as done. The other way round, the
                // notice below could see a finished search with the old, empty results and show
                // "no results" for a moment.
                results.setValue(found);
                searching.setValue(false);
            });
        });

    // Works out all four notices together from the same values. With the text "bo", a finished
    // search and no results in the add view, the flags are false, true, false, false.
    RxValOps::zip(inAddFriendsRx, addFriendFilterText, searchingRx, addFriendSearchResultsRx, friends,
                  [](bool addFriends, const std::string& text, bool searching,
                     const ImmutableArray<FindFriendUser>& results, const Friends& list) {
                      return std::array<bool, 4>{addFriends && text.empty(),
                                                 addFriends && !text.empty() && !searching && results.empty(),
                                                 addFriends && searching, !addFriends && list.empty()};
                  })
        .subscribe(tracker, [backing](const std::array<bool, 4>& shown) {
            SceneNodeStateExts::apply(backing->addFriendsSearchIsEmptyNotification, shown[0]);
            SceneNodeStateExts::apply(backing->addFriendsNoResultsNotification, shown[1]);
            SceneNodeStateExts::apply(backing->addFriendsSearchIsOngoing, shown[2]);
            SceneNodeStateExts::apply(backing->noFriends, shown[3]);
        });

    // Search results as `Left` rows, sorted by name. They are built again when the friends or the
    // busy set change, so a row's status moves on without a new search.
    const RxVal<std::vector<Row>> addFriendSearchResultsRxForEntries = RxValOps::zip(
        addFriendSearchResultsRx, friends, requestTracker.rx(),
        [](const ImmutableArray<FindFriendUser>& results, const Friends& list, const ImmutableHashSet<UserId>& busy) {
            std::vector<FindFriendUser> sorted(results.begin(), results.end());
            std::stable_sort(sorted.begin(), sorted.end(), [](const FindFriendUser& a, const FindFriendUser& b) {
                return lower(a.name) < lower(b.name);
            });
            std::vector<Row> rows;
            rows.reserve(sorted.size());
            for (const auto& user : sorted) {
                AddFriendUserStatus status = AddFriendUserStatus::Initial;
                // A request under way wins over the status in the friends list, which may not show
                // its effect yet. A user in neither keeps `Initial`.
                if (busy.contains(user.id)) {
                    status = AddFriendUserStatus::RequestEnRoute;
                } else {
                    const auto known = std::find_if(list.begin(), list.end(),
                                                    [&](const FriendWithStatus& f) { return f.friend_.id == user.id; });
                    if (known != list.end())
                        status = AddFriendUserStatus_::fromToAddFriendUserStatus(known->status.type());
                }
                rows.push_back(Row::Left({user, status}));
            }
            return rows;
        });
    // The player's own friends as `Right` rows. The filter matches the start of the name, case
    // aside, and an empty one keeps everybody: "BO" keeps "Borealis1" but not "Rambo".
    const RxVal<std::vector<Row>> friendsRxForEntriesWithSearch =
        RxValOps::zip(friends, requestTracker.rx(), friendFilterText,
                      [](const Friends& list, const ImmutableHashSet<UserId>& busy, const std::string& filter) {
                          const std::string prefix = lower(filter);
                          std::vector<FriendWithStatus> kept;
                          for (const auto& f : list)
                              if (prefix.empty() || lowerName(f.friend_.name).starts_with(prefix)) kept.push_back(f);
                          std::stable_sort(kept.begin(), kept.end(), &friendListComparer);
                          std::vector<Row> rows;
                          rows.reserve(kept.size());
                          for (const auto& f : kept) rows.push_back(Row::Right({f, busy.contains(f.friend_.id)}));
                          return rows;
                      });
    rows = inAddFriendsRx.flatMap([addFriendSearchResultsRxForEntries, friendsRxForEntriesWithSearch](bool addFriends) {
        return addFriends ? addFriendSearchResultsRxForEntries : friendsRxForEntriesWithSearch;
    });

    // Sets up the entry for one row. Its click subscriptions go into a tracker of their own, which
    // is returned so that the binding can end them with the row rather than with the screen.
    KestrumBind::bindEnumerable(
        "SocialScreenEntry", backing->entryTemplate, Observable<std::vector<Row>>(rows), tracker,
        [service, tracker = requestTracker, show = showMessagePopup_, icons = getIconForRank_](
            Handle<SocialScreenEntry> entry, const Row& row) -> DisposablePtr {
            // Each entry moves to the end as it is set up, so entries set up in row order also
            // stand in that order, wherever their nodes were before.
            entry->transform().setAsLastSibling();
            entry->setup(row, icons);
            const UserId id = SocialScreenEntry::userId(row);
            const auto subscriptions = std::make_shared<DisposableTracker>();
            // Looks up the connection at the moment of the request and does nothing without one.
            // The confirm callback goes through it too, since the connection may change while the
            // question is open.
            const auto whenConnected = [service](auto request) {
                FriendServiceManager::ConnectedPtr connected;
                Option<FriendsState> state;
                if (service->connectedAndLoggedIn_out(connected, state)) request(*connected);
            };
            // Withdrawing a request, declining one and removing a friend share a single path: the
            // question first, then `unfriend` once it is confirmed.
            ObservableOps::joinAll(entry->cancelFriendshipRequestClicked(),
                                   std::vector{entry->cancelIncomingRequestClicked(), entry->removeFriendClicked()})
                .subscribe(*subscriptions, [=, name = SocialScreenEntry::shownName(row)](Unit) {
                    show(unfriendQuestion(name, SessionCallback([=] {
                                              whenConnected([&](FriendServiceManager::Connected& c) {
                                                  trackRequest(tracker, id, c.unfriend(id));
                                              });
                                          })));
                });
            entry->acceptIncomingRequestClicked().subscribe(*subscriptions, [=](Unit) {
                whenConnected(
                    [&](FriendServiceManager::Connected& c) { trackRequest(tracker, id, c.acceptFriendRequest(id)); });
            });
            // Only a `Left` row carries the found user that `sendFriendRequest` takes, and
            // `unsafeGetLeft` relies on this check.
            if (row.isLeft()) {
                entry->requestFriendshipClicked().subscribe(*subscriptions, [=, user = row.unsafeGetLeft().user](Unit) {
                    whenConnected([&](FriendServiceManager::Connected& c) {
                        trackRequest(tracker, id, c.sendFriendRequest(user));
                    });
                });
            }
            return subscriptions;
        });
}

// Setting the filter does what typing would: its subscriptions fill the search field and start the
// delayed search. Returns the screen itself so that calls can be chained.
SocialScreen::Init& SocialScreen::Init::openSearch(const std::string& searchText) {
    inAddFriendsRx.setValue(true);
    addFriendFilterText.setValue(searchText);
    return *this;
}

void SocialScreen::Init::onEnter() {
    *entered_ = true;
    // The flag is already set here, so a request that arrives while the base class enters no
    // longer changes the view.
    GameScreen<SocialScreen>::onEnter();
}

void SocialScreen::Init::onLeave() {
    *entered_ = false;
    // With requests still waiting, the next visit opens on the friends list, where they stand
    // first. Otherwise the view stays as the player left it, unless a request comes in the
    // meantime.
    if (session_.friendService->hasIncomingFriendRequests.value()) inAddFriendsRx.setValue(false);
    GameScreen<SocialScreen>::onLeave();
}

// Going back is sent as a press of the Battle button, so whoever handles that event makes the
// change of screen.
bool SocialScreen::Init::handleBack() {
    events.push(toEvent(ScreenEvents::SimpleButton::Type::Battle));
    return true;
}

} // namespace menus
