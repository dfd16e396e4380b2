/*
 * Drives two kinds of reward step that show a single item: one with number texts, one with a token
 * bar. The text step turns the share of tokens that have left or landed into whole numbers, and
 * its owner calls it from the flight's callbacks. The bar step decides from the starting count,
 * the amount and the maximum whether a doubler matters, and creates its bar's Init only in start.
 * So start has to run before the bar is filled.
 */
#include "menus/rewards/single_item_steps.h"

#include "core/math/scalar.h"

namespace menus {

namespace math = qel::lib::math;
using qel::lib::Percentage;

// Runs while the members are being initialised. The override is put on the image first, so that
// the sprite read back for the tokens is already the new one.
game::TokenParticle::Options SingleItemWithTextStep::Init::makeOptions(const SingleItemWithTextStep& backing,
                                                                       Option<Handle<Sprite>> spriteOverride,
                                                                       game::TokenParticle particle,
                                                                       bool particleSpriteOverride) {
    if (spriteOverride) backing.image->setSprite(spriteOverride.get());
    return game::TokenParticle::Options(std::move(particle),
                                        particleSpriteOverride ? some(backing.image->sprite()) : None);
}

SingleItemWithTextStep::Init::Init(Handle<SingleItemWithTextStep> backing, std::int32_t itemsToGive,
                                   IDisposableTracker& tracker, std::int32_t itemsOwn, game::TokenParticle particle,
                                   Option<Handle<Sprite>> spriteOverride, bool particleSpriteOverride,
                                   Option<Handle<Text>> maybeOwningText)
    : RewardStepAnimated::Init(backing),
      particleInit(makeOptions(*backing, spriteOverride, std::move(particle), particleSpriteOverride)),
      itemsToGive(itemsToGive),
      itemsOwn(itemsOwn),
      maybeOwningText(std::move(maybeOwningText)),
      item_(backing) {
    item_->container->setActive(true);
    updateAddedCountText(itemsToGive);
    updateOwningCountText(itemsOwn);
    // Last, so that a part whose making failed is never ended.
    disposeWith(tracker, *this, backing);
}

void SingleItemWithTextStep::Init::updateAddedCountText(std::int32_t to) const {
    item_->text->setText(format("{0}", to));
}

void SingleItemWithTextStep::Init::updateOwningCountText(std::int32_t to) const {
    if (maybeOwningText) maybeOwningText.get()->setText(format("{0}", to));
}

// Rounds the share that left and subtracts it: of 12 items, a share of 0.25 leaves 12 - 3 = 9. A
// share of 0 shows the full amount again, which TokensStep uses after a flight.
void SingleItemWithTextStep::Init::particleDeparted(Percentage p) const {
    updateAddedCountText(itemsToGive - math::roundToInt(p.value() * static_cast<float>(itemsToGive)));
}

// Rounds as particleDeparted does, so for the same share the two changes add up to itemsToGive.
// With 14 owned and 12 to give, a share of 0.5 shows 20.
void SingleItemWithTextStep::Init::particleArrived(Percentage p) const {
    updateOwningCountText(math::roundToInt(p.value() * static_cast<float>(itemsToGive)) + itemsOwn);
}

Routine SingleItemWithTextStep::Init::playItemInAnimation() {
    const Routine in = item_->itemInOut.doIn();
    co_yield in;
    item_->itemInOut.loop(item_->itemHoverAnimation);
}

void SingleItemWithTextStep::Init::start() {
    RewardStepAnimated::Init::start();
    item_->start();
}

namespace {

std::optional<game::TokenParticle::Options> barParticle(const SingleItemWithBarStep& backing) {
    if (!backing.hasParticle) return std::nullopt;
    return game::TokenParticle::Options(backing.particle);
}

} // namespace

// The test for showDoublerInBar is written out on the parameters because belowMax reads members
// that are declared, and so initialised, after it.
SingleItemWithBarStep::Init::Init(Handle<SingleItemWithBarStep> backing, std::int32_t toGive, std::uint32_t initial,
                                  std::uint32_t maxCount, bool isDoubled, bool showDoublerInBar,
                                  IDisposableTracker& tracker, Option<Handle<Sprite>> spriteOverride, bool clampToMax,
                                  bool showDoublerIfNotNeeded)
    : FillBarStep::Init(backing, std::move(spriteOverride)),
      isDoubled(isDoubled),
      showDoublerInBar(showDoublerInBar && isDoubled &&
                       static_cast<std::int64_t>(initial) + toGive < static_cast<std::int64_t>(maxCount)),
      clampToMax(clampToMax),
      showDoublerIfNotNeeded(showDoublerIfNotNeeded),
      initial(initial),
      maxCount(maxCount),
      toGive(toGive),
      itemsToGiveTotal(isDoubled ? toGive * 2 : toGive),
      particleInit(barParticle(*backing)),
      barBacking_(backing),
      tracker_(&tracker) {}

// Widened to 64 bits, as a 32-bit sum of an unsigned and a signed number would be unsigned and
// could wrap. Reaching the maximum exactly does not count as below.
bool SingleItemWithBarStep::Init::belowMax() const {
    return static_cast<std::int64_t>(initial) + toGive < static_cast<std::int64_t>(maxCount);
}

// Tests the single amount, not the doubled one: 14 + 12 = 26 is below 30, so the doubler counts as
// needed although 14 + 24 passes 30.
bool SingleItemWithBarStep::Init::doublerIsNeeded() const { return isDoubled && belowMax(); }

bool SingleItemWithBarStep::Init::doublerIsShown() const { return isDoubled && (belowMax() || showDoublerIfNotNeeded); }

void SingleItemWithBarStep::Init::start() {
    FillBarStep::Init::start();
    barBacking_->doubler().node().setActive(doublerIsShown());
    // When the bar shows the doubler it gets the single amount and the flag; otherwise a doubled
    // reward is passed as one sum. For 12 doubled items that is 12 with the badge and 24 without.
    const std::int32_t amount = !isDoubled || showDoublerInBar ? toGive : 2 * toGive;
    // The bar counts in signed 32-bit numbers, so larger unsigned counts are capped first.
    init_ = std::make_shared<FillTokensBarController::Init>(
        barBacking_->bar, amount, static_cast<std::int32_t>(std::min<std::uint32_t>(initial, INT32_MAX)),
        static_cast<std::int32_t>(std::min<std::uint32_t>(maxCount, INT32_MAX)), showDoublerInBar, *tracker_,
        clampToMax, nullptr);
    init_->setStartValue();
}

Routine SingleItemWithBarStep::Init::updateInnerFrameRoutine() {
    const Routine inner = RewardStepAnimated::Init::updateInnerFrameRoutine();
    co_yield inner;
    co_yield nextFrame;
    const Routine bar = fillBar();
    co_yield bar;
}

// Uses the bar Init that start creates, so it cannot run earlier.
Routine SingleItemWithBarStep::Init::fillBar() {
    const Routine count = init_->updateFrameRoutine();
    co_yield count;
}

Routine SingleItemWithBarStep::Init::playItemInAnimation() {
    const Routine in = barBacking_->itemInOut.doIn();
    co_yield in;
    barBacking_->itemInOut.loop(barBacking_->itemHoverAnimation);
}

} // namespace menus
