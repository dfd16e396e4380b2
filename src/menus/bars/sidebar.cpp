/*
 * Drives the side bar from the session's reactive values and animates its selection frame and the
 * flight of chest keys. SidebarSession::from gathers what the bar needs, and the Init constructor
 * subscribes to it under the caller's tracker. A click on a tab only pushes an event; the selected
 * tab follows the active screen, which comes back in through activeScreen. Two frame routines do
 * the moving: glide, replaced on each selection, and addKeys, which is watched every frame and
 * stopped when the player leaves the main screen.
 */
#include "menus/bars/sidebar.h"

#include "core/functional/f.h"
#include "game/utils/game_utils.h"
#include "menus/framework/screen_events.h"
#include "online/session/logged_in_session.h"
#include "progression/data/assets/game_config_asset.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/async/timed_futures.h"
#include "toolkit/async/waits.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/tweens/eases.h"

namespace menus {

// The session must already be owned by a shared_ptr, because each weapon's dot takes a weak
// pointer through shared_from_this.
SidebarSession SidebarSession::from(online::LoggedInSession& session) {
    SidebarSession s;
    s.currentSpinKeysRx = session.currentSpinKeysRx;
    s.spinWheelForAdAvailableRx = session.spinWheelForAdAvailableRx;
    s.hasFreeShopOffersRx = session.hasFreeShopOffersRx;
    s.keysToSpin = session.serverGameConfig().chests.keysToSpin.keys;
    s.specialOfferRx = session.specialOfferRx;
    s.nextOffersRefresh = session.gameStateRx().map(
        [](const std::shared_ptr<GameState>& state) { return state->user()->nextOffersRefresh; });
    s.wheelOfFortuneTutorialShouldStart = session.wheelOfFortuneTutorialShouldStart;
    s.feedbackWasAsked = session.feedbackWasAsked;
    s.researchTutorialShouldStart = session.researchTutorialShouldStart;
    s.buyStartingWeaponTutorialShouldStart = session.buyStartingWeaponTutorialShouldStart;
    s.hasIncomingFriendRequests = session.friendService()->hasIncomingFriendRequests;
    s.showFeedbackPopupAfterMatch = session.serverGameConfig().feedback.showFeedbackPopupAfterMatch;
    s.activeUiTutorialOpt = session.activeUiTutorialOpt;
    const auto state = session.gameStateRx();
    for (const auto& weapon : session.gameConfig()->weapons.allWeapons()) {
        // Recomputed when either the game state or the player level changes, as both decide
        // whether the weapon is locked.
        const auto locked =
            RxValOps::zip(state, session.playerLevel, [weapon](const std::shared_ptr<GameState>& st, Level level) {
                return st->upgradableState(weapon->guid).lockedState(level, *weapon);
            });
        // The weak pointer keeps these flags from holding the session alive. Once the session is
        // gone, a dot falls back to a constant false.
        s.weaponDots.push_back(
            locked.flatMap([weapon, weak = std::weak_ptr(session.shared_from_this())](const LockedState& lockedState) {
                const auto pinned = weak.lock();
                return pinned ? pinned->dotNotifications().fromWeaponLockedState(lockedState, *weapon, *pinned)
                              : RxVal<bool>::constant(false);
            }));
    }
    s.currentPoolKeysRx = session.currentPoolKeysRx;
    s.maxChestKeys = session.maxChestKeys;
    return s;
}

void SidebarTab::setActive(bool active) const {
    CodeEventExts::invoke(active ? onActive : onInActive);
    states.apply(active);
}

// Screen and tab names differ in places: Main gives battle, Shop gives specialOffer and SpinWheel
// gives chests. Any other screen gives an empty handle, on which the constructor hides the whole
// bar.
Handle<SidebarTab> Sidebar::Init::tabOf(const Sidebar& sidebar, GameScreenType type) {
    switch (type) {
        case GameScreenType::Main: return sidebar.battle;
        case GameScreenType::Armory: return sidebar.armory;
        case GameScreenType::Shop: return sidebar.specialOffer;
        case GameScreenType::Social: return sidebar.social;
        case GameScreenType::SpinWheel: return sidebar.chests;
        default: return {};
    }
}

// With 10 keys a spin, 25 keys leave a remainder of 5 and fill 0.5 of the bar, while 30 keys leave
// 0 and empty it. Zero is handled first because an integer remainder by zero is undefined.
float Sidebar::Init::keysBarFill(std::uint32_t keys, std::uint32_t keysToSpin) {
    if (keysToSpin == 0) return 0;
    return static_cast<float>(keys % keysToSpin) / static_cast<float>(keysToSpin);
}

// Counts the whole spins that keysBarFill leaves out: 25 keys at 10 a spin give 2.
std::uint32_t Sidebar::Init::spins(std::uint32_t keys, std::uint32_t keysToSpin) {
    return keysToSpin == 0 ? 0 : keys / keysToSpin;
}

// Earned spins take precedence over the advert spin. The empty result matters too: the constructor
// turns the chest dot off when it gets one.
std::string Sidebar::Init::spinsText(std::uint32_t spins, bool adSpin) {
    if (spins > 0) return toText(spins);
    return adSpin ? "Free" : "";
}

// Writes the bar alone, not the spin count or the dot. The next change of the session's spin keys
// sets the fill again.
void Sidebar::Init::setKeysBar(std::uint32_t keys) const {
    backing_->barChests->setFill(keysBarFill(keys, keysToSpin_));
}

namespace {

/// The frame's height and y follow the target's, read anew each frame, from where the frame stands now.
Routine glide(Handle<RectTransform> frame, Handle<RectTransform> target, qel::lib::Duration duration, Ease ease) {
    // The start is read once and the target on each frame, so the frame still lands correctly if
    // the layout moves the tab during the glide. From height 80 towards 120, an eased progress of
    // 0.5 gives 100. Width, x and z are left as they are.
    const float startY = frame->localPosition().y;
    const float startHeight = frame->sizeDelta().y;
    for (const qel::lib::Percentage progress : FrameRoutineInterval(duration, TimeScale::Kestrum, true)) {
        // Either rectangle may be destroyed between two frames.
        if (!frame || !target) co_return;
        const float e = ease(progress.value());
        const Vector2 size = frame->sizeDelta();
        frame->setSizeDelta({size.x, startHeight + (target->sizeDelta().y - startHeight) * e});
        const Vector3 at = frame->localPosition();
        frame->setLocalPosition({at.x, startY + (target->localPosition().y - startY) * e, at.z});
        co_yield nextFrame;
    }
}

} // namespace

// selectedTab is declared before backing_ and so is initialised first; that is why its lambda uses
// the backing parameter and not the member.
Sidebar::Init::Init(Handle<Sidebar> backing, IDisposableTracker& tracker, RxVal<GameScreenType> activeScreen,
                    EventStream events, const SidebarSession& session, AddKeysAnimation addKeysAnimation,
                    RxVal<bool> spinWheelAnimationIsPlaying)
    : selectedTab(activeScreen.map([backing](GameScreenType type) { return tabOf(*backing, type); })),
      backing_(backing),
      keysToSpin_(session.keysToSpin),
      addKeysAnimation_(std::move(addKeysAnimation)),
      maxChestKeys_(session.maxChestKeys),
      currentSpinKeys_(session.currentSpinKeysRx),
      currentPoolKeys_(session.currentPoolKeysRx),
      tracker_(tracker) {
    // select only switches off the tab it is leaving, so all five have to start in the unselected
    // look.
    for (const auto& tab : backing->allTabs()) tab->setActive(false);

    session.specialOfferRx.subscribe(
        tracker, [backing](const Option<SpecialOffer>& offer) { backing->onSpecialOffer.apply(offer.isSome()); });
    // Visibility is subscribed at once and does not wait for the layout to settle, unlike the
    // frame below.
    selectedTab.subscribe(tracker, [backing](const Handle<SidebarTab>& tab) { backing->node().setActive(bool(tab)); });
    backing->selection->node().setActive(false);
    // The layout settles over the first frames; the frame glides only after them.
    tracker.track(ASync::AfterXFrames(5, [this, &tracker] {
        // A resize selects the current tab again, which sends the frame to the tab's new
        // rectangle. Previous and current are equal then, so the tab is not switched off first,
        // though its active events fire again.
        backing_->onRectTransformDimensionsChanged.subscribe(tracker, [this](Unit) { select(current_, current_); });
        selectedTab.subscribe(tracker, [this](const Handle<SidebarTab>& tab) { select(current_, tab); });
    }));

    using Type = ScreenEvents::SimpleButton::Type;
    // Pairs each tab with the button event it sends; the chests tab sends WheelOfFortune and the
    // specialOffer tab sends Shop.
    const std::array<std::pair<Handle<SidebarTab>, Type>, 5> clicks{{{backing->battle, Type::Battle},
                                                                     {backing->specialOffer, Type::Shop},
                                                                     {backing->armory, Type::Armory},
                                                                     {backing->chests, Type::WheelOfFortune},
                                                                     {backing->social, Type::Social}}};
    for (const auto& [tab, type] : clicks) {
        UIExts::uiClick(Handle<SceneNode>(&tab->node())).subscribe(tracker, [events, type](Unit) {
            events.push(toEvent(type));
        });
    }
    // A separate click target from the specialOffer tab: its event also asks the shop to scroll to
    // the special offer.
    UIExts::uiClick(Handle<SceneComponent>(backing->specialOfferClick)).subscribe(tracker, [events](Unit) {
        events.push(makeEvent<ScreenEvents::GoToShop>(ScreenEvents::GoToShop::ScrollTo::SpecialOffer));
    });

    session.currentSpinKeysRx.subscribe(tracker, [backing, keysToSpin = keysToSpin_](ChestKeys keys) {
        backing->barChests->setFill(keysBarFill(keys.keys, keysToSpin));
    });

    // A clock that ticks once a second. Zipped with the refresh time, it updates the count-down on
    // each tick and also when the session brings a new refresh time.
    const RxRef<UnixTime> secondsRx{UnixTime::now()};
    tracker.track(ASync::EveryXSeconds(1.f, [secondsRx] {
        secondsRx.setValue(UnixTime::now());
        return true;
    }));
    RxValOps::zip(session.nextOffersRefresh, RxVal<UnixTime>(secondsRx), [](UnixTime next, UnixTime now) {
        return next - now;
    }).subscribe(tracker, [backing](const TimeSpan& left) { backing->shopTimer->setText(GameUtils::timerText(left)); });

    const auto keysToSpin = session.keysToSpin;
    // Dot and label share one text, so they cannot disagree: no whole spin but an advert spin
    // gives "Free" with the dot on, and neither gives no text and no dot.
    RxValOps::zip(session.currentSpinKeysRx, session.spinWheelForAdAvailableRx,
                  [keysToSpin](ChestKeys keys, bool adSpin) { return spinsText(spins(keys.keys, keysToSpin), adSpin); })
        .subscribe(tracker, [backing](const std::string& text) {
            backing->buttonChestsNotification->setState(!text.empty());
            backing->spinsCountText->setText(text);
        });

    backing->goToArmoryTutorial->node().setActive(false);
    backing->goToWheelOfFortuneTutorial->node().setActive(false);
    // Starts a tutorial the first time its condition is true. The filter drops false values, so
    // the single event taken is a true one. The button's Init is stored through kept, a reference
    // to a member of this object, so it stays alive after the callback returns. Closing the button
    // hands over to the tutorial given as next.
    const auto once = [&](RxVal<bool> condition, Handle<UiTutorialClickButton> button, Type type,
                          std::shared_ptr<UiTutorialClickButton::Init>& kept, UiTutorial next) {
        Observable<bool>(condition)
            .filter([](bool on) { return on; })
            .subscribeForOneEvent(tracker, [this, &tracker, &kept, button, type, events, next,
                                            tutorial = session.activeUiTutorialOpt](bool) {
                kept = std::make_shared<UiTutorialClickButton::Init>(button, toEvent(type), tracker, events);
                Log::d().info(format("Menu tutorial starts: {0}", next.ToString()));
                kept->show();
                kept->onClose().subscribeForOneEvent(tracker,
                                                     [tutorial, next](Unit) { tutorial.setValue(some(next)); });
            });
    };
    // If the server asks for no feedback, the mapped value is true whatever feedbackWasAsked says.
    // If it does, the wheel tutorial waits until the question has been asked.
    const bool feedbackDue = session.showFeedbackPopupAfterMatch;
    const auto notPlaying = spinWheelAnimationIsPlaying.map([](bool playing) { return !playing; });
    once(RxValOps::zip(session.wheelOfFortuneTutorialShouldStart,
                       session.feedbackWasAsked.map([feedbackDue](bool asked) { return asked || !feedbackDue; }),
                       F::and2),
         backing->goToWheelOfFortuneTutorial, Type::WheelOfFortune, wheelTutorial_,
         SpinWheelOfFortuneTutorial{SpinWheelOfFortuneTutorial::State::SpinWheel});
    once(RxValOps::zip(session.researchTutorialShouldStart, notPlaying, F::and2), backing->goToArmoryTutorial,
         Type::Armory, armoryTutorial_, ResearchTalentTutorial{ResearchTalentTutorial::State::PickFirstStarterWeapon});
    // Uses the same button and the same armoryTutorial_ slot as the research tutorial; only the
    // condition and the step that follows differ.
    once(RxValOps::zip(session.buyStartingWeaponTutorialShouldStart, notPlaying, F::and2), backing->goToArmoryTutorial,
         Type::Armory, armoryTutorial_,
         BuyStartingWeaponTutorial{BuyStartingWeaponTutorial::State::PickFirstLockedStarterWeapon});

    // The armory dot is lit while at least one weapon's flag is on.
    GameUtils::enabledCount(session.weaponDots, tracker).subscribe(tracker, [backing](std::int32_t count) {
        backing->buttonArmoryNotification->setState(count > 0);
    });
    session.hasFreeShopOffersRx.subscribe(tracker, [backing](bool free) { backing->shopNotification->setState(free); });
    session.hasIncomingFriendRequests.subscribe(
        tracker, [backing](bool incoming) { backing->buttonSocialNotification->setState(incoming); });
}

Sidebar::Init::~Init() { Dispose(); }

// Clearing the pointer makes repeated calls harmless, which is needed because select calls this on
// every change and the destructor calls it again.
void Sidebar::Init::Dispose() {
    if (animateSelectionFrameRoutine_) animateSelectionFrameRoutine_->Dispose();
    animateSelectionFrameRoutine_ = nullptr;
}

// The running glide is stopped before a new one starts, so that two routines never write to the
// same frame. current_ is updated before the early return, so moving to a screen without a tab
// clears it and the next selection has no previous tab to switch off.
void Sidebar::Init::select(Handle<SidebarTab> previous, Handle<SidebarTab> current) {
    if (previous && previous != current) previous->setActive(false);
    backing_->selection->node().setActive(bool(current));
    Dispose();
    current_ = current;
    if (!current) return;
    animateSelectionFrameRoutine_ =
        ASync::StartFrameRoutine(glide(backing_->selection, current->rt(), backing_->selectionDuration,
                                       SimpleSerializedEase_::toEase(backing_->selectionEase)));
    current->setActive(true);
}

// A missing matchmaking state counts as not matched, while a missing screen counts as having left
// the main one.
bool Sidebar::Init::stillInMainScreen(const Option<GameScreenType>& activeScreen,
                                      const Option<MatchmakingState>& matchmakingState) {
    const bool main = activeScreen.isSome() && activeScreen.get() == GameScreenType::Main;
    return main && (matchmakingState.isNone() || !matchmakingState.get().isMatched());
}

// The key counts are read when the animation is played, but the predicate reads screen and
// matchmaking anew on each call. The returned future can be dropped, since playAddKeysAnimation
// attaches its own clean-up to it.
void Sidebar::Init::playPendingAddKeysAnimation(GameScreenController& controller,
                                                RxVal<Option<GameScreenType>> activeScreen,
                                                RxVal<Option<MatchmakingState>> matchmakingState) {
    controller.playPendingAddKeysAnimation([&](const PendingKeysToChestAnimation& animation) {
        Log::d().debug("playPendingAddKeysAnimation");
        (void)playAddKeysAnimation(animation.spinKeysGiven.keys, currentSpinKeys_.value().keys,
                                   currentPoolKeys_.value().keys, animation.poolKeysLost.keys,
                                   [activeScreen, matchmakingState] {
                                       return stillInMainScreen(activeScreen.value(), matchmakingState.value());
                                   });
    });
}

namespace {

// The label is optional: the default AddKeysAnimation has none.
void showPool(Handle<TokenPoolDisplay> label, std::uint32_t keys, const RxVal<MaxChestKeys>& max) {
    if (label) label->setPoolText(static_cast<float>(keys), static_cast<float>(max.value().v));
}

// Waits, flies the particles, then waits again. All parameters are taken by value because the
// coroutine goes on after its caller has returned, when references to the caller's locals would
// dangle.
Routine addKeys(Sidebar::AddKeysAnimation animation, std::uint32_t spinKeysGiven, std::uint32_t initialSpinKeys,
                std::uint32_t initialKeysInPool, std::uint32_t poolKeysLost, std::function<void(std::uint32_t)> pool,
                std::function<void(std::uint32_t)> bar, std::shared_ptr<DisposableTracker> tracker) {
    // Waits resume every frame, so that a stop takes effect on the next one.
    for ([[maybe_unused]] const auto p : FrameRoutineInterval(animation.delayBefore, TimeScale::Kestrum, false)) {
        co_yield nextFrame;
    }
    // The particle count is signed, so larger key counts are capped at INT32_MAX instead of
    // turning negative.
    const auto items = static_cast<std::int32_t>(std::min<std::uint32_t>(spinKeysGiven, INT32_MAX));
    // Rounds down, so half of 5 keys counts as 2 and the full amount is reached only at progress
    // 1. The product is taken in double, which holds every 32-bit count exactly, as float does
    // not.
    const auto part = [](float p, std::uint32_t amount) {
        return static_cast<std::uint32_t>(std::floor(static_cast<double>(p) * amount));
    };
    // Without a particle controller neither the pool nor the bar is touched, and only the two
    // waits run.
    if (animation.particles) {
        auto fly = animation.particles->animateParticles(
            TokenParticle::Options(animation.particle), items, items, animation.particlesDuration,
            // The pool may hold fewer keys than left it (the server has already moved them): it stops at 0.
            [=](qel::lib::Percentage p, Vector3) {
                // The subtraction is unsigned and would wrap without the min: a pool of 3 that
                // loses 5 subtracts 3 and shows 0.
                pool(initialKeysInPool - std::min(initialKeysInPool, part(p.value(), poolKeysLost)));
            },
            [=, sound = animation.addSound](qel::lib::Percentage p, Vector3) {
                // The running total goes through keysBarFill, so the bar restarts as it passes a
                // whole spin: from 8 keys plus 5 at 10 a spin it ends at 13, a fill of 0.3.
                bar(initialSpinKeys + part(p.value(), spinKeysGiven));
                GameplaySound::playIfSet(sound, 1);
            },
            tracker.get());
        co_yield fly;
    }
    for ([[maybe_unused]] const auto p : FrameRoutineInterval(animation.delayAfter, TimeScale::Kestrum, false)) {
        co_yield nextFrame;
    }
}

} // namespace

Future<Unit> Sidebar::Init::playAddKeysAnimation(std::uint32_t spinKeysGiven, std::uint32_t initialSpinKeys,
                                                 std::uint32_t initialKeysInPool, std::uint32_t poolKeysLost,
                                                 std::function<bool()> inMainScreen) {
    // Holds what belongs to this one run, namely the pool subscription, the watcher and the
    // flight, and is disposed of when the routine ends.
    const auto tracker = std::make_shared<DisposableTracker>();
    // The pool's credit of the keys that leave it comes as they start to fly: the label holds the count of the flight
    // until it ends, and only then shows the pool as credited. It went back up from the credited count to the old one.
    const auto shown = std::make_shared<std::uint32_t>(initialKeysInPool);
    const auto label = addKeysAnimation_.toGiveText;
    const auto max = maxChestKeys_;
    // The handler ignores the new value and writes the held count again, so a change of the pool
    // during the flight does not show.
    currentPoolKeys_.subscribe(*tracker, [label, max, shown](ChestKeys) { showPool(label, *shown, max); });
    // The callbacks below work on copies of the members and do not capture this; the bar's handle
    // is tested on each use.
    const Handle<Sidebar> backing = backing_;
    const auto keysToSpin = keysToSpin_;
    auto routine = addKeys(
        addKeysAnimation_, spinKeysGiven, initialSpinKeys, initialKeysInPool, poolKeysLost,
        [label, max, shown](std::uint32_t keys) {
            *shown = keys;
            showPool(label, keys, max);
        },
        [backing, keysToSpin](std::uint32_t keys) {
            if (backing) backing->barChests->setFill(keysBarFill(keys, keysToSpin));
        },
        tracker);
    const auto running = ASync::StartFrameRoutine(std::move(routine));
    // The view's tracker holds the routine too, so the flight is also tied to the view's lifetime
    // and not only to the watcher.
    tracker_.track(running);
    // Checks every frame whether the player is still on the main screen. Returning false ends the
    // watcher, either because the routine has finished or because it has just been stopped here.
    tracker->track(ASync::EveryFrame([running, inMainScreen = std::move(inMainScreen)] {
        if (running->finished()) return false;
        if (!inMainScreen()) {
            Log::d().debug("playAddKeysAnimation exiting main screen");
            running->stop();
            return false;
        }
        return true;
    }));
    const auto done = Futures::fromFrameRoutine(running);
    // The tracker goes first, which ends the subscription that keeps writing the held count; only
    // then is the label set to the pool's actual value. A flight that was cut short is corrected
    // in the same way.
    done.onComplete([tracker, label, max, pool = currentPoolKeys_](Unit) {
        tracker->Dispose();
        showPool(label, pool.value().keys, max);
    });
    return done;
}

} // namespace menus
