/*
 * Runs the wheel of fortune: it shows the rewards, the keys and the spins they buy, and plays a
 * won spin from the turning highlight to the reward flying into its counter. Apart from an editor
 * shortcut, a press on the spin button pushes an event, and the animation starts when spin is
 * called with the result already decided. The spin is a frame routine that writes
 * visualsStateOverride_; a subscription made in the constructor turns that value and the spin
 * count into calls of applyVisualState. While a server request or an override is set, isSpinning_
 * holds and menu events are blocked. A spin ends by itself or by disposal, and either way
 * onAnimationDone is told once.
 */
#include "menus/wheel/spin_wheel_screen.h"

#include <cmath>
#include <numbers>

#include "core/values/clamp.h"
#include "core/values/rng.h"
#include "game/rendering/vrk_shader.h"
#include "game/screens/rewards/reward_step.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/system/application.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/async/waits.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {
namespace {

using Screen = SpinWheelScreen;
using ScaledWait = WaitForSecondsOn<TimeScale::Kestrum>;

// Whole spins only: 7 keys at 3 a spin give 2, and the odd key stays on the bar. A price of 0
// gives 0 spins instead of a division by zero.
std::uint32_t spinsOf(ChestKeys keys, ChestKeys keysToSpin) {
    return keysToSpin.keys == 0 ? 0 : keys.keys / keysToSpin.keys;
}

/// Where a won reward of one kind flies and is counted, its picture, and how many of it the player holds.
struct RewardTarget {
    // Pointers to members, so that one mapping by reward type serves the screen's data, the
    // configuration and the player's state; spin and the routine apply them to the actual objects.
    SpinWheelScreensData::Kind SpinWheelScreensData::*kind;
    Handle<Sprite> GameConfigAsset::*picture;
    std::int32_t UserState::*owned;
};

RewardTarget targetOf(WofRewardType type) {
    using Data = SpinWheelScreensData;
    switch (type) {
        case WofRewardType::SoftCurrency:
            return {&Data::softCurrency, &GameConfigAsset::softCurrencyIcon, &UserState::softCurrency};
        case WofRewardType::ResearchToken:
            return {&Data::researchTokens, &GameConfigAsset::researchTokenIcon, &UserState::researchTokens};
        case WofRewardType::Doubler: return {&Data::doublers, &GameConfigAsset::doublersIcon, &UserState::doublers};
        case WofRewardType::SkinToken:
            return {&Data::skinTokens, &GameConfigAsset::skinTokenIcon, &UserState::skinTokens};
    }
    // Reached when the value is none of the listed types, for example after a cast from a number.
    fail<ArgumentOutOfRangeException>("type: {0} is no wheel reward.", static_cast<int>(type));
}

} // namespace

// Clears whatever the item showed before, so an item can be reused for another reward; the middle
// item is refilled this way as the highlight moves.
void WheelItem::reset() const {
    for (const auto& picture : {skinToken, researchToken, softCurrency, doubler}) picture->setActive(false);
    text->node().setActive(false);
    setState(State::Normal);
    canvasGroup->setAlpha(1);
}

// The backgrounds exclude each other: each is switched by comparing with the one state, so a new
// state needs its own line here or the item shows no background. Inactive also fades the whole
// item.
void WheelItem::setState(State state) const {
    backgroundNormal->setActive(state == State::Normal);
    backgroundHighlighted->setActive(state == State::Highlighted);
    backgroundMiddleSpin->setActive(state == State::MiddleSpin);
    backgroundMiddleResult->setActive(state == State::MiddleResult);
    backgroundInactive->setActive(state == State::Inactive);
    canvasGroup->setAlpha(state == State::Inactive ? alphaWhenInactive : 1);
}

void WheelItem::setItem(WofRewardType type, std::uint32_t amount) const {
    switch (type) {
        case WofRewardType::SoftCurrency: return setSoftCurrency(amount);
        case WofRewardType::ResearchToken: return setResearchToken(amount);
        case WofRewardType::Doubler: return setDoubler(amount);
        case WofRewardType::SkinToken: return setSkinToken(amount);
    }
    fail<ArgumentOutOfRangeException>("type: {0} is no wheel reward.", static_cast<int>(type));
}

void WheelItem::show(const Handle<SceneNode>& picture, std::uint32_t amount) const {
    // Comes first because it hides all pictures and the text; after the lines below it would undo
    // them. It also sets the Normal state, so a caller that wants another state calls setState
    // after setItem.
    reset();
    picture->setActive(true);
    text->node().setActive(true);
    text->setText(format("{0}", amount));
}

// Spreads the rects evenly on a circle, with angleOffset in degrees. The sine takes the negated
// angle, so a growing index runs clockwise where y points up: with 8 rects, radius 100 and offset
// 0, index 0 lies at (100, 0) and index 2 at (0, -100) from the centre. An empty span skips the
// loop and so the division by count.
void SpinWheelScreen::positionItems(std::span<const Handle<RectTransform>> rects, float radius, float angleOffset,
                                    const RectTransform& centre) {
    const auto count = static_cast<float>(rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const float angle = angleOffset * std::numbers::pi_v<float> / 180 +
                            static_cast<float>(i) * 2 * std::numbers::pi_v<float> / count;
        rects[i]->setAnchoredPosition(centre.anchoredPosition() + Vector2(std::cos(angle), std::sin(-angle)) * radius);
    }
}

SpinWheelSession SpinWheelSession::of(const LoggedInSession& session) {
    const auto& chests = session.serverGameConfig().chests;
    return {session.gameStateRx(),
            session.currentSpinKeysRx,
            chests.keysToSpin,
            chests.wheelOfFortuneRewards,
            session.spinWheelForAdAvailableRx,
            session.ironSource() ? session.ironSource()->rewardedVideoAvailable() : RxVal<bool>::constant(false),
            session.spinWheelOfFortuneTutorialOpt,
            session.activeUiTutorialOpt};
}

/// One running spin; disposing it ends the spin at once and says the reward was not doubled.
class SpinWheelScreen::Init::SpinAnimationInstance final : public IDisposable<> {
public:
    SpinAnimationInstance(EventCallback<bool> onAnimationDone, std::shared_ptr<DisposableTracker> trackerForParticles,
                          RxRef<Option<VisualsStateOverride>> animationOverride, RxRef<bool> serverRequestStarted)
        : onAnimationDone(std::move(onAnimationDone)),
          trackerForParticles(std::move(trackerForParticles)),
          animationOverride(std::move(animationOverride)),
          serverRequestStarted(std::move(serverRequestStarted)) {}

    void Dispose() override {
        // Runs once: a second disposal, or one after the routine has finished by itself, returns
        // here and cannot report to onAnimationDone again.
        if (std::exchange(ended, true)) return;
        Log::d().info(format("Disposing of {0} @ {1}", "SpinAnimationInstance", "SpinWheelScreen"));
        // The override and the request flag are both cleared before the callback at the end, so
        // whoever is told finds the screen no longer spinning.
        animationOverride.setValue(None);
        if (frameRoutine) frameRoutine->Dispose();
        // Drops the spin's click and event subscriptions and whatever the particles tracked; the
        // routine that created them is stopped just before.
        trackerForParticles->Dispose();
        serverRequestStarted.setValue(false);
        onAnimationDone(false);
    }

    FrameRoutinePtr frameRoutine;
    EventCallback<bool> onAnimationDone;
    std::shared_ptr<DisposableTracker> trackerForParticles;
    RxRef<Option<VisualsStateOverride>> animationOverride;
    RxRef<bool> serverRequestStarted;
    /// Set by the routine when it finished on its own, and by the disposal.
    bool ended = false;
};

/// What the spin routine reads and writes; the screen may go while it runs.
struct SpinWheelScreen::Init::Spin {
    Handle<SpinWheelScreen> backing;
    // Index of the won reward, used for the reward list, the items and the last entry of the step
    // table.
    std::int32_t result = 0;
    SpinWheelArgs args;
    std::shared_ptr<DisposableTracker> tracker;
    // Shared with the screen: a write here reaches applyVisualState through the constructor's
    // subscription, and None hands the display back to the spin count.
    RxRef<Option<VisualsStateOverride>> override_;
    RxRef<bool> serverRequestStarted;
    // The screen's own block on menu events, lifted for a moment so that the doubling button can
    // push its event.
    Ref<bool> blockRef;
    EventStream events;
    Subject<Unit> onRewardDoubled;
    RxVal<bool> rewardedVideoAvailable;
    WofReward reward;
    SpinWheelScreensData::Kind kind;
    Handle<Sprite> picture;
    /// The player's state, and the amount of it that the reward adds to: read once the reward is shown.
    GameStateRx gameState;
    std::int32_t UserState::*owned = nullptr;
    Handle<Material> overlayMaterial;
    // Weak, because the instance owns the routine and the routine owns this context; a shared
    // pointer would close a cycle.
    std::weak_ptr<SpinAnimationInstance> instance;
    // Filled in by spin after construction, since it needs the weak pointer to the instance.
    std::function<void()> releaseRunning;

    void show(State state) const { override_.setValue(some(VisualsStateOverride{state, result})); }
};

// Lists the highlight's position for each expected frame, built backwards from the result so that
// the wheel must stop there whatever the curve. It has frames + 1 entries. With result 4, 2 frames
// and a constant speed of 1, the loop collects 4, 3, 2, and the reversal gives 2, 3, 4.
std::vector<std::int32_t> SpinWheelScreen::Init::stepTable(std::int32_t result, std::int32_t frames,
                                                           const AnimationCurve& speed) {
    std::vector<std::int32_t> table{result};
    float p = static_cast<float>(result);
    for (std::int32_t j = 0; j < frames; ++j) {
        // The first step built is the last one played, so the curve is read from its end (1)
        // towards its start.
        p -= speed.evaluate(1 - static_cast<float>(j) / static_cast<float>(frames));
        // Wraps into the eight positions, also below zero: -0.5 gives a floor of -1, so p becomes
        // 7.5 and the position 7.
        p -= 8 * std::floor(p / 8);
        // A value just below 0 wraps to 8.0 in floats: that is position 0.
        auto position = static_cast<std::int32_t>(p);
        if (position >= 8) position = 0;
        table.push_back(position);
    }
    std::reverse(table.begin(), table.end());
    return table;
}

namespace {

// Plays one spin in order: turning highlight, blinking result, overlay until the reward is
// collected, reward flying to its counter, release of the screen. The context is passed by value
// so that the coroutine keeps it alive between frames.
Routine spinRoutine(std::shared_ptr<SpinWheelScreen::Init::Spin> spin) {
    auto& screen = *spin->backing;
    screen.overlayAnimations.init(true);

    Rng rng(DateTime::now());
    const qel::lib::Duration total = screen.duration.random(rng);
    const float step = Time::deltaTime();
    // An estimate from the current frame's length: 4 s at 0.02 s a frame give 200 steps. A frame
    // length of 0 would divide by zero, so it gives no steps and a table with just the result.
    const std::int32_t frames = step <= 0 ? 0 : exts::FloatExts::roundToIntClamped(total.seconds() / step);

    screen.confirmButton->setActive(true);
    // Follows the ad's availability for as long as the spin lasts, so the doubling button can
    // appear or vanish while the overlay waits.
    spin->rewardedVideoAvailable.subscribe(*spin->tracker, [spin](bool available) {
        spin->backing->confirmX2Button->setActive(available && spin->args.canBeDoubled);
    });

    const auto table = SpinWheelScreen::Init::stepTable(spin->result, frames, screen.speedOverTime);
    std::int32_t previous = -1;
    const auto count = static_cast<float>(table.size());
    for (const qel::lib::Percentage f : FrameRoutineInterval(total)) {
        // The entry is picked by elapsed share, not by counting frames, so a changed frame rate
        // skips or repeats entries but keeps the total time. With 201 entries, half the time gives
        // entry 100; at a share of 1 the index equals the size and is passed over.
        const auto k = static_cast<std::size_t>(f.value() * count);
        if (k < table.size()) {
            spin->override_.setValue(
                some(SpinWheelScreen::Init::VisualsStateOverride{SpinWheelScreen::State::Spinning, table[k]}));
            // Ticks when the highlight moves, not on every frame; the initial -1 lets the first
            // entry tick too.
            if (table[k] != previous) GameplaySound::playIfSet(screen.tickSound, 1);
            previous = table[k];
        }
        co_yield nextFrame;
    }

    GameplaySound::playIfSet(screen.finalTickSound, 1);
    // Set from the result itself, so the wheel rests on the won reward even if the last frames
    // skipped the end of the table.
    spin->show(SpinWheelScreen::State::Result);
    const auto afterSpin = ScaledWait::a(screen.delayAfterSpin.seconds());
    co_yield afterSpin;
    for (std::int32_t i = 0; i < screen.blinkTimes; ++i) {
        spin->show(SpinWheelScreen::State::ResultNoHighlight);
        const auto off = ScaledWait::a(screen.blinkInterval.seconds());
        co_yield off;
        spin->show(SpinWheelScreen::State::Result);
        GameplaySound::playIfSet(screen.finalTickSound, 1);
        const auto on = ScaledWait::a(screen.blinkInterval.seconds());
        co_yield on;
    }

    // Shared with the callbacks below, which stay subscribed until the tracker is disposed; on a
    // disposal that happens after the routine has been stopped.
    auto waiting = std::make_shared<bool>(true);
    auto doubled = std::make_shared<bool>(false);
    const Handle<SceneNode> hint = screen.collectFirstHint;
    const auto hideButtons = [spin, hint] {
        spin->backing->confirmButton->setActive(false);
        spin->backing->confirmX2Button->setActive(false);
        if (hint) hint->setActive(false);
    };
    // The menu refuses every other press until the reward is collected: the side bar's tabs, the back button. The
    // refusal is told, not left to look like a press that went nowhere.
    if (hint) {
        hint->setActive(false);
        spin->events.refusedWhileBlocked.subscribe(*spin->tracker, [hint, waiting](const ScreenEventPtr&) {
            if (*waiting && hint) hint->setActive(true);
        });
    }
    UIExts::uiClick(screen.confirmButton).subscribe(*spin->tracker, [waiting, hideButtons](Unit) {
        *waiting = false;
        hideButtons();
    });
    spin->onRewardDoubled.subscribe(*spin->tracker, [waiting, doubled, hideButtons](Unit) {
        *doubled = true;
        *waiting = false;
        hideButtons();
    });
    UIExts::uiClick(screen.confirmX2Button).subscribe(*spin->tracker, [spin, hideButtons](Unit) {
        // The running spin blocks menu events, this button's included. The block is lifted just
        // for the push and set again at once, so other presses stay refused.
        spin->blockRef.setValue(false);
        const bool taken = spin->events.push(toEvent(ScreenEvents::SimpleButton::Type::ViewAdToDoubleSpinReward));
        spin->blockRef.setValue(true);
        // A refused push leaves the buttons: otherwise the screen would wait for ever.
        if (taken) hideButtons();
    });

    // What is owned now, once the confirmation is awaited: the counter counts up from it.
    const std::int32_t owned = (*spin->gameState.value()->user()).*spin->owned;
    screen.overlayImage->setSprite(spin->picture);
    // Puts back the material the image had when the screen was built, since an earlier spin may
    // have left the dissolving one on it.
    screen.overlayImage->setMaterial(spin->overlayMaterial);
    screen.overlayRewardCount->setText(format("{0}", spin->reward.amount));
    screen.overlayRewardCount->node().setActive(true);
    screen.overlayMaskImage->setEnabled(true);
    screen.overlayMask->setEnabled(true);
    // Greys out the items behind the overlay. In applyVisualState this state also resets the
    // overlay's animations, so it has to come before doIn.
    spin->show(SpinWheelScreen::State::CantSpin);
    const Routine overlayIn = screen.overlayAnimations.doIn();
    co_yield overlayIn;
    while (*waiting) co_yield nextFrame;

    const std::int32_t base = saturatingCast<std::int32_t>(spin->reward.amount);
    // Doubled in 64 bits and then clamped: 2,000,000,000 becomes 2,147,483,647 instead of
    // overflowing.
    const std::int32_t amount = *doubled ? saturatingCast<std::int32_t>(std::int64_t{base} * 2) : base;
    if (*doubled) screen.overlayRewardCount->setText(format("{0}", amount));
    const Routine overlayOut = screen.overlayAnimations.doOut();
    co_yield overlayOut;

    screen.overlayMaskImage->setEnabled(false);
    screen.overlayMask->setEnabled(false);
    if (screen.disintegrateMaterial) {
        // The dissolve is switched on and set back to 0 before the image takes the material,
        // because the previous spin left it at its end value.
        game::VRKShader::setDisintegrateEnabled(*screen.disintegrateMaterial, true);
        game::VRKShader::setDisintegrateValue(*screen.disintegrateMaterial, 0);
        screen.overlayImage->setMaterial(screen.disintegrateMaterial);
    }
    const auto& kind = spin->kind;
    // Without a particle or a counter for this kind, the flight, the dissolve and the counting are
    // skipped and the spin goes straight to its end.
    if (kind.particle && kind.ownedText) {
        auto particle = kind.particle.get();
        particle.startPosition = screen.particlesStartPosition;
        particle.startPositionAreaOtherCorner = screen.particlesStartPositionOtherCorner;
        particle.particleMoveStartingPointOverTime = screen.particlesStartPositionEnd;
        // One particle for each unit won unless the screen fixes the number; the texts still count
        // the full amount.
        const std::int32_t count = screen.overrideParticlesCount.getOrElse(amount);
        const auto ownedText = kind.ownedText;
        const auto rewardCount = screen.overlayRewardCount;
        std::vector<Routine> together;
        together.push_back(screen.particles->animateParticles(
            game::TokenParticle::Options(particle), count, count, screen.particlesDuration,
            [rewardCount, amount](qel::lib::Percentage q, Vector3) {
                // Counts the overlay down as the tokens leave: of 150, 75 remain at half time. The
                // text is hidden once less than one is left.
                const auto left = static_cast<std::int64_t>(std::floor((1 - q.value()) * static_cast<float>(amount)));
                rewardCount->setText(format("{0}", left));
                if (left < 1) rewardCount->node().setActive(false);
            },
            [ownedText, amount, owned](qel::lib::Percentage q, Vector3) {
                // The counter climbs by the same share: from 1200 with 150 won, it shows 1275 at
                // half time.
                ownedText->setText(format("{0}", static_cast<std::int64_t>(q.value() * static_cast<float>(amount) +
                                                                           static_cast<float>(owned))));
            },
            spin->tracker.get()));
        // Uses the same duration and counts as the particles, so the picture dissolves over the
        // time of their flight.
        const auto dissolveFor = screen.particles->calculateDuration(screen.particlesDuration, count, count);
        const auto material = screen.disintegrateMaterial;
        // Its values come in as parameters, which a coroutine copies into its frame. Captures
        // would live in the lambda object, which is gone after this statement while the routine
        // still runs.
        together.push_back([](qel::lib::Duration length, Handle<Material> dissolve) -> Routine {
            for (const qel::lib::Percentage t : FrameRoutineInterval(length)) {
                if (dissolve) game::VRKShader::setDisintegrateValue(*dissolve, t.value());
                co_yield nextFrame;
            }
        }(dissolveFor, material));
        const auto all = game::RewardStep::playFrameRoutines(std::move(together));
        co_yield all;
        // Writes the exact total in integers, since the floats used along the way lose single
        // units above 16,777,216.
        ownedText->setText(format("{0}", std::int64_t{owned} + amount));
    }

    // Marks the end before the screen lets go of the instance, so no later disposal reports the
    // reward as not doubled.
    if (const auto instance = spin->instance.lock()) instance->ended = true;
    spin->releaseRunning();
    spin->tracker->Dispose();
    spin->serverRequestStarted.setValue(false);
    // Told before the closing delay. The override is still set during that delay, so the wheel
    // stays blocked until the last line hands the display back to the spin count.
    spin->args.onAnimationDone(*doubled);
    const auto afterParticles = ScaledWait::a(screen.delayAfterParticles.seconds());
    co_yield afterParticles;
    spin->override_.setValue(None);
}

} // namespace

// Wires the screen to its session. Values that others build on come first: isSpinning_ before the
// block, spinsRx_ before the visual state. The rewards are read from session_, as the parameter
// has been moved from.
SpinWheelScreen::Init::Init(Handle<SpinWheelScreen> backing, IDisposableTracker& tracker, EventStream events,
                            SpinWheelSession session, SpinWheelScreensData screensData,
                            RxRef<std::uint32_t> spinsCountOnLastChestScreenVisit, const GameConfigAsset& gameConfig)
    : GameScreen(backing, GameScreenType::SpinWheel),
      tracker_(tracker),
      events_(std::move(events)),
      session_(std::move(session)),
      screensData_(std::move(screensData)),
      spinsCountOnLastChestScreenVisit_(std::move(spinsCountOnLastChestScreenVisit)),
      gameConfig_(gameConfig),
      allRewards_(session_.rewards.toArray()) {
    auto& screen = *backing;
    // Covers the whole span from the server request, before any animation, to the end of the
    // override, which outlasts the request flag by the closing delay.
    isSpinning_ = RxValOps::zip(
        serverRequestStarted_.asVal(), visualsStateOverride_.asVal(),
        [](bool started, const Option<VisualsStateOverride>& shown) { return started || shown.isSome(); });
    overlayMaterial_ = screen.overlayImage->material();
    blockRef_ = events_.blockEvents.takeRef();
    isSpinning_.subscribe(tracker_, [block = blockRef_](bool spinning) { block.setValue(spinning); });

    const ChestKeys keysToSpin = session_.keysToSpin;
    session_.currentSpinKeysRx.subscribe(tracker_, [backing, keysToSpin](ChestKeys keys) {
        // A price of 0 would make the remainder below divide by zero. Otherwise the bar shows
        // progress to the next spin: 7 keys at 3 a spin show 1 of 3.
        if (keysToSpin.keys == 0) return backing->bar->setText(keys.keys, 0);
        backing->bar->setProgress(keys.keys % keysToSpin.keys, keysToSpin.keys);
    });
    spinsRx_ = session_.currentSpinKeysRx.map([keysToSpin](ChestKeys keys) { return spinsOf(keys, keysToSpin); });
    spinsRx_.subscribe(tracker_,
                       [backing](std::uint32_t spins) { backing->spinCountText->setText(format("{0}", spins)); });

    UIExts::uiClick(screen.spinButton).subscribe(tracker_, [self = self_](Unit) {
        // self_ points to this object until the destructor clears it, so a click that arrives
        // later finds null and is dropped.
        if (Init* me = *self) me->spinClicked();
    });
    session_.spinWheelForAdAvailableRx.subscribe(
        tracker_, [backing](bool available) { backing->spinWithAdButton->setActive(available); });
    UIExts::uiClick(screen.spinWithAdButton).subscribe(tracker_, [events = events_](Unit) {
        events.push(toEvent(ScreenEvents::SimpleButton::Type::ViewAdToSpinWheel));
    });

    for (std::size_t i = 0; i < allRewards_.size() && i < screen.items.size(); ++i) {
        screen.items[i]->setItem(allRewards_[i].type, allRewards_[i].amount);
    }

    // A running spin's override wins over the idle look. Without one, the spin count chooses
    // between CantSpin and CanSpin, and the index 0 passed along is not used in either state.
    RxValOps::zip(visualsStateOverride_.asVal(), spinsRx_,
                  [](const Option<VisualsStateOverride>& shown, std::uint32_t spins) {
                      return Tpl<Option<VisualsStateOverride>, std::uint32_t>{shown, spins};
                  })
        .subscribe(tracker_, [self = self_](const Tpl<Option<VisualsStateOverride>, std::uint32_t>& now) {
            Init* me = *self;
            if (!me) return;
            if (now._1) return me->applyVisualState(now._1.get().currentState, now._1.get().currentIndex);
            me->applyVisualState(now._2 == 0 ? State::CantSpin : State::CanSpin, 0);
        });

    tracker_.track([self = self_] {
        Init* me = *self;
        if (!me) return;
        // Emptied before the disposal, so callbacks fired by it do not find a spin that is already
        // ending.
        if (const auto running = std::exchange(me->runningAnimation_, nullptr)) running->Dispose();
    });

    screen.spinWheelTutorial->node().setActive(false);
    session_.spinWheelOfFortuneTutorialOpt.subscribe(tracker_, [self = self_](
                                                                   const Option<SpinWheelOfFortuneTutorial>& tutorial,
                                                                   const SubscriptionPtr& subscription) {
        Init* me = *self;
        if (!me || tutorial.isNone() || tutorial.get().state != SpinWheelOfFortuneTutorial::State::SpinWheel) {
            return;
        }
        // Done before the highlight is shown, so later tutorial values cannot show it a second
        // time.
        subscription->unsubscribe();
        const UiTutorialClickButton::Init highlight(
            me->backing->spinWheelTutorial,
            Either<ScreenEventPtr, std::function<void()>>::Left(toEvent(ScreenEvents::SimpleButton::Type::SpinWheel)),
            me->tracker_, me->events_);
        highlight.show();
        highlight.onClose().subscribeForOneEvent(me->tracker_, [active = me->session_.activeUiTutorialOpt](Unit) {
            active.setValue(some(UiTutorial(SpinWheelOfFortuneTutorial{SpinWheelOfFortuneTutorial::State::Finished})));
        });
    });
}

void SpinWheelScreen::Init::spinClicked() {
    // The override also stays set during the delay after the particles, so a press then is ignored
    // as well.
    if (visualsStateOverride_.value().isSome()) return;
    // In the editor, holding left shift spins locally to a random reward, without an event and
    // without the offer to double it.
    if (Application::isEditor() && Input::getKey(KeyCode::LeftShift)) {
        Rng rng = Rng::now();
        const auto index = static_cast<std::uint32_t>(rng.nextIntInRange(0, 6, rng));
        spin(SpinWheelArgs{Same8<>::Index_::fromUInt(index).get(), false, EventCallback<bool>([](bool) {})});
        return;
    }
    events_.push(toEvent(ScreenEvents::SimpleButton::Type::SpinWheel));
}

SpinWheelScreen::Init::~Init() {
    *self_ = nullptr;
    // self_ is cleared first: the disposal resets the override, and the subscriber to it must not
    // draw on a screen that is being destroyed.
    if (const auto running = std::exchange(runningAnimation_, nullptr)) running->Dispose();
}

std::uint32_t SpinWheelScreen::Init::spins() const { return spinsRx_.value(); }

void SpinWheelScreen::Init::applyVisualState(State state, std::int32_t index) const {
    auto& screen = *backing;
    const auto n = static_cast<std::int32_t>(screen.items.size());
    // ResultNoHighlight is left out, so switching between it and Result makes the item, the middle
    // picture and the dots blink together.
    const bool showing = state == State::Spinning || state == State::Result;
    screen.middleItem->node().setActive(false);
    // The bound of 8 is the number of rewards, independent of how many items the scene has.
    if (showing && index >= 0 && index < 8) {
        screen.middleItem->setItem(allRewards_[static_cast<std::size_t>(index)].type,
                                   allRewards_[static_cast<std::size_t>(index)].amount);
        screen.middleItem->setState(state == State::Result ? WheelItem::State::MiddleResult
                                                           : WheelItem::State::MiddleSpin);
    }
    screen.spinButtonCanvasGroup->setAlpha(state == State::CanSpin ? 1 : 0.5f);
    screen.spinForAdButtonCanvasGroup->setAlpha(state == State::CanSpin || state == State::CantSpin ? 1 : 0.5f);
    for (std::int32_t i = 0; i < n; ++i) {
        WheelItem::State itemState = WheelItem::State::Normal;
        if (state == State::CantSpin) itemState = WheelItem::State::Inactive;
        if (showing && i == index) itemState = WheelItem::State::Highlighted;
        screen.items[static_cast<std::size_t>(i)]->setState(itemState);
    }
    for (std::size_t i = 0; i < screen.dots.size(); ++i) {
        const auto at = static_cast<std::int32_t>(i);
        // Lights the two dots on either side of the item, the one at its index and the one before,
        // wrapped round: with 8 items, index 0 lights dots 0 and 7. The test of n comes first and
        // guards the remainders against zero.
        const bool lit = n > 0 && showing && (at == ((index % n) + n) % n || at == ((index + n - 1) % n + n) % n);
        screen.dots[i]->setColor(lit ? screen.dotActive : screen.dotInactive);
    }
    if (state == State::CanSpin || state == State::CantSpin) screen.overlayAnimations.init(false);
}

void SpinWheelScreen::Init::spin(SpinWheelArgs args) {
    // The old spin must end before the new one writes anything: both share the override and the
    // request flag, and a later disposal would clear the new spin's state.
    if (const auto running = std::exchange(runningAnimation_, nullptr)) running->Dispose();
    const auto tracker = std::make_shared<DisposableTracker>(CallerData::here("spin"));
    const std::int32_t result = Same8<>::toInt(args.result);
    const WofReward reward = allRewards_[static_cast<std::size_t>(result)];
    const RewardTarget target = targetOf(reward.type);
    const SpinWheelScreensData::Kind kind = screensData_.*target.kind;
    const Handle<Sprite> picture = gameConfig_.*target.picture;
    // Copies the callback out of args, which are moved into the context right after; the disposal
    // and the routine's own end each need it.
    const auto instance = std::make_shared<SpinAnimationInstance>(args.onAnimationDone, tracker, visualsStateOverride_,
                                                                  serverRequestStarted_);
    auto context = std::make_shared<Spin>(Spin{
        .backing = backing,
        .result = result,
        .args = std::move(args),
        .tracker = tracker,
        .override_ = visualsStateOverride_,
        .serverRequestStarted = serverRequestStarted_,
        .blockRef = blockRef_,
        .events = events_,
        .onRewardDoubled = onRewardDoubled_,
        .rewardedVideoAvailable = session_.rewardedVideoAvailable,
        .reward = reward,
        .kind = kind,
        .picture = picture,
        .gameState = session_.gameStateRx,
        .owned = target.owned,
        .overlayMaterial = overlayMaterial_,
        .instance = instance,
        .releaseRunning = {},
    });
    // The routine outlives nothing of the screen's: it lets go of the running spin only while the screen lives.
    const std::weak_ptr<SpinAnimationInstance> weak = instance;
    context->releaseRunning = [self = self_, weak] {
        Init* me = *self;
        // Compares first, so a spin that finishes late cannot drop a newer one that has taken its
        // place.
        if (me && me->runningAnimation_ == weak.lock()) me->runningAnimation_ = nullptr;
    };
    instance->frameRoutine = ASync::StartFrameRoutine(spinRoutine(context));
    runningAnimation_ = instance;
}

// Back is reported as handled in both cases, so during a spin it does nothing instead of falling
// through to another handler.
bool SpinWheelScreen::Init::handleBack() {
    if (!isSpinning_.value()) events_.push(toEvent(ScreenEvents::SimpleButton::Type::Battle));
    return true;
}

void SpinWheelScreen::Init::onLeave() {
    // Leaving cuts the spin short: its callback hears that the reward was not doubled, and the
    // override is cleared.
    if (const auto running = std::exchange(runningAnimation_, nullptr)) running->Dispose();
    GameScreen::onLeave();
    // A request that failed before its spin would otherwise hold the events for good.
    serverRequestStarted_.setValue(false);
    // Remembers the number of spins the player had on leaving, for example 2 with 7 keys at 3 a
    // spin.
    spinsCountOnLastChestScreenVisit_.setValue(spinsOf(session_.currentSpinKeysRx.value(), session_.keysToSpin));
}

} // namespace menus
