/*
 * Fills the armory's two sections with weapon tiles that follow the session's state, and runs the
 * two tutorials that highlight a tile. Each weapon gets reactive data first, which decides its
 * grid, and then a tile bound to that data; clicks leave as events. A tutorial passes through two
 * stages: watchTutorial fills a shared highlight value when the step is reached, and showWhenSet
 * reacts to that value by showing the highlight and, once it closes, moving the tutorial on. The
 * subscriptions hang on the tracker and use the session by pointer, so the session must outlive
 * them.
 */
#include "menus/armory/armory_screen.h"

#include <algorithm>

#include "menus/framework/screen_events.h"
#include "progression/data/database/kestrum_db.h"
#include "reactive/streams/observable_ops.h"
#include "reactive/streams/subject.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

namespace {

// Derives a weapon's live data before its tile exists, because the lock state decides which grid
// the tile is built in. The lock state is recomputed from the player's level and the game state
// together.
ArmoryGrids::InitButtonArgs buttonArgs(Handle<RangedWeaponDataAsset> w, LoggedInSession& session) {
    const auto data = session.gameStateRx().map([w](const std::shared_ptr<GameState>& state) {
        // The money check includes the exact price: 100 coins are enough for a cost of 100.
        return ArmoryGrids::ButtonData{
            state->upgradableState(w->guid),
            state->user()->softCurrency >= static_cast<std::int64_t>(w->unlockCost.softCurrency)};
    });
    const auto lockedState =
        RxValOps::zip(session.playerLevel, data,
                      [w](Level level, const ArmoryGrids::ButtonData& d) { return d.state.lockedState(level, *w); });
    return {w, data, lockedState};
}

// Binds one tile to its weapon: its look, its notification mark and its click each get a
// subscription on the tracker.
ArmoryButtonInit buildTile(IDisposableTracker& tracker, const GameConfigAsset::GameWeapons& gameWeapons,
                           LoggedInSession& session, const EventStream& events, const ArmoryGrids::InitButtonArgs& args,
                           Handle<ArmoryButton> button) {
    const auto w = args.w;
    const bool isStartingWeapon =
        std::ranges::find(gameWeapons.startingWeapons, w) != gameWeapons.startingWeapons.end();
    RxValOps::zip(args.upgradableState, args.lockedState, [](const ArmoryGrids::ButtonData& d, const LockedState& l) {
        return std::pair(d, l);
    }).subscribe(tracker, [button, w, isStartingWeapon](const std::pair<ArmoryGrids::ButtonData, LockedState>& p) {
        // Only a starting weapon can be offered for unlocking here; for the others the money makes
        // no difference.
        const bool unlockActive = isStartingWeapon && p.first.enoughMoneyToUnlock;
        button->set(p.first.state, *w, p.second, isStartingWeapon, unlockActive);
    });
    const LoggedInSession* s = &session;
    // The notification depends on the lock state, so a change of that state switches to the
    // notification that belongs to the new one.
    args.lockedState
        .flatMap([s, w](const LockedState& lockedState) {
            return s->dotNotifications().fromWeaponLockedState(lockedState, *w, *s);
        })
        .subscribe(tracker, [button](bool shown) { button->notification->setState(shown); });
    const auto lockedRx = args.lockedState;
    button->clickForwarder->onClick().subscribe(tracker, [s, w, lockedRx, events](Unit) {
        // Read at the click, so the event carries the present state and not the one the tile was
        // built with.
        const LockedState lockedState = lockedRx.value();
        // A click on a locked weapon also marks its notification as seen; a click on a usable one
        // leaves the notification alone.
        if (lockedState.isLocked()) s->dotNotifications().setNotificationSeen(w->guid.guid(), true);
        events.push(makeEvent<ScreenEvents::ArmoryItemClicked>(w, lockedState));
    });
    return {args.lockedState, w, button};
}

} // namespace

// Splits the weapons by their lock state at this moment, builds both grids, and then watches the
// locked tiles so that each can move up once.
std::pair<std::vector<ArmoryButtonInit>, std::vector<ArmoryButtonInit>> ArmoryGrids::init(
    IDisposableTracker& tracker, const GameConfigAsset::GameWeapons& gameWeapons, LoggedInSession& session,
    const EventStream& events, std::span<const Handle<RangedWeaponDataAsset>> weapons) const {
    std::vector<InitButtonArgs> usable, lockedNow;
    for (const auto& w : weapons) {
        // The order within each group is kept: A usable, B locked, C usable gives A, C above and B
        // below.
        InitButtonArgs args = buttonArgs(w, session);
        (args.lockedState.value().isLocked() ? lockedNow : usable).push_back(std::move(args));
    }
    const auto build = [&](const InitButtonArgs& args, Handle<ArmoryButton> button) {
        return buildTile(tracker, gameWeapons, session, events, args, button);
    };
    auto unlockedTiles = unlocked->init(std::span<const InitButtonArgs>(usable), build);
    auto lockedTiles = locked->init(std::span<const InitButtonArgs>(lockedNow), build);

    // A tile that becomes usable moves to the end of the upper grid, never back.
    const auto stillLocked = std::make_shared<std::vector<bool>>(lockedTiles.size(), true);
    // The subscriptions outlive this call, so they copy handles and share the flags through a
    // pointer instead of referring to locals.
    const Handle<SceneNode> header = lockedHeader;
    const Handle<SceneNode> lockedGrid(&locked->node());
    const Handle<Transform> unlockedGrid(&unlocked->transform());
    const auto showLocked = [header, lockedGrid, stillLocked] {
        // The header and the lower grid are hidden as soon as no tile is left in it.
        const bool any = std::ranges::find(*stillLocked, true) != stillLocked->end();
        header->setActive(any);
        lockedGrid->setActive(any);
    };
    for (std::size_t i = 0; i < lockedTiles.size(); ++i) {
        const auto button = lockedTiles[i].button;
        lockedTiles[i].lockedStateRx.subscribe(tracker, [=](const LockedState& lockedState) {
            // The flag lets a tile through once; later emissions for a moved tile change nothing
            // here.
            if (lockedState.isLocked() || !(*stillLocked)[i]) return;
            (*stillLocked)[i] = false;
            button->transform().setParent(unlockedGrid, false);
            button->transform().setAsLastSibling();
            showLocked();
        });
    }
    // Sets the first visibility. With no locked weapon there is no subscription above that would
    // hide the header.
    showLocked();
    // Both lists describe the first placement: a tile that moves up later stays in the second one.
    return {std::move(unlockedTiles), std::move(lockedTiles)};
}

namespace {

/// A highlight over a tile, waiting for its tutorial to reach the step.
struct Highlight {
    RxRef<Option<std::shared_ptr<UiTutorialClickButton::Init>>> shown{None};
};

// Prepares the highlight without showing it. It carries the same kind of event as a click on the
// tile, and is attached to the tile so that it moves along with it.
std::shared_ptr<UiTutorialClickButton::Init> highlightFor(Handle<UiTutorialClickButton> highlight,
                                                          const ArmoryButtonInit& tile, LockedState lockedState,
                                                          IDisposableTracker& tracker, const EventStream& events) {
    auto init = std::make_shared<UiTutorialClickButton::Init>(
        highlight,
        Either<ScreenEventPtr, std::function<void()>>::Left(
            makeEvent<ScreenEvents::ArmoryItemClicked>(tile.dataAsset, std::move(lockedState))),
        tracker, events);
    highlight->transform().setParent(Handle<Transform>(&tile.button->transform()), false);
    return init;
}

// Waits until the tutorial reaches its starting step, then prepares a highlight on the first tile
// and publishes it through the shared value. It acts once, even if the tutorial returns to that
// step.
template <class Tutorial>
void watchTutorial(const RxVal<Option<Tutorial>>& progress, typename Tutorial::State startsAt,
                   const std::vector<ArmoryButtonInit>& tiles, bool locked, std::string_view arrayName,
                   Handle<UiTutorialClickButton> highlight, IDisposableTracker& tracker, const EventStream& events,
                   RxRef<Option<std::shared_ptr<UiTutorialClickButton::Init>>> shown) {
    // The callback may run after the constructor has returned, so the tiles are copied and the
    // name becomes an owned string. The tracker is held by reference and must still exist then.
    progress.subscribe(tracker, [=, &tracker, name = std::string(arrayName)](const Option<Tutorial>& tutorial,
                                                                             const SubscriptionPtr& subscription) {
        if (!tutorial || tutorial.get().state != startsAt) return;
        // Dropped before the check for tiles, so an empty list is reported once and not at each
        // later change.
        subscription->unsubscribe();
        if (tiles.empty()) {
            vrk::Log::d().error(format("{0} are empty", name));
            return;
        }
        shown.setValue(some(
            highlightFor(highlight, tiles.front(), LockedState{Either<bool, Level>::Left(locked)}, tracker, events)));
    });
}

// Waits for a published highlight, shows it a frame later with scrolling off, and when it closes
// sets the session's active tutorial to the next step and turns scrolling on again.
template <class Tutorial>
void showWhenSet(RxRef<Option<std::shared_ptr<UiTutorialClickButton::Init>>> shown, Tutorial next,
                 Handle<ArmoryScreen> backing, IDisposableTracker& tracker, LoggedInSession& session) {
    const LoggedInSession* s = &session;
    shown.subscribe(tracker, [=, &tracker](const Option<std::shared_ptr<UiTutorialClickButton::Init>>& highlight,
                                           const SubscriptionPtr& subscription) {
        if (!highlight) return;
        subscription->unsubscribe();
        const auto init = highlight.get();
        // The same change also triggers the starting tab through highlightShown; scrolling is
        // turned off only in the next frame, after that trigger.
        tracker.track(ASync::NextFrame(backing->node(), [backing, init] {
            backing->scroll->setEnabled(false);
            init->show();
        }));
        init->onClose().subscribeForOneEvent(tracker, [s, backing, next](Unit) {
            // The session arrived as a non-const reference, so casting the const away from this
            // pointer is valid.
            const_cast<LoggedInSession*>(s)->activeUiTutorialOpt.setValue(some(UiTutorial(next)));
            backing->scroll->setEnabled(true);
        });
    });
}

} // namespace

ArmoryScreen::Init::Init(Handle<ArmoryScreen> backing, IDisposableTracker& tracker, EventStream events,
                         const GameConfigAsset::GameWeapons& gameWeapons, LoggedInSession& session)
    : GameScreen<ArmoryScreen>(backing, GameScreenType::Armory), events_(events) {
    KestrumDB::Init();
    const auto starting = gameWeapons.orderedStartingWeapons();
    const auto normal = gameWeapons.orderedNormalWeapons();
    auto [startingUnlocked, startingLocked] =
        backing->startingWeapons->init(tracker, gameWeapons, session, events, starting);
    (void)backing->weapons->init(tracker, gameWeapons, session, events, normal);

    backing->pickWeaponTutorial->node().setActive(false);
    RxRef<Option<std::shared_ptr<UiTutorialClickButton::Init>>> research{None}, buyStarting{None};
    watchTutorial(session.researchTalentTutorialOpt, ResearchTalentTutorial::State::PickFirstStarterWeapon,
                  startingUnlocked, false, "currentlyUnlockedButtons", backing->pickWeaponTutorial, tracker, events,
                  research);
    watchTutorial(session.buyStartingWeaponTutorialOpt, BuyStartingWeaponTutorial::State::PickFirstLockedStarterWeapon,
                  startingLocked, true, "currentlyLockedButtons", backing->pickWeaponTutorial, tracker, events,
                  buyStarting);

    const auto isSet = [](const Option<std::shared_ptr<UiTutorialClickButton::Init>>& h) { return h.isSome(); };
    // Either highlight counts. The filter drops the unset values, so this fires only once a
    // highlight is there.
    const Observable<Unit> highlightShown = ObservableOps::join(research.map(isSet), buyStarting.map(isSet))
                                                .filter([](bool set) { return set; })
                                                .map([](bool) { return Unit{}; });
    const Handle<ArmoryGrids> startingGrids = backing->startingWeapons, normalGrids = backing->weapons;
    const Handle<ScreenTab> tabStarting = backing->tabStarting, tabWeapons = backing->tabWeapons;
    // Each entry gives the section's rectangle, the setter of its tab's state, and what selects
    // it. A highlight selects the starting tab too, because its tile lies in that section.
    backing->scrollWithTabs->init(
        tracker, {{[startingGrids] { return startingGrids->rt; }, [tabStarting](bool on) { tabStarting->setState(on); },
                   ObservableOps::join(UIExts::uiClick(Handle<SceneNode>(&tabStarting->node())), highlightShown)},
                  {[normalGrids] { return normalGrids->rt; }, [tabWeapons](bool on) { tabWeapons->setState(on); },
                   UIExts::uiClick(Handle<SceneNode>(&tabWeapons->node()))}});

    showWhenSet(research, ResearchTalentTutorial{ResearchTalentTutorial::State::Research}, backing, tracker, session);
    showWhenSet(buyStarting, BuyStartingWeaponTutorial{BuyStartingWeaponTutorial::State::BuyFirstLockedStarterWeapon},
                backing, tracker, session);
}

bool ArmoryScreen::Init::handleBack() {
    events_.push(toEvent(ScreenEvents::SimpleButton::Type::Battle));
    return true;
}

} // namespace menus
