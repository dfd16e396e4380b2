#include "menus/rewards/match_reward_screen.h"

#include "menus/framework/linq.h"
#include "menus/framework/screen_transitions.h"
#include "platform/engine/loop/time.h"
#include "sim/values/match_credit.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

using game::RewardStep;
using game::XP;
using StepPtr = std::shared_ptr<RewardStep::Init>;

/// What one `show` promised its caller.
struct MatchRewardScreen::Init::Shown {
    std::function<void()> action;
    bool done = false;

    /// At most once, whichever way the screen ends.
    bool claim() { return !std::exchange(done, true); }
};

/// One sequence's step parts, and the tracker that ends them before they go.
struct MatchRewardScreen::Init::Sequence {
    std::vector<StepPtr> steps;
    DisposableTracker onEnter;
};

namespace {

/// Behind the main scene's shade, or at once without one.
void shadeInOut(GameScreenController& sc, std::function<void()> action, CallerData caller) {
    if (sc.transitions.isNull()) return action();
    sc.transitions->doTransition(std::move(action), ScreenTransitions::TransitionType::ShadeInOut, caller);
}

Option<CurrencyStep::TokenItem> ifAdded(const CurrencyStep::TokenItem& item) {
    return item.countAdded > 0 ? some(item) : None;
}

} // namespace

MatchRewardScreen::Init::Init(Handle<MatchRewardScreen> backing, MatchRewardsDataOrRewardsData data,
                              CounterTexts topBar, CurrencyParticles screensData, bool isDoubled, MMRRankTable mmrTable,
                              Handle<game::GameConfigAsset> cfg, bool allowSkipping)
    : GameScreen(backing, data.screenType()),
      data_(std::move(data)),
      topBar_(topBar),
      screensData_(std::move(screensData)),
      isDoubled_(isDoubled),
      allowSkipping_(allowSkipping),
      mmrTable_(std::move(mmrTable)),
      cfg_(cfg),
      log_(ScopedLogExts::withScope(Log::d(), "MatchRewardScreen")) {
    if (data_.either.isRight() && data_.either.unsafeGetRight().datas.empty())
        throw ArgumentException("Plain rewards need at least one entry");
    tracker.track([] { Time::setTimeScale(1); });
    onFinish_ = Future<Unit>::async(pOnFinish_);
    if (data_.either.isLeft()) {
        const ChestKeys given = data_.either.unsafeGetLeft().totalKeysGiven;
        if (given.keys != 0)
            afterRewardsAnimationData_ = some(
                PendingKeysToChestAnimation{ChestKeys{detrix::credit::doubledClamped(given.keys, isDoubled_)}, given});
    }
}

void MatchRewardScreen::Init::show(GameScreenController& sc, std::function<void()> onFinish, CallerData caller) {
    if (onFinish_.isCompleted()) {
        Log::d().error(format("show on used {0} called from ", "MatchRewardScreen") +
                       format("`{0} @ {1}:{2}`! Ignoring.", caller.callerMemberName, caller.callerFilePath,
                              caller.callerLineNumber));
        return;
    }
    const auto shown = std::make_shared<Shown>(Shown{std::move(onFinish)});
    shown_ = shown;
    GameScreenController* const controller = &sc;
    onFinish_.onComplete([shown, controller](const Unit&) {
        if (!shown->claim()) return;
        shadeInOut(
            *controller, [controller] { controller->back(); }, CallerData::here());
        if (shown->action) shown->action();
    });
    // Held until the shade opens it: the caller need not keep the screen, whose action credits what it shows.
    shadeInOut(
        sc,
        [self = shared_from_this(), controller] {
            const auto active = controller->active().value();
            if (active && active->screenType() == GameScreenType::Rewards) {
                self->log_.info(format("- {0} screen is already active, closing it.", "Rewards"));
                const auto closing = std::dynamic_pointer_cast<Init>(active);
                controller->back();
                if (closing) closing->closedBeforeFinish();
            }
            controller->goToNextScreen(self);
        },
        caller);
}

void MatchRewardScreen::Init::closedBeforeFinish() {
    if (!shown_ || onFinish_.isCompleted() || !shown_->claim()) return;
    if (shown_->action) shown_->action();
}

void MatchRewardScreen::Init::askToSkip() {
    if (std::dynamic_pointer_cast<RankStep::Init>(currentStep_) ||
        std::dynamic_pointer_cast<FillBarStepCharacter::Init>(currentStep_))
        return;
    Time::setTimeScale(backing->speedUp);
}

void MatchRewardScreen::Init::onEnter() {
    if (onFinish_.isCompleted())
        log_.error(format("Entered {0} which has {1} completed!", "MatchRewardScreen", "onFinish"));
    currentStep_ = nullptr;
    if (allowSkipping_) {
        UIExts::uiClick(backing->screenClick).subscribe(tracker, [this](Unit) { askToSkip(); });
        backClick_.subscribe(tracker, [this](Unit) { askToSkip(); });
    }
    if (log_.isDebug()) log_.debug("starting animations upon enter");
    tracker.track(ASync::StartFrameRoutine(sequence()));
    Time::setTimeScale(2);
}

void MatchRewardScreen::Init::onLeave() {
    GameScreen::onLeave();
    Time::setTimeScale(1);
}

bool MatchRewardScreen::Init::handleBack() {
    backClick_.push();
    return true;
}

Routine MatchRewardScreen::Init::sequence() {
    const auto run = std::make_shared<Sequence>();
    auto& screen = *backing;
    screen.fillCharacterBarStep->disable();
    screen.matchScoreStep_->disable();
    screen.chestsStep->disable();
    screen.weaponsXpStep->disable();
    screen.currenciesStep->disable();
    screen.tokensStep->disable();
    screen.rankStep->disable();
    if (!screen.dailyQuestsStep.isNull()) screen.dailyQuestsStep->disable();
    screen.characterDisplay_->clear();
    screen.characterDisplay_->node().setActive(false);
    screen.characterGlow_->setActive(false);
    screen.character_->setActive(false);
    screen.moveCharacterToLeft_.timelinePlayer->node().setActive(false);

    const Routine steps = data_.either.isLeft() ? afterMatch(run) : plainRewards(run);
    co_yield steps;
    const Routine out = screen.inOutAnimation_.doOut();
    co_yield out;
    pOnFinish_.complete(Unit());
}

Routine MatchRewardScreen::Init::afterMatch(std::shared_ptr<Sequence> run) {
    auto& screen = *backing;
    const auto& match = data_.either.unsafeGetLeft();
    const auto& stats = match.charStats;
    std::shared_ptr<FillBarStepCharacter::Init> character;
    if (stats.characterXPtoGive != 0) {
        character = std::make_shared<FillBarStepCharacter::Init>(
            screen.fillCharacterBarStep, stats.characterName, XP{stats.characterXPtoGive}, stats.characterLevelFormula,
            XP{stats.initialCharacterXP}, isDoubled_, run->onEnter, stats.researchTokensPerLevelUp);
        run->steps.push_back(character);
    }
    std::shared_ptr<RankStep::Init> rank;
    if (match.maybeMmrChange) {
        rank = std::make_shared<RankStep::Init>(screen.rankStep, match.maybeMmrChange.get(), mmrTable_, cfg_);
        run->steps.push_back(rank);
    }
    std::vector<std::shared_ptr<WeaponsXPStep::Init>> weapons;
    if (const auto slots = screen.weaponsXpStep->weaponSlotsCount(); slots > 0) {
        for (auto& group : LinqExtensions::split(stats.weaponsWithXps, slots)) {
            if (group.empty()) continue;
            weapons.push_back(std::make_shared<WeaponsXPStep::Init>(screen.weaponsXpStep, std::move(group), isDoubled_,
                                                                    run->onEnter));
            run->steps.push_back(weapons.back());
        }
    }
    std::shared_ptr<MatchScoreStep::Init> score;
    if (match.totalKeysGiven.keys != 0) {
        score = std::make_shared<MatchScoreStep::Init>(screen.matchScoreStep_, match.matchCompletedInfo,
                                                       match.matchScore, run->onEnter, isDoubled_);
        run->steps.push_back(score);
    }

    const Routine in = screen.inOutAnimation_.doIn();
    co_yield in;
    if (rank) {
        Time::setTimeScale(2);
        currentStep_ = rank;
        const Routine routine = rank->updateFrameRoutine();
        co_yield routine;
    }
    screen.character_->setActive(true);
    screen.moveCharacterToLeft_.timelinePlayer->node().setActive(true);
    screen.characterDisplay_->node().setActive(true);
    screen.moveCharacterToLeft_.init();
    currentStep_ = nullptr;
    const Routine spawn = screen.characterDisplay_->setCharacterWithSpawnAnimation(
        stats.characterDataAsset, stats.items, stats.maybeWeapon ? stats.maybeWeapon.get() : nullptr, true, false);
    co_yield spawn;
    screen.characterGlow_->setActive(true);
    if (character) {
        currentStep_ = character;
        const Routine routine = character->updateFrameRoutine();
        co_yield routine;
    }
    for (const auto& weapon : weapons) {
        currentStep_ = weapon;
        const Routine routine = weapon->updateFrameRoutine();
        co_yield routine;
    }
    if (score) {
        currentStep_ = score;
        const Routine aside = screen.moveCharacterToLeft_.play(score->continuePlayingFn());
        co_yield aside;
        const Routine routine = score->updateFrameRoutine();
        co_yield routine;
    }
}

Routine MatchRewardScreen::Init::plainRewards(std::shared_ptr<Sequence> run) {
    auto& screen = *backing;
    struct Entry {
        StepPtr chest, currencies, tokens;
    };
    std::vector<Entry> entries;
    for (const auto& reward : data_.either.unsafeGetRight().datas) {
        Entry entry;
        if (reward.maybeChest)
            entry.chest = std::make_shared<ChestsStep::Init>(screen.chestsStep, reward.maybeChest.get(), run->onEnter);
        std::vector<TokensStep::UpgradableTokenItem> tokens;
        for (const auto& item : reward.upgradables)
            if (item.countAdded > 0) tokens.push_back(item);
        if (!tokens.empty())
            entry.tokens = std::make_shared<TokensStep::Init>(screen.tokensStep, std::move(tokens), run->onEnter);
        const auto soft = ifAdded(reward.soft), hard = ifAdded(reward.hard), doublers = ifAdded(reward.doublers),
                   research = ifAdded(reward.researchTokens), skins = ifAdded(reward.skinTokens);
        if (soft || hard || doublers || research || skins) {
            entry.currencies = std::make_shared<CurrencyStep::Init>(
                screen.currenciesStep, soft, hard, doublers, research, skins, run->onEnter,
                CurrencyStep::Init::Targets{topBar_.doublers, topBar_.soft, topBar_.hard, topBar_.researchTokens,
                                            topBar_.skinTokens, screensData_.soft, screensData_.hard,
                                            screensData_.doublers, screensData_.skinTokens,
                                            screensData_.researchTokens});
        }
        for (const auto& step : {entry.chest, entry.currencies, entry.tokens})
            if (step) run->steps.push_back(step);
        // A chest alone is not shown.
        if (entry.tokens || entry.currencies) entries.push_back(std::move(entry));
    }

    const Routine in = screen.inOutAnimation_.doIn();
    co_yield in;
    for (const auto& entry : entries) {
        for (const auto& step : {entry.chest, entry.currencies, entry.tokens}) {
            if (!step) continue;
            const Routine routine = step->updateFrameRoutine();
            co_yield routine;
        }
    }
}

} // namespace menus
