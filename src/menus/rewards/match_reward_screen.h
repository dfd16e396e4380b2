#pragma once

#include "core/collections/immutable_list.h"
#include "core/data/caller_data.h"
#include "menus/framework/game_screen.h"
#include "menus/framework/game_screen_controller.h"
#include "menus/rewards/fill_bars.h"
#include "menus/rewards/match_score_step.h"
#include "menus/rewards/rank_step.h"
#include "menus/rewards/tokens_step.h"
#include "reactive/futures/future.h"
#include "reactive/log/loggers.h"
#include "reactive/streams/subject.h"
#include "toolkit/references/tag_template.h"

namespace menus {

/// The screen that plays a reward sequence: after a match the rank change, the character, the experience bars and
/// the match score with its keys; after a chest, a claim or a purchase the chests, currencies and tokens received. A
/// step plays when its data is there. It runs on the scaled game clock and skips by raising the time scale.
class MatchRewardScreen final : public SceneComponent {
public:
    /// Where flying currency particles leave from; the screen set copies them into the shared particle templates.
    struct CurrencyPositions {
        Handle<RectTransform> softCurrencyPosition_, hardCurrencyPosition_, doublersPosition_, researchTokensPosition_,
            skinTokensPosition_;
        QEL_FIELDS(storedAs(softCurrencyPosition_, "_softCurrencyPosition"),
                   storedAs(hardCurrencyPosition_, "_hardCurrencyPosition"),
                   storedAs(doublersPosition_, "_doublersPosition"),
                   storedAs(researchTokensPosition_, "_researchTokensPosition"),
                   storedAs(skinTokensPosition_, "_skinTokensPosition"))

        Handle<RectTransform> softCurrencyPosition() const { return softCurrencyPosition_; }
        Handle<RectTransform> hardCurrencyPosition() const { return hardCurrencyPosition_; }
        Handle<RectTransform> doublersPosition() const { return doublersPosition_; }
        Handle<RectTransform> researchTokensPosition() const { return researchTokensPosition_; }
        Handle<RectTransform> skinTokensPosition() const { return skinTokensPosition_; }
    };

    Handle<FillBarStepCharacter> fillCharacterBarStep;
    Handle<MatchScoreStep> matchScoreStep_;
    Handle<ChestsStep> chestsStep;
    Handle<WeaponsXPStep> weaponsXpStep;
    Handle<CurrencyStep> currenciesStep;
    Handle<TokensStep> tokensStep;
    Handle<RankStep> rankStep;
    /// Only hidden: this screen never plays it, and may do without it.
    Handle<game::RewardStep> dailyQuestsStep;
    /// Full-screen: a click asks to skip.
    Handle<SceneNode> screenClick;
    game::TimelinePlayerAndInOutAsset inOutAnimation_;
    game::TimelinePlayerAndAsset moveCharacterToLeft_;
    Handle<game::CharacterDisplay> characterDisplay_;
    Handle<SceneNode> characterGlow_, character_;
    /// The time scale once the player asks to skip.
    float speedUp = 10;
    CurrencyPositions particleStartPositions_;
    QEL_FIELDS(fillCharacterBarStep, storedAs(matchScoreStep_, "_matchScoreStep"), chestsStep, weaponsXpStep,
               currenciesStep, tokensStep, rankStep, dailyQuestsStep, screenClick,
               storedAs(inOutAnimation_, "_inOutAnimation"), storedAs(moveCharacterToLeft_, "_moveCharacterToLeft"),
               storedAs(characterDisplay_, "_characterDisplay"), storedAs(characterGlow_, "_characterGlow"),
               storedAs(character_, "_character"), speedUp,
               storedAs(particleStartPositions_, "_particleStartPositions"))

    const CurrencyPositions& particleStartPositions() const { return particleStartPositions_; }

    using WeaponWithXP = WeaponsXPStep::WeaponWithXP;
    using ChestAndCount = ChestsStep::ChestAndCount;

    struct CharacterStatsData {
        std::vector<WeaponWithXP> weaponsWithXps;
        game::LevelFormula characterLevelFormula;
        game::ResearchTokensPerLevelUp researchTokensPerLevelUp;
        std::uint32_t initialCharacterXP = 0;
        std::uint32_t characterXPtoGive = 0;
        Handle<game::CharacterDataAsset> characterDataAsset;
        /// The character's active skin items.
        std::vector<QGuid> items;
        Option<Handle<game::RangedWeaponDataAsset>> maybeWeapon;
        /// The title of the character's bar.
        std::string characterName;
        QEL_RECORD(CharacterStatsData, weaponsWithXps, characterLevelFormula, researchTokensPerLevelUp,
                   initialCharacterXP, characterXPtoGive, characterDataAsset, items, maybeWeapon, characterName)
    };

    /// After a match.
    struct MatchRewardsData {
        MatchRewards matchCompletedInfo;
        CharacterStatsData charStats;
        MatchScoreStep::Args matchScore;
        /// The screen reads `charStats.characterXPtoGive` instead.
        std::uint32_t characterXp = 0;
        ChestKeys totalKeysGiven;
        Option<online::MatchFinished::MMRChange> maybeMmrChange;
        QEL_RECORD(MatchRewardsData, matchCompletedInfo, charStats, matchScore, characterXp, totalKeysGiven,
                   maybeMmrChange)
    };

    /// One entry of plain rewards.
    struct RewardsData {
        Option<ChestAndCount> maybeChest;
        ImmutableList<TokensStep::UpgradableTokenItem> upgradables;
        CurrencyStep::TokenItem soft, hard, doublers, skinTokens, researchTokens;
        QEL_RECORD(RewardsData, maybeChest, upgradables, soft, hard, doublers, skinTokens, researchTokens)
    };

    /// Not empty.
    struct RewardsDatas {
        ImmutableList<RewardsData> datas;
        QEL_RECORD(RewardsDatas, datas)
    };

    struct MatchRewardsDataOrRewardsData {
        Either<MatchRewardsData, RewardsDatas> either;
        QEL_RECORD(MatchRewardsDataOrRewardsData, either)

        GameScreenType screenType() const {
            return either.isLeft() ? GameScreenType::MatchRewards : GameScreenType::Rewards;
        }
    };

    /// The top bar's counters, where currencies fly to.
    struct CounterTexts {
        Handle<Text> doublers, soft, hard, researchTokens, skinTokens;
    };
    /// The shared currency particle templates.
    struct CurrencyParticles {
        game::TokenParticle soft, hard, doublers, skinTokens, researchTokens;
    };

    class Init;
};
using MatchRewardScreenTemplate = TagTemplate<MatchRewardScreen>;

class MatchRewardScreen::Init final : public GameScreen<MatchRewardScreen>,
                                      public std::enable_shared_from_this<MatchRewardScreen::Init> {
public:
    /// Throws `ArgumentException` for plain rewards without an entry.
    Init(Handle<MatchRewardScreen> backing, MatchRewardsDataOrRewardsData data, CounterTexts topBar,
         CurrencyParticles screensData, bool isDoubled, MMRRankTable mmrTable, Handle<game::GameConfigAsset> cfg,
         bool allowSkipping);
    ~Init() override { Dispose(); }

    /// Once, when the sequence and its out timeline have ended; never when the screen goes before that.
    Future<Unit> onFinish() const { return onFinish_; }
    /// The chest-key animation that the main screen plays afterwards; only after a match that gave keys.
    const Option<PendingKeysToChestAnimation>& afterRewardsAnimationData() const { return afterRewardsAnimationData_; }

    /// Opens the screen behind a shade, closing a plain-rewards screen that is active; at the end it goes one screen
    /// back behind another shade and runs `onFinish`. On a finished screen it only logs. A screen that this closes
    /// before its sequence ends runs its own `onFinish` at once, without going back.
    /// The shade is `sc`'s transitions; without them the changes happen at once.
    void show(GameScreenController& sc, std::function<void()> onFinish, CallerData caller = CallerData::here());

    /// Starts the sequence at time scale 2, without the base screen's ticker.
    void onEnter() override;
    /// Time scale 1 again.
    void onLeave() override;
    /// Asks to skip; never leaves.
    bool handleBack() override;
    void Dispose() override { tracker.Dispose(); }

    /// The step running on the after-match path, which decides whether a skip request counts.
    const std::shared_ptr<game::RewardStep::Init>& currentStep() const { return currentStep_; }
    const MatchRewardsDataOrRewardsData& data() const { return data_; }

private:
    struct Shown;
    struct Sequence;

    /// Runs the action of an earlier `show` once, without going back: the screen is being closed unfinished.
    void closedBeforeFinish();
    void askToSkip();
    Routine sequence();
    Routine afterMatch(std::shared_ptr<Sequence> run);
    Routine plainRewards(std::shared_ptr<Sequence> run);

    MatchRewardsDataOrRewardsData data_;
    CounterTexts topBar_;
    CurrencyParticles screensData_;
    bool isDoubled_;
    bool allowSkipping_;
    MMRRankTable mmrTable_;
    Handle<game::GameConfigAsset> cfg_;
    Subject<Unit> backClick_;
    Promise<Unit> pOnFinish_;
    Future<Unit> onFinish_;
    Option<PendingKeysToChestAnimation> afterRewardsAnimationData_;
    ScopedLog log_;
    std::shared_ptr<game::RewardStep::Init> currentStep_;
    std::shared_ptr<Shown> shown_;

public:
    /// Owns everything the screen starts; ends with the screen.
    DisposableTracker tracker;
};

} // namespace menus
