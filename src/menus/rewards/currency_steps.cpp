/*
 * Plays the step that counts gained currencies into their totals, fills the chest step's picture
 * and title, and wires up a chest button. The currency step builds its slots on first use, and one
 * coroutine then takes them through entrance, particle flights and exit, waiting for each phase
 * before the next. The chest button is driven by subscriptions instead: keys and price decide its
 * look, and a shared flag separates the click that activates it from the click that unlocks.
 */
#include "menus/rewards/currency_steps.h"

#include "menus/framework/screen_events.h"
#include "platform/engine/loop/time.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/waits.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

using game::RewardStep;
using Slot = SingleItemWithTextStep::Init;

std::unique_ptr<Slot> CurrencyStep::TokenItem::setup(Handle<SingleItemWithTextStep> backing,
                                                     IDisposableTracker& tracker, game::TokenParticle particle,
                                                     Option<Handle<Text>> maybeOwningText) const {
    return std::make_unique<Slot>(backing, countAdded, tracker, countOwn, std::move(particle), None, true,
                                  std::move(maybeOwningText));
}

// Keeps the tracker's address, not a copy, because the slots are built later in inits(); the
// tracker must still be alive at that first call.
CurrencyStep::Init::Init(Handle<CurrencyStep> backing, Option<TokenItem> soft, Option<TokenItem> hard,
                         Option<TokenItem> doublers, Option<TokenItem> researchTokens, Option<TokenItem> skins,
                         IDisposableTracker& tracker, Targets targets)
    : RewardStep::Init(backing),
      currency_(backing),
      soft_(soft),
      hard_(hard),
      doublers_(doublers),
      researchTokens_(researchTokens),
      skins_(skins),
      tracker_(&tracker),
      targets_(std::move(targets)) {
    disposeWith(tracker, *this, backing);
}

// Builds the slots once and returns the same list from then on. A currency without an item gets no
// slot, and the order of the add calls is the order in which the slots animate: soft, hard, skins,
// research tokens, doublers.
const std::vector<std::unique_ptr<Slot>>& CurrencyStep::Init::inits() {
    if (std::exchange(built_, true)) return inits_;
    const auto add = [&](const Option<TokenItem>& item, Handle<SingleItemWithTextStep> slot, Handle<Text> text,
                         const game::TokenParticle& particle) {
        if (item) inits_.push_back(item.get().setup(slot, *tracker_, particle, some(text)));
    };
    add(soft_, currency_->softCurrencySlot, targets_.softText, targets_.addSoftCurrencyParticle);
    add(hard_, currency_->hardCurrencySlot, targets_.hardText, targets_.addHardCurrencyParticle);
    add(skins_, currency_->skinTokensSlot, targets_.skinTokensText, targets_.addSkinTokensParticle);
    add(researchTokens_, currency_->researchTokensSlot, targets_.researchTokensText,
        targets_.addResearchTokensParticle);
    add(doublers_, currency_->doublersSlot, targets_.doublersText, targets_.addDoublersParticle);
    return inits_;
}

// Hides all five slots through the step itself and not through inits(), so that currencies without
// an item disappear too.
void CurrencyStep::Init::reset() const {
    for (const auto& slot : {currency_->softCurrencySlot, currency_->hardCurrencySlot, currency_->skinTokensSlot,
                             currency_->researchTokensSlot, currency_->doublersSlot})
        slot->node().setActive(false);
}

Routine CurrencyStep::Init::updateFrameRoutine() {
    reset();
    const auto& slots = inits();
    // Despite its name this is the sum over the slots, not the largest count: 30 soft and 5 hard
    // give 35, and each flight receives that 35 next to its own count.
    std::int32_t maxCount = 0;
    for (const auto& slot : slots) maxCount += slot->itemsToGive;
    currency_->container->setActive(true);
    for (const auto& slot : slots) {
        slot->setActive(true);
        slot->start();
    }
    // The slots are active and started for a frame before their entrance animations are created.
    co_yield nextFrame;

    std::vector<Routine> entries, items, flights, itemsOut, exits;
    for (const auto& slot : slots) entries.push_back(slot->startInAnimation());
    const StopWhenGone allIn(
        RewardStep::playAllWithDelay(std::move(entries), some(currency_->delayBetweenEveryItem), false));
    co_yield allIn.get();
    co_yield nextFrame;
    for (const auto& slot : slots) items.push_back(slot->playItemInAnimation());
    const StopWhenGone allItems(RewardStep::playAllWithDelay(std::move(items), None, false));
    co_yield allItems.get();

    // Replaces whatever time scale the entrance ran with before the counting begins; this routine
    // does not put the old one back.
    Time::setTimeScale(1);
    co_yield WaitForSeconds(currency_->delayBetweenEveryItemCount.seconds());

    for (const auto& slot : slots) {
        // The callbacks run after this loop has moved on, so they capture the slot's plain pointer
        // by value. The slot is owned by `inits_`, so this Init must outlive the flights.
        Slot* const s = slot.get();
        flights.push_back(currency_->particlesController->animateParticles(
            s->particleInit, s->itemsToGive, maxCount, currency_->particlesDuration,
            [s](qel::lib::Percentage p, Vector3) { s->particleDeparted(p); },
            [s](qel::lib::Percentage p, Vector3) { s->particleArrived(p); }));
    }
    // Flights run one after another, unlike the entrances and exits, so one currency finishes
    // counting before the next starts.
    const Routine counting = RewardStep::playOneByOne(std::move(flights), None);
    co_yield counting;

    // Once all flights are over, each slot is set to its total and told that departure is
    // complete, so the end state does not depend on the last particle callback.
    for (const auto& slot : slots) {
        slot->setTotalCount();
        slot->particleDeparted(qel::lib::Percentage(1));
    }
    co_yield WaitForSeconds(currency_->delayBeforeItemExitAnim.seconds());
    for (const auto& slot : slots) itemsOut.push_back(slot->playItemOutAnimation());
    const StopWhenGone allItemsOut(RewardStep::playAllWithDelay(std::move(itemsOut), None, false));
    co_yield allItemsOut.get();
    co_yield WaitForSeconds(currency_->delayBeforeExitAnim.seconds());
    for (const auto& slot : slots) exits.push_back(slot->startOutAnimation());
    const StopWhenGone allOut(RewardStep::playAllWithDelay(std::move(exits), None, false));
    co_yield allOut.get();
}

ChestsStep::Init::Init(Handle<ChestsStep> backing, const ChestAndCount& chestAndCount, IDisposableTracker& tracker)
    : RewardStepAnimated::Init(backing) {
    backing->image->setSprite(chestAndCount.chest.sprite);
    backing->title->setText(chestAndCount.chest.displayName(chestAndCount.count));
    disposeWith(tracker, *this, backing);
}

ChestButton::Init::Init(IDisposableTracker& tracker, Handle<ChestButton> backing, ChestIdx chestIdx,
                        RxVal<online::Chest> chest, RxVal<ChestKeys> keys, EventStream stream,
                        std::function<void()> beforeActivate, Handle<game::GameConfigAsset> gameConfig,
                        RxVal<bool> blockClicks, RxVal<ChestKeys> keyCountLastVisit, EventStream events) {
    chest.subscribe(tracker, [backing, gameConfig](const online::Chest& c) {
        backing->keys->setText(format("{0}", c.priceKeys.keys));
        gameConfig->setChestOnImage(c.lootbox, *backing->image);
        backing->name->setText(gameConfig->getChestName(c.lootbox, 1));
    });
    // The chest is read at the moment of the click, so the popup shows the current chest's
    // probabilities. It goes out on `events`, while the unlock goes out on `stream`.
    UIExts::uiClick(backing->infoButton).subscribe(tracker, [chest, events](Unit) {
        events.push(std::make_shared<ScreenEvents::ShowInfoPopup>(chest.value().humanReadableProbabilities, None,
                                                                  EventAction([] {})));
    });
    // The dot marks a chest that has become affordable since the last visit. At a price of 10,
    // going from 8 to 12 keys shows it; 8 to 9 hides it as still too few, and 10 to 12 hides it
    // because the chest was affordable before.
    RxValOps::zip(keys, keyCountLastVisit, chest, [](ChestKeys k, ChestKeys lastVisit, const online::Chest& c) {
        const auto price = c.priceKeys.keys;
        return lastVisit.keys < price && price <= k.keys ? RedDotNotification::State::ShowExcMark
                                                         : RedDotNotification::State::Hidden;
    }).subscribe(tracker, [backing](RedDotNotification::State state) { backing->redDot->setState(state); });
    const auto enough =
        RxValOps::zip(keys, chest, [](ChestKeys k, const online::Chest& c) { return k.keys >= c.priceKeys.keys; });
    enough.subscribe(tracker, [backing](bool isEnough) {
        CodeEventExts::invoke(isEnough ? backing->enoughKeys : backing->needKeys);
    });
    // This local hides the member of the same name, so the handlers below capture it and not
    // `this`.
    const auto activated = this->activated;
    // Clearing the flag after the push returns the button to inactive, so another click on the
    // open button does nothing until the chest is activated again.
    const auto unlock = [stream, activated, chestIdx] {
        stream.push(std::make_shared<ScreenEvents::ChestUnlockClicked>(chestIdx));
        activated.setValue(false);
    };
    UIExts::uiClick(Handle<SceneNode>(&backing->node())).subscribe(tracker, [=](Unit) {
        if (blockClicks.value() || activated.value()) return;
        // Runs before the key check, so it is called even when the click ends in the need-keys
        // reaction; it may be empty. The flag is read again below because this call can change it.
        if (beforeActivate) beforeActivate();
        if (!enough.value()) {
            CodeEventExts::invoke(backing->clickedWhenNeedKeys);
        } else if (activated.value()) {
            // What ran before made the slot active meanwhile: this click is the unlock.
            unlock();
        } else {
            activated.setValue(true);
            CodeEventExts::invoke(backing->clickedWhenEnoughKeys);
        }
    });
    // The second click of the pair: it counts only while the button is active, the very state in
    // which a click on the button itself is ignored.
    UIExts::uiClick(backing->openButton).subscribe(tracker, [=](Unit) {
        if (!blockClicks.value() && activated.value()) unlock();
    });
    activated.subscribe(tracker,
                        [backing](bool on) { CodeEventExts::invoke(on ? backing->active : backing->inactive); });
}

} // namespace menus
