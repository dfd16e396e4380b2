/*
 * Shows a rating change by running a number, a set of fill images and a rank icon from the old
 * rating to the new one. The constructor puts the old state on screen; updateInnerFrameRoutine
 * then keeps time and passes the progress to applyState. That method draws the matching state and
 * remembers the last number and rank, so sounds and animations fire on changes. When it returns a
 * rank animation, the routine waits for it before counting on.
 */
#include "menus/rewards/rank_step.h"

#include "core/math/scalar.h"
#include "platform/engine/loop/time.h"
#include "toolkit/async/waits.h"
#include "toolkit/nodes/timeline_exts.h"

namespace menus {

namespace math = qel::lib::math;

namespace {

float positionIn(URange range, float value) {
    return math::inverseLerp(static_cast<float>(range.from()), static_cast<float>(range.to()), value);
}

} // namespace

RankStep::Init::Init(Handle<RankStep> backing, online::MatchFinished::MMRChange mmrChange, MMRRankTable mmrTable,
                     Handle<game::GameConfigAsset> cfg)
    : RewardStepAnimated::Init(backing),
      mmrChange(mmrChange),
      mmrTable(std::move(mmrTable)),
      cfg(cfg),
      increaseAnimation(mmrChange.current.mmr >= mmrChange.previous.mmr),
      current(mmrChange.current.mmr),
      previousIndexAndRange(this->mmrTable.getIndexAndRange(mmrChange.previous)),
      currentIndexAndRange(this->mmrTable.getIndexAndRange(mmrChange.current)),
      rank_(backing) {
    rank_->increaseFill->setFillAmount(0);
    rank_->decreaseFill->setFillAmount(0);
    const std::int32_t previous = mmrChange.previous.mmr;
    rank_->rankIcon->setSprite(cfg->getIconForRank(previousIndexAndRange.first));
    setMinMaxText(previousIndexAndRange.second);
    rank_->fill->setFillAmount(positionIn(previousIndexAndRange.second, static_cast<float>(previous)));
    rank_->currentScore->setText(format("{0}", previous));
    rank_->textAddScore->node().setActive(false);
    rank_->textDecreaseScore->node().setActive(false);
    // Widened first, as the gap between two 32-bit ratings may not fit in 32 bits. A fall from
    // 1200 to 1185 prints -15 with its own sign, so just the other label adds a plus.
    const std::int64_t difference = static_cast<std::int64_t>(current) - previous;
    if (current < previous)
        rank_->textDecreaseScore->setText(format("{0}", difference));
    else
        rank_->textAddScore->setText(format("+{0}", difference));
}

void RankStep::Init::setMinMaxText(URange range) const {
    rank_->textMin->setText(format("{0}", range.from()));
    // The range's end is its last rating, so 1000 to 1099 reads as 1000 and 1100; 64 bits keep the
    // largest end from wrapping to 0.
    rank_->textMax->setText(format("{0}", static_cast<std::uint64_t>(range.to()) + 1));
}

void RankStep::Init::resetRankUpAnimation() const {
    TimelinePlayerExts::setInitial(*rank_->rankDirector, rank_->rankUpAnimation, true);
}

void RankStep::Init::start() {
    RewardStepAnimated::Init::start();
    if (rank_->optionalPlayAtEnd) TimelinePlayerExts::setInitial(*rank_->director, rank_->optionalPlayAtEnd, true);
    resetRankUpAnimation();
}

Option<Routine> RankStep::Init::applyState(float progress, bool animations) {
    const auto previous = static_cast<float>(mmrChange.previous.mmr);
    const float v = math::lerp(previous, static_cast<float>(current), progress);
    const std::int32_t n = math::roundToInt(v);
    if (n != lastNumber_) {
        lastNumber_ = n;
        game::GameplaySound::playIfSet(rank_->tickSound);
    }
    const auto [rank, range] = mmrTable.getIndexAndRange(MMR{n});
    Option<Routine> animation;
    if (rank == lastRank_ || !animations) {
        rank_->rankIcon->setSprite(cfg->getIconForRank(rank));
        resetRankUpAnimation();
    } else {
        const bool up = lastRank_ < rank;
        game::GameplaySound::playIfSet(up ? rank_->rankUp : rank_->rankDown);
        animation = some(TimelinePlayerExts::playWithCancel(
            rank_->rankDirector, up ? rank_->rankUpAnimation : rank_->rankDownAnimation, continuePlayingFn(), true));
        lastRank_ = rank;
        // The first icon keeps the old rank during the animation; a later pass that finds the rank
        // unchanged gives it the new sprite and resets the timeline.
        rank_->rankIconSecond->setSprite(cfg->getIconForRank(rank));
    }
    rank_->currentScore->setText(format("{0}", n));
    // For 1040 to 1060 in a range of 1000 to 1100, the plain fill stays at 0.4 and the increase
    // grows to 0.6. On a fall the plain fill shrinks and the decrease fill marks the old rating.
    if (static_cast<float>(n) < previous) {
        rank_->fill->setFillAmount(positionIn(range, v));
        rank_->increaseFill->setFillAmount(0);
        rank_->decreaseFill->setFillAmount(positionIn(range, previous));
    } else {
        rank_->fill->setFillAmount(positionIn(range, previous));
        rank_->increaseFill->setFillAmount(positionIn(range, v));
        rank_->decreaseFill->setFillAmount(0);
    }
    setMinMaxText(range);
    return animation;
}

Routine RankStep::Init::updateInnerFrameRoutine() {
    auto& step = *rank_;
    co_yield WaitForSeconds(step.delayBefore.seconds());
    TimelinePlayerExts::playSimple(*step.director, increaseAnimation ? step.increaseAnimation : step.decreaseAnimation,
                                   true);
    // Seeded with the old state, so a first pass at progress 0 neither ticks nor plays a rank
    // change.
    lastNumber_ = mmrChange.previous.mmr;
    lastRank_ = previousIndexAndRange.first;
    timeCounted_ = 0;
    const double points = std::abs(static_cast<double>(mmrChange.previous.mmr) - current);
    // 30 points at 20 a second last 1.5 s, unless maxDuration is shorter; the lower bound of 1
    // prevents a division by zero.
    duration_ = std::min(step.maxDuration.seconds(),
                         static_cast<float>(points / std::max<std::uint32_t>(step.pointsPerSecond, 1)));
    bool finished = false;
    while (!finished) {
        // Set before drawing, so the loop leaves after one pass at full progress, even when the
        // duration is 0.
        if (timeCounted_ >= duration_) finished = true;
        if (skipStep_) {
            (void)applyState(1, false);
            // Cleared here so the same request does not also cut the closing delay after a rank
            // gain.
            skipStep_ = false;
            TimelinePlayerExts::jumpToEnd(*step.director, true);
            resetRankUpAnimation();
            break;
        }
        const auto animation = applyState(duration_ > 0 ? timeCounted_ / duration_ : 1, true);
        if (animation) {
            const Routine change = animation.get();
            co_yield change;
        } else {
            co_yield nextFrame;
        }
        // Adds one frame even after a long rank animation, so the number goes on from where it
        // stopped.
        timeCounted_ += Time::deltaTime();
    }
    if (currentIndexAndRange.first <= previousIndexAndRange.first) co_return;
    const float endAt = TimeScaleExts::now(TimeScale::Kestrum) + step.delayAtFinishIfRankIncreased.seconds();
    while (TimeScaleExts::now(TimeScale::Kestrum) < endAt && !skipStep_) co_yield nextFrame;
}

} // namespace menus
