/*
 * Plays the token rewards of a list of characters and weapons one after another on a single set of
 * widgets. For each item the routine sets up a token part and a bar part, brings the item in, then
 * dissolves the token's picture while its particles fly and fill the bar. The first item also
 * brings in the step and the bar, later ones first send the previous item away, and the last one
 * closes both. Since widgets and the dissolve material are reused, each round begins by undoing
 * what the one before left behind.
 */
#include "menus/rewards/tokens_step.h"

#include "core/math/scalar.h"
#include "game/rendering/vrk_shader.h"
#include "platform/engine/loop/time.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/delays.h"
#include "toolkit/async/waits.h"

namespace menus {

using game::RewardStep;
using qel::lib::Duration;
using qel::lib::Percentage;
namespace math = qel::lib::math;

// The left side holds a character's data, the right side a weapon asset.
UpgradableGuid TokensStep::UpgradableTokenItem::guid() const {
    return upgradable.isLeft() ? upgradable.unsafeGetLeft().asset->guid : upgradable.unsafeGetRight()->guid;
}

// The maximum decides the bar: with 14 owned, 12 added and 30 needed it is a clamped bar out of
// 30, and without a needed count it is one with no maximum, which noMax records.
TokensStep::UpgradableTokenItem::Setup TokensStep::UpgradableTokenItem::setupUpgradable(
    Handle<SingleItemWithTextStep> backingWithText, Handle<FillTokensBarController> bar, IDisposableTracker& tracker,
    game::TokenParticle particle, Option<Handle<Text>> maybeOwningText) const {
    // Only a right-hand result is used as the picture; with a left-hand one the image keeps the
    // sprite it has.
    const auto icon = game::DBUtils::upgradableTokenIcon(guid());
    Setup setup;
    setup.token = std::make_unique<SingleItemWithTextStep::Init>(
        backingWithText, countAdded, tracker, countOwn, std::move(particle),
        icon.isRight() ? some(icon.unsafeGetRight()) : None, false, std::move(maybeOwningText));
    if (countNeededToUnlock) {
        setup.bar = std::make_unique<FillTokensBarController::Init>(
            bar, countAdded, countOwn, countNeededToUnlock.get(), false, tracker, true, nullptr);
    } else {
        setup.bar = std::make_unique<FillTokensBarController::InitWithNoMax>(bar, countAdded, countOwn, false, tracker);
        setup.noMax = true;
    }
    return setup;
}

// Works on a copy of the dissolve material, so that the values written during the animation do not
// change the one the component refers to.
TokensStep::Init::Init(Handle<TokensStep> backing, std::vector<UpgradableTokenItem> tokenItems,
                       IDisposableTracker& tracker)
    : RewardStepAnimated::Init(backing),
      disintegrateMaterial(Material::copyOf(backing->disintegrateMaterial)),
      tokens_(backing),
      tokenItems_(std::move(tokenItems)),
      tracker_(&tracker) {
    tokens_->leftWeaponImage->node().setActive(false);
    tokens_->character->node().setActive(false);
    tokens_->bar->node().setActive(false);
    reset();
    // Last, so that a part whose making failed is never ended.
    disposeWith(tracker, *this, backing);
}

void TokensStep::Init::reset() const { tokens_->token().node().setActive(false); }

// Hides both the weapon image and the character, so callers need not know which kind was showing.
void TokensStep::Init::previousItemLeaves() const {
    tokens_->leftWeaponImage->node().setActive(false);
    tokens_->character->node().setActive(false);
    if (tokens_->particlesItemOut) tokens_->particlesItemOut->play();
    game::GameplaySound::playIfSet(tokens_->itemDissappearSound);
}

// Takes item and bar by reference across several frames; they stay valid because tokenItems_ and
// shown_ hold them while the step plays.
Routine TokensStep::Init::itemShowsUp(const UpgradableTokenItem& item, FillTokensBarController::Init& bar) {
    co_yield WaitForSeconds(tokens_->delayBeforeLeftItemAppears.seconds());
    if (item.upgradable.isLeft()) {
        const auto& data = item.upgradable.unsafeGetLeft();
        const Routine spawn =
            tokens_->character->setCharacterWithSpawnAnimation(data.asset, data.items, nullptr, true, false);
        co_yield spawn;
        tokens_->character->node().setActive(true);
    } else {
        // Set before the animation, so that it reveals this weapon and not the previous one.
        tokens_->leftWeaponImage->setSprite(item.upgradable.unsafeGetRight()->inventorySprite);
        const Routine appear =
            tokens_->character->spawnAnimation.get().play(false, Handle<SceneNode>(&tokens_->leftWeaponImage->node()));
        co_yield appear;
    }
    // Waits until the item has appeared before the bar takes its starting value.
    bar.setStartValue();
}

// The picture and the label follow the same progress, the label through its own easing.
Routine TokensStep::Init::dissolve(Duration duration) {
    if (tokens_->playWhenDisintegrating) tokens_->playWhenDisintegrating->play();
    for (const Percentage t : FrameRoutineInterval(duration, TimeScale::Kestrum, true)) {
        game::VRKShader::setDisintegrateValue(*disintegrateMaterial, t.value());
        tokens_->tokenCanvasGroup->setAlpha(tokens_->tokenLabelFadeOutEase.ease()(t.value()));
        co_yield nextFrame;
    }
    if (tokens_->playWhenDisintegrating) tokens_->playWhenDisintegrating->stop();
}

Routine TokensStep::Init::updateInnerFrameRoutine() {
    auto& step = *tokens_;
    reset();
    step.container->setActive(true);
    step.token().setStartInAnimationDone();
    step.token().start();
    step.bar->progressText().setText("");
    shown_.clear();

    // With an empty list nothing enters or leaves. A single item is both first and last and plays
    // both ends.
    for (std::size_t i = 0; i < tokenItems_.size(); ++i) {
        const auto& item = tokenItems_[i];
        const bool first = i == 0, last = i + 1 == tokenItems_.size();
        // No owned text is passed, so the token's particleArrived changes nothing on screen here;
        // the bar shows the owned count instead.
        shown_.push_back(item.setupUpgradable(step.token_, step.bar, *tracker_, step.particle, None));
        // Both parts sit behind unique pointers, so these references survive when shown_ grows and
        // moves its entries.
        auto& token = *shown_.back().token;
        auto& bar = *shown_.back().bar;
        token.setActive(true);
        token.start();
        // Puts back the plain material, the masks and the label's opacity, which the previous
        // item's dissolve changed.
        step.tokenImage().setMaterial(nullptr);
        step.itemMask->setEnabled(true);
        step.maskImage->setEnabled(true);
        step.tokenCanvasGroup->setAlpha(1);

        if (first) {
            co_yield nextFrame;
            const Routine entry = token.startInAnimation();
            co_yield entry;
            co_yield nextFrame;
        } else {
            token.setStartInAnimationDone();
            co_yield nextFrame;
            previousItemLeaves();
            co_yield WaitForSeconds(step.delayBeforePlayingItemParticlesOut.seconds());
        }

        step.tokenImage().node().setActive(true);
        std::vector<Routine> together;
        together.push_back(token.playItemInAnimation());
        together.push_back(itemShowsUp(item, bar));
        // The bar pops up once and then stays for the later items until the last one closes it.
        if (first) {
            step.bar->node().setActive(true);
            bar.reset();
            together.push_back(step.barPopupAnimation.doIn());
        }
        const StopWhenGone entered(RewardStep::playFrameRoutines(std::move(together)));
        co_yield entered.get();

        // Brings the game time to normal speed for each item, whatever scale was set before.
        Time::setTimeScale(1);
        co_yield WaitForSeconds(step.delayBetweenEveryItemCount.seconds());

        step.itemMask->setEnabled(false);
        step.maskImage->setEnabled(false);
        step.tokenImage().setMaterial(disintegrateMaterial);
        game::VRKShader::setDisintegrateEnabled(*disintegrateMaterial, true);
        // The material is shared by the items and still holds the previous one's final value, so
        // it starts again from 0.
        game::VRKShader::setDisintegrateValue(*disintegrateMaterial, 0);
        // Remembers the share already landed, so that each landing moves the bar only over the new
        // part: landings at 0.25 and 0.5 give the steps 0 to 0.25 and 0.25 to 0.5. It is shared
        // because the callback's own captures are constant.
        auto landed = std::make_shared<float>(0);
        // Asks with the same duration and counts as the flight below, so that the dissolve is
        // timed to it.
        const auto flightTime =
            step.particlesController->calculateDuration(step.particlesDuration, item.countAdded, item.countAdded);
        std::vector<Routine> dissolving;
        dissolving.push_back(dissolve(flightTime));
        dissolving.push_back(step.particlesController->animateParticles(
            token.particleInit, item.countAdded, item.countAdded, step.particlesDuration,
            [&token](Percentage p, Vector3) { token.particleDeparted(p); },
            [&token, &bar, landed](Percentage p, Vector3) {
                bar.applySingleFillBarState(Percentage(*landed), p);
                token.particleArrived(p);
                *landed = p.value();
            }));
        const StopWhenGone flown(RewardStep::playFrameRoutines(std::move(dissolving)));
        co_yield flown.get();

        step.tokenImage().node().setActive(false);
        // Sets the bar to its end whatever share the last landing reported.
        bar.applySingleFillBarState(Percentage(1), Percentage(1));
        token.particleArrived(Percentage(1));
        // A departed share of 0 puts the text back to the full added amount, such as 12, after the
        // flight counted it down.
        token.particleDeparted(Percentage(0));
        co_yield WaitForSeconds(step.delayBeforeItemExitAnim.seconds());

        if (last) {
            co_yield WaitForSeconds(step.delayBeforeExitAnim.seconds());
            // The last item has no successor to send it away, so it leaves here, before the token
            // and the bar go out together.
            previousItemLeaves();
            co_yield WaitForSeconds(step.delayBeforePlayingItemParticlesOut.seconds());
            std::vector<Routine> leaving;
            leaving.push_back(token.startOutAnimation());
            leaving.push_back(step.barPopupAnimation.doOut());
            const StopWhenGone left(RewardStep::playFrameRoutines(std::move(leaving)));
            co_yield left.get();
        }
    }
}

} // namespace menus
