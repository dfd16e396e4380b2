/*
 * Puts the generic fill bar to work for XP and token rewards, and wraps the XP bars in reward
 * steps for a character and for a row of weapons. A step's start() builds its XP controller and
 * shows the starting value; its updateInnerFrameRoutine later runs the count on that controller,
 * so start() has to come first. Level changes travel back from the controller through a callback,
 * which the character step uses to show and report research tokens. The weapons step creates one
 * child step per rewarded weapon and plays their entries, counts and exits in turn.
 */
#include "menus/rewards/fill_bars.h"

#include "game/screens/rewards/wait_with_cancel.h"
#include "platform/engine/loop/time.h"
#include "sim/values/match_credit.h"
#include "toolkit/async/waits.h"
#include "toolkit/diagnostics/test_channel.h"
#include "toolkit/nodes/timeline_exts.h"

namespace menus {

using game::XP;

namespace {

Routine afterScaledDelay(Routine next, float seconds) {
    // A delay of 0 or less yields no wait, so next is started directly.
    if (seconds > 0) co_yield WaitForSeconds(seconds);
    co_yield next;
}

/// Writes the event "characterLevel" {"level", "researchTokens"} for each level above the highest shown so far up to
/// `level`, so that a script adds up what the card gave however briefly each level showed. The first level shown is
/// the one the match started at, which gives nothing.
void reportLevelsReached(Option<std::uint32_t>& reported, std::uint32_t level,
                         const game::ResearchTokensPerLevelUp& researchTokensPerLevelUp) {
    if (!reported) {
        reported = some(level);
        return;
    }
    for (const std::uint64_t next : detrix::credit::levelsReached(reported.get(), level)) {
        const auto reached = std::uint32_t(next);
        // Moves forward even while the channel is closed, so levels passed in that time are not
        // reported once it opens.
        reported = some(reached);
        if (TestChannel::isOpen())
            TestChannel::event("characterLevel",
                               JsonObject{{"level", JsonNode(reached)},
                                          {"researchTokens", JsonNode(researchTokensPerLevelUp.calculate(reached))}});
    }
}

} // namespace

// These flags make the count stop at every boundary, show the filled level as complete, and carry
// on for as many levels as the XP reaches. The base gets no fill-up callback; onBarFilled is kept
// as onLevel_ and called from maybeSetLevelText instead. It therefore also runs for the starting
// value, and after a fill-up only once the pause is over.
FillXPBarController::Init::Init(Handle<FillXPBarController> backing, XP toGive, game::LevelFormula levelFormula,
                                XP initial, bool isDoubled, IDisposableTracker& tracker,
                                bool resetZeroStateAfterLevelUp, OnLevel onBarFilled)
    : FillBarControllerBase::Init<XP>(backing, toGive, initial,
                                      {.isDoubled = isDoubled,
                                       .resetZeroStateAfterLevelUp = resetZeroStateAfterLevelUp,
                                       .levelUpOneTime = false,
                                       .clampToMaxAfterFillUp = true,
                                       .clampToMax = true},
                                      tracker, nullptr),
      xpBar_(backing),
      levelFormula_(std::move(levelFormula)),
      onLevel_(std::move(onBarFilled)) {
    TimelinePlayerExts::setInitial(*xpBar_->levelUpDirector, xpBar_->levelUpDirectorAsset, true);
}

FillBarControllerBase::BarFillValues FillXPBarController::Init::calculateValues(XP value) {
    const auto applied = levelFormula_.apply(value);
    // The base counts in signed 32-bit numbers, so larger unsigned values are held at INT32_MAX; a
    // plain cast would turn them negative.
    const auto asInt = [](std::uint32_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v, INT32_MAX)); };
    return {asInt(applied.xp.value), asInt(applied.xpForNextLevel.value), asInt(applied.level.level)};
}

void FillXPBarController::Init::maybeSetLevelText(const BarFillValues& values) {
    // The formula's levels are shown one higher, so its level 0 reads as 1. The callback receives
    // the same shown number, not the formula's.
    game::ProgressBarUtills::setProgressLevelText(*xpBar_->progressLevelText, values.level + 1);
    if (onLevel_) onLevel_(static_cast<std::uint32_t>(std::max(values.level + 1, 0)));
}

void FillXPBarController::Init::setProgressText(std::int32_t now, std::int32_t next) {
    // Negative numbers become 0 before the cast, which would otherwise wrap them to huge unsigned
    // values.
    game::ProgressBarUtills::setProgressText(*xpBar_->progressText, static_cast<std::uint32_t>(std::max(now, 0)),
                                             static_cast<std::uint32_t>(std::max(next, 0)));
}

Routine FillXPBarController::Init::filledBarEffect() {
    // The delay is chained inside this routine, and the base starts it beside the fill sequence,
    // so neither the delay nor the timeline holds up the counting.
    const Routine levelUp = TimelinePlayerExts::play(xpBar_->levelUpDirector, xpBar_->levelUpDirectorAsset, true);
    const Routine delayed = afterScaledDelay(levelUp, backing().delayLevelUpDirector().seconds());
    co_yield delayed;
}

// Counting ends at the first fill-up and the bar is not emptied afterwards. From 7 with 5 to give
// and a boundary of 10, clampToMax stops the count at 10, while without it the label runs on to 12
// with the bar full.
FillTokensBarController::Init::Init(Handle<FillTokensBarController> backing, std::int32_t toGive, std::int32_t initial,
                                    std::int32_t max, bool isDoubled, IDisposableTracker& tracker, bool clampToMax,
                                    std::function<void()> onBarFilled)
    : FillBarControllerBase::Init<std::int32_t>(backing, toGive, initial,
                                                {.isDoubled = isDoubled,
                                                 .resetZeroStateAfterLevelUp = false,
                                                 .levelUpOneTime = true,
                                                 .clampToMaxAfterFillUp = false,
                                                 .clampToMax = clampToMax},
                                                tracker, std::move(onBarFilled)),
      max(max),
      tokens_(backing) {
    // For a doubled reward this is the base half, not the sum. Amounts below 1 leave the text
    // empty.
    tokens_->plusText().setText(toGive >= 1 ? format("+{0}", toGive) : std::string());
}

void FillTokensBarController::Init::setProgressText(std::int32_t now, std::int32_t next) {
    tokens_->progressText().setText(format("{0}/{1}", now, next));
}

void FillTokensBarController::InitWithNoMax::setProgressText(std::int32_t now, std::int32_t) {
    // Only the label ignores the limit; setTextBar still divides by it to fill the bar.
    tokens_->progressText().setText(format("{0}", now));
}

FillBarStep::Init::Init(Handle<FillBarStep> backing, Option<Handle<Sprite>> spriteOverride)
    : RewardStepWithDoubler::Init(backing), fillBacking_(backing), spriteOverride_(std::move(spriteOverride)) {}

void FillBarStep::Init::start() {
    RewardStepAnimated::Init::start();
    // Without an override the images keep the sprites they already have.
    if (spriteOverride_)
        for (const auto& image : fillBacking_->images) image->setSprite(spriteOverride_.get());
}

FillXPBarStep::Init::Init(Handle<FillXPBarStep> backing, std::string title, XP toGive, game::LevelFormula levelFormula,
                          XP initial, Option<Handle<Sprite>> spriteOverride, bool isDoubled,
                          IDisposableTracker& tracker, bool resetZeroStateAfterLevelUp,
                          FillXPBarController::Init::OnLevel onBarFilled)
    : FillBarStep::Init(backing, std::move(spriteOverride)),
      xpBacking_(backing),
      title_(std::move(title)),
      toGive_(toGive),
      initial_(initial),
      isDoubled_(isDoubled),
      tracker_(&tracker),
      levelFormula_(std::move(levelFormula)),
      resetZeroStateAfterLevelUp_(resetZeroStateAfterLevelUp),
      onBarFilled_(std::move(onBarFilled)) {}

void FillXPBarStep::Init::start() {
    FillBarStep::Init::start();
    xpBacking_->title_->setText(title_);
    xpBacking_->plusXPText_->setText(format("+{0}", toGive_.value));
    xpBacking_->doubler().node().setActive(isDoubled_);
    TimelinePlayerExts::setInitial(*xpBacking_->directorPlusXP_, xpBacking_->playableStartPlusXP_, true);
    // Captures a copy of the callback rather than this, and tests it because the weapon steps pass
    // nullptr.
    auto onLevel = [onBarFilled = onBarFilled_](std::uint32_t level) {
        if (onBarFilled) onBarFilled(level);
    };
    // Built here rather than in the constructor, so a further start replaces the controller.
    // setStartValue then calls onLevel with the starting level; for a character that first call
    // sets the baseline from which reportLevelsReached counts, so it must come before any filling.
    init_ = std::make_shared<FillXPBarController::Init>(xpBacking_->xpAndLevelBar, toGive_, levelFormula_, initial_,
                                                        isDoubled_, *tracker_, resetZeroStateAfterLevelUp_,
                                                        std::move(onLevel));
    init_->setStartValue();
}

// The callback captures the text handle and its own reported level instead of this, because it is
// created for the base constructor, before character_ is initialised.
FillBarStepCharacter::Init::Init(Handle<FillBarStepCharacter> backing, std::string title, XP toGive,
                                 game::LevelFormula levelFormula, XP initial, bool isDoubled,
                                 IDisposableTracker& tracker, game::ResearchTokensPerLevelUp researchTokensPerLevelUp)
    : FillXPBarStep::Init(backing, std::move(title), toGive, std::move(levelFormula), initial, None, isDoubled, tracker,
                          true,
                          [text = backing->researchTokensText, researchTokensPerLevelUp,
                           reported = Option<std::uint32_t>()](std::uint32_t level) mutable {
                              text->setText(format("+{0}", researchTokensPerLevelUp.calculate(level)));
                              reportLevelsReached(reported, level, researchTokensPerLevelUp);
                          }),
      character_(backing) {
    // The tracked callback keeps a reference to this step and checks only whether the backing
    // still exists, so the step object must live until the tracker is disposed.
    disposeWith(tracker, *this, backing);
}

void FillBarStepCharacter::Init::start() {
    FillXPBarStep::Init::start();
    character_->x2Text->setColor(character_->x2Color());
    // The inherited start has already switched the doubler on for a doubled reward. It is hidden
    // again here, after that call, so that updateInnerFrameRoutine can reveal it once the entry
    // part is done.
    character_->x2Text->node().setActive(false);
    character_->doubler().node().setActive(false);
}

Routine FillBarStepCharacter::Init::updateInnerFrameRoutine() {
    const Routine inherited = RewardStepAnimated::Init::updateInnerFrameRoutine();
    co_yield inherited;
    character_->x2Text->node().setActive(isDoubled_);
    character_->doubler().node().setActive(isDoubled_);
    const Routine plusIn = TimelinePlayerExts::playWithCancel(
        character_->directorPlusXP_, character_->playableStartPlusXP_, continuePlayingFn(), true);
    co_yield plusIn;
    co_yield nextFrame;
    const auto pause = wait(isDoubled_ ? character_->delayToShowAddedXPDoubled_ : character_->delayToShowAddedXP_);
    co_yield pause;
    // The closing timeline is optional; without one the sequence goes straight to the wait before
    // the bar.
    if (const auto end = character_->playableEndPlusXP_.value()) {
        const Routine plusOut =
            TimelinePlayerExts::playWithCancel(character_->directorPlusXP_, end.get(), continuePlayingFn(), true);
        co_yield plusOut;
    }
    const auto beforeBar = wait(character_->delayBeforeStartingToAddXPToBar_);
    co_yield beforeBar;
    const Routine bar = init_->updateFrameRoutine(continuePlayingFn());
    co_yield bar;
    // Clears the skip and restores normal speed once the counting is over, so that neither carries
    // over into what follows.
    skipStep_ = false;
    Time::setTimeScale(1);
}

FillBarStepWeapon::Init::Init(Handle<FillBarStepWeapon> backing, std::string title, XP toGive,
                              game::LevelFormula levelFormula, XP initial, Option<Handle<Sprite>> spriteOverride,
                              bool isDoubled, IDisposableTracker& tracker, std::function<bool()> continuePlayingLocal)
    : FillXPBarStep::Init(backing, std::move(title), toGive, std::move(levelFormula), initial,
                          std::move(spriteOverride), isDoubled, tracker, true, nullptr),
      continuePlayingLocal_(std::move(continuePlayingLocal)) {}

Routine FillBarStepWeapon::Init::updateInnerFrameRoutine() {
    // Unlike the character step, this leaves skipStep_ and the time scale alone; WeaponsXPStep
    // resets them once, after the last weapon has counted.
    const auto pause = wait(isDoubled_ ? xpBacking_->delayToShowAddedXPDoubled_ : xpBacking_->delayToShowAddedXP_);
    co_yield pause;
    const Routine bar = init_->updateFrameRoutine(continuePlayingFn());
    co_yield bar;
}

WeaponsXPStep::Init::Init(Handle<WeaponsXPStep> backing, std::vector<WeaponWithXP> weaponXps, bool isDoubled,
                          IDisposableTracker& tracker)
    : RewardStep::Init(backing),
      weaponsBacking_(backing),
      weaponXps_(std::move(weaponXps)),
      isDoubled_(isDoubled),
      tracker_(&tracker) {
    disposeWith(tracker, *this, backing);
}

void WeaponsXPStep::Init::reset() {
    for (const auto& slot : weaponsBacking_->weaponSlots) slot->node().setActive(false);
}

Routine WeaponsXPStep::Init::updateFrameRoutine() {
    reset();
    weapons_.clear();
    std::size_t slot = 0;
    for (const auto& entry : weaponXps_) {
        // Weapons without XP use up no slot, so the row has no gaps: amounts of 30, 0 and 20 land
        // in the first two slots.
        if (entry.xpToGive == 0) continue;
        // Weapons beyond the available slots are not shown.
        if (slot >= weaponsBacking_->weaponSlots.size()) break;
        const auto backing = weaponsBacking_->weaponSlots[slot++];
        backing->node().setActive(true);
        const auto asset = game::GetKestrumAsset(entry.weaponDataLink);
        weapons_.push_back(std::make_unique<FillBarStepWeapon::Init>(
            backing, asset->displayName, XP{entry.xpToGive}, asset->levelFormula, XP{entry.xpNow},
            some(asset->inventorySprite), isDoubled_, *tracker_, continuePlayingFn()));
    }
    weaponsBacking_->container->setActive(true);
    co_yield nextFrame;

    std::vector<Routine> entries, inners, exits;
    for (const auto& weapon : weapons_) entries.push_back(weapon->startInAnimation());
    // The entries run beside this routine, so destroying it half-way would not by itself end them;
    // the holder lives in the coroutine's frame and stops them when that goes.
    const StopWhenGone allIn(RewardStep::playAllWithDelay(
        std::move(entries), some(weaponsBacking_->delayBetweenEveryItem), false, None, continuePlayingFn()));
    co_yield allIn.get();
    const auto beforeCounting = wait(weaponsBacking_->delayBeforeCounting);
    co_yield beforeCounting;
    // Collected only now but played one after another, so a weapon starts counting after the one
    // before it has finished.
    for (const auto& weapon : weapons_) inners.push_back(weapon->updateInnerFrameRoutine());
    const Routine counts = RewardStep::playOneByOne(
        std::move(inners), some(weaponsBacking_->delayBetweenEveryItemCount), {}, false, continuePlayingFn());
    co_yield counts;
    // Done before the exit wait, so a skip made during the counting does not also shorten the
    // exit.
    skipStep_ = false;
    Time::setTimeScale(1);
    const auto beforeExit = wait(weaponsBacking_->delayBeforeExitAnim);
    co_yield beforeExit;
    for (const auto& weapon : weapons_) exits.push_back(weapon->startOutAnimation());
    // No delay is passed here, unlike for the entries, so the slots are not staggered on the way
    // out.
    const StopWhenGone allOut(RewardStep::playAllWithDelay(std::move(exits), None, false, None, continuePlayingFn()));
    co_yield allOut.get();
}

} // namespace menus
