/*
 * Plays the score count after a match: separators are laid along a bar for the reward table, the
 * bar fills frame by frame, and keys fly to a counter as separators are reached. The step object
 * keeps the scene handles and a pool of separator clones, while Init holds the data of one
 * showing. The Init constructor lays the separators out, and updateInnerFrameRoutine later
 * collects the active ones as its work list. Marks and fill both get their place from
 * percentageOfScore, so they agree.
 */
#include "menus/rewards/match_score_step.h"

#include "core/math/scalar.h"
#include "core/values/clamp.h"
#include "game/screens/rewards/wait_with_cancel.h"
#include "platform/engine/loop/time.h"
#include "sim/values/match_credit.h"
#include "toolkit/async/async.h"
#include "toolkit/async/waits.h"
#include "toolkit/nodes/timeline_exts.h"

namespace menus {

using qel::lib::Duration;
using qel::lib::Percentage;
namespace math = qel::lib::math;
using WinStatus = online::MatchFinished::WinStatus;

namespace {

// The comparison is made in 64 bits before narrowing, so 3,000,000,000 becomes 2,147,483,647
// instead of a negative number.
std::int32_t clampToInt(std::uint64_t value) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void MatchScoreStep::start() {
    separatorTemplate->node().setActive(false);
    miniSeparatorTemplate->node().setActive(false);
}

void MatchScoreStep::setSeparatorColors(float relativeCurrentProgress) const {
    for (const auto* list : {&majorSeparators, &minorSeparators}) {
        for (const auto& separator : *list) {
            separator->a->image().setColor(separator->data().relativePercentage <= relativeCurrentProgress
                                               ? filledSeparatorColor
                                               : notFilledSeparatorColor);
        }
    }
}

void MatchScoreStep::positionSeparator(float percentage, RectTransform& rect) const {
    // With maxBarScoreAt at 0.8, a mark at 0.5 lands at x 0.4, the same scaling updateProgressBars
    // gives the fill.
    const float x = percentage * maxBarScoreAt.value();
    rect.setAnchors({x, rect.anchorMin().y}, {x, rect.anchorMax().y});
}

void MatchScoreStep::createMissing(std::vector<SeparatorPtr>& separators, std::size_t needed,
                                   Handle<MatchScoreSeparator> template_, bool isMajor) {
    while (separators.size() < needed) {
        const auto clone = instantiate(template_, template_->node().parent());
        separators.push_back(
            std::make_shared<Separator<MatchScoreSeparator>>(isMajor, clone, clone->particle(), clone->maybeText()));
    }
}

void MatchScoreStep::setupSeparator(Separator<MatchScoreSeparator>& separator, const SeparatorData& data) const {
    positionSeparator(data.relativePercentage.p, separator.a->rectTransform());
    separator.setData(data);
    if (const auto text = separator.maybeText()) text.get()->setText(format("{0}", data.score));
}

void MatchScoreStep::setupSeparators(std::vector<SeparatorPtr>& separators,
                                     const std::vector<SeparatorData>& data) const {
    // Walks the whole pool and not just the data, so clones left over from a longer table are
    // switched off.
    for (std::size_t i = 0; i < separators.size(); ++i) {
        auto& separator = *separators[i];
        if (separator.particle().startPosition) separator.particle().startPosition->node().setActive(false);
        if (const auto text = separator.maybeText()) text.get()->node().setActive(true);
        separator.a->node().setActive(i < data.size());
        if (i < data.size()) setupSeparator(separator, data[i]);
    }
}

void MatchScoreStep::initMiniSeparators(const std::vector<SeparatorData>& data) {
    createMissing(minorSeparators, data.size(), miniSeparatorTemplate, false);
    setupSeparators(minorSeparators, data);
}

void MatchScoreStep::initFullSeparators(const std::vector<SeparatorData>& data) {
    createMissing(majorSeparators, data.size(), separatorTemplate, true);
    setupSeparators(majorSeparators, data);
}

MatchScoreStep::Init::Init(Handle<MatchScoreStep> backing, MatchRewards info, Args args, IDisposableTracker& rewardDt,
                           bool isDoubled)
    : RewardStepAnimated::Init(backing),
      args(args),
      defaultChestKeys(clampToInt(info.defaultKeys().keys)),
      isDoubled(isDoubled),
      info(std::move(info)),
      score_(backing),
      rewardDt_(&rewardDt) {
    setKeys(0);
    updateProgressBars(0, percentageOfScore(static_cast<float>(this->args.baseScore.score)));
    std::vector<SeparatorData> minor, major;
    // Read through this->, because the parameter of the same name has already been moved from.
    for (const auto& [score, reward] : this->info.table()) {
        const SeparatorData data{
            {percentageOfScore(static_cast<float>(score.score))}, score.score, reward.keysGiven.keys};
        (reward.isMinor() ? minor : major).push_back(data);
    }
    score_->initMiniSeparators(minor);
    score_->initFullSeparators(major);
    // Last, so that a part whose making failed is never ended.
    disposeWith(rewardDt, *this, backing);
}

void MatchScoreStep::Init::setKeys(std::int32_t count) const { score_->keysText->setText(format("{0}", count)); }

// Two layouts are possible: proportional to the score, or equal widths, where the bar is split
// evenly among the default section and the tiers, and each of those evenly among its levels.
float MatchScoreStep::Init::percentageOfScore(float s) const {
    const float maxScore = static_cast<float>(info.maxScore().score);
    const bool plain = !score_->equalBarDistribution || (info.defaultLootBoxLevels().empty() && info.others().empty());
    // An empty table has no maximum: every score fills the bar.
    if (maxScore <= 0) return 1;
    // No cap here: 1200 of 1000 gives 1.2, which updateProgressBars draws as a full bar.
    if (plain) return s / maxScore;
    if (s >= maxScore) return 1;

    const auto& tiers = info.others();
    const auto tierCount = static_cast<float>(tiers.size());
    std::size_t a = 0;
    // Searched from the end for the last tier already begun, which relies on ascending minimum
    // scores; a stays 0 while the score is below the first tier.
    for (std::size_t i = tiers.size(); i-- > 0;) {
        if (static_cast<float>(tiers[i].minScore.score) <= s) {
            a = i + 1;
            break;
        }
    }
    const auto& levels = a > 0 ? tiers[a - 1].levels : info.defaultLootBoxLevels();
    const auto levelCount = static_cast<float>(levels.size());
    std::size_t b = 0;
    for (std::size_t i = levels.size(); i-- > 0;) {
        if (static_cast<float>(levels[i].score) <= s) {
            b = i + 1;
            break;
        }
    }
    MatchScore from, to;
    if (!info.getDirectMapping(MatchScore{static_cast<std::uint32_t>(s)}, from, to))
        throw InvalidOperationException("programmer error");
    // With 2 tiers and 3 default levels, tierSpan is 3 and levelSpan 12, so a score with a 0, b 1
    // and within 0.5 sits at 1/12 + 0.5/12 = 0.125.
    const float tierSpan = tierCount + 1, levelSpan = (tierCount + 1) * (levelCount + 1);
    const float within = (s - static_cast<float>(from.score)) / static_cast<float>(to.score - from.score);
    return static_cast<float>(a) / tierSpan + static_cast<float>(b) / levelSpan + within / levelSpan;
}

void MatchScoreStep::Init::updateProgressBars(float r, float r0) const {
    const float at = score_->maxBarScoreAt.value();
    // The base bars stop at r0 while the additional bar goes on to r. With maxBarScoreAt 0.9, r
    // 0.7 and r0 0.5 they fill to 0.45 and 0.63; the last tenth stays empty until progress reaches
    // 1.
    const float m = std::min(r0, r);
    const float base = m >= 1 ? 1 : m * at;
    score_->scoreProgressBar->setFill(base);
    score_->partyScoreProgressBar->setFill(base);
    score_->additionalScoreProgressBar->setFill(r >= 1 ? 1 : r * at);
    score_->setSeparatorColors(r);
}

void MatchScoreStep::Init::start() {
    RewardStepAnimated::Init::start();
    score_->scoreProgressBar->setFill(0);
    score_->additionalScoreProgressBar->setFill(0);
    for (const auto& tween : {score_->victoryDrawBonusTextTween, score_->partyBonusTextTween}) {
        tween->rewind();
        tween->node().setActive(false);
    }
    score_->doublerDirector.timelinePlayer->node().setActive(false);
}

// The particle comes by value, so the coroutine keeps its own copy after flyKeys has returned.
Routine MatchScoreStep::Init::flight(game::TokenParticle from, std::int32_t n) {
    const Routine keys = score_->keyParticles->animateParticles(
        game::TokenParticle::Options(std::move(from)), n, n, score_->particleDuration, {}, [this](Percentage, Vector3) {
            // After a skip, particles may still be in the air when the final count is shown; their
            // landings must not overwrite it.
            if (!countLandings_) return;
            ++totalKeys_;
            setKeys(std::min<std::int64_t>(totalKeys_, args.keysInPool));
        });
    co_yield keys;
    --runningParticles;
}

void MatchScoreStep::Init::flyKeys(std::int32_t n, const game::TokenParticle& from) {
    // Worked out in signed 64 bits, because keysInPool is unsigned and the result may be negative;
    // n then drops below 1 and no flight starts.
    const std::int64_t room = static_cast<std::int64_t>(args.keysInPool) - totalKeys_ - runningParticles;
    n = static_cast<std::int32_t>(std::min<std::int64_t>(n, room));
    if (n < 1) return;
    ++runningParticles;
    rewardDt_->track(ASync::StartFrameRoutine(flight(from, n)));
}

Routine MatchScoreStep::Init::updateInnerFrameRoutine() {
    auto& step = *score_;
    // Rebuilt on each run, minor marks first; pool clones that are switched off for this table
    // stay out.
    notPassedSeparators.clear();
    for (const auto* list : {&step.minorSeparators, &step.majorSeparators})
        for (const auto& separator : *list)
            if (separator->a->node().activeSelf()) notPassedSeparators.push_back(separator);
    step.partyBonusText->node().setActive(false);
    totalKeys_ = 0;
    countLandings_ = true;
    flyKeys(defaultChestKeys, step.defaultChestKeysParticle);

    const float r0 = percentageOfScore(static_cast<float>(args.baseScore.score));
    const float rT = percentageOfScore(static_cast<float>(args.totalScore.score));
    // A clock in seconds, advanced by hand: it stands still during the pauses at separators, so
    // the fill resumes where it halted. The lambda shares ownership and hands the value on in
    // whole milliseconds.
    auto passed = std::make_shared<double>(0);
    bool bonusPlayed = false;
    const auto clock =
        TimeContext::a([passed] { return Duration(math::roundToInt(static_cast<float>(*passed * 1000))); });
    const FrameRoutineInterval interval(step.progressBarDuration, clock, true);
    for (auto it = interval.begin(); !(it == std::default_sentinel); ++it) {
        const float t = (*it).value();
        // An ease curve may overshoot; the clamp keeps the fill between 0 and rT.
        const float e = math::clamp01(step.progressEase.ease()(t));
        const float r = math::lerpUnclamped(0, rT, e);
        // Fires once, at the first pass beyond the base score. With equal base and total scores r
        // never exceeds r0, so the tween is not started.
        if (!bonusPlayed && r0 < r) {
            bonusPlayed = true;
            step.victoryDrawBonusTextTween->node().setActive(true);
            step.victoryDrawBonusTextTween->playForwards();
        }
        if (bonusPlayed) {
            step.bonusVictoryOrDrawText->setText(args.winStatus == WinStatus::Won    ? step.bonusTextVictory
                                                 : args.winStatus == WinStatus::Draw ? step.bonusTextDraw
                                                                                     : std::string());
            step.bonusVictoryOrDrawText->node().setActive(args.winStatus != WinStatus::Lost);
        }
        std::shared_ptr<ISeparator> reached;
        // A skip bypasses the separators and launches no further keys for them.
        if (!skipStep_) {
            // Takes one separator per pass. If a long frame crosses two, the second is still in
            // the list and is found on the next pass.
            const auto found = std::find_if(notPassedSeparators.begin(), notPassedSeparators.end(),
                                            [r](const auto& s) { return s->data().relativePercentage <= r; });
            if (found != notPassedSeparators.end()) {
                reached = *found;
                notPassedSeparators.erase(found);
            }
        }
        // Draws the bar at the separator itself: with r at 0.52 and a mark at 0.5 it halts at 0.5
        // for the pause, then moves on to 0.52, as the clock has not advanced.
        updateProgressBars(reached ? reached->data().relativePercentage.p : r, r0);
        if (reached) {
            game::GameplaySound::playIfSet(reached->isMajor() ? step.majorStepSound : step.minorStepSound, 1);
            flyKeys(clampToInt(reached->data().keysGiven), reached->particle());
            const auto pause = wait(reached->isMajor() ? step.waitAfterMajorStepChange : step.waitAfterMinorStepChange);
            co_yield pause;
        } else {
            *passed += Time::deltaTime();
            co_yield nextFrame;
        }
        // Past the end: the next step is the last, at progress 1.
        if (skipStep_) *passed += 1'000'000;
    }
    while (runningParticles > 0 && !skipStep_) co_yield nextFrame;
    countLandings_ = false;
    // Computed from the total score and not from the landings, so the result is the same whether
    // the keys landed or a skip cut the count short.
    const std::uint32_t finalKeys = info.keysFor(args.totalScore, args.keysInPool).keys;
    setKeys(clampToInt(finalKeys));
    if (isDoubled) {
        step.doublerDirector.timelinePlayer->node().setActive(true);
        const Routine doubler = step.doublerDirector.play(continuePlayingFn());
        co_yield doubler;
        const Routine added = step.textAddedDirector.play(continuePlayingFn());
        co_yield added;
        setKeys(clampToInt(detrix::credit::doubled(finalKeys, isDoubled)));
    }
    skipStep_ = false;
    const auto end = wait(step.waitAfterScores);
    co_yield end;
}

} // namespace menus
