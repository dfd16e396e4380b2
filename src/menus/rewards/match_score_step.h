/*
 * Declares the score step in two parts: a scene component with the stored settings, handles and
 * reusable separators, and a nested Init that runs one showing for one match's rewards. Init calls
 * into the component to place and colour separators, and the component keeps no match data apart
 * from what sits in them. SeparatorData passes from the reward table into a Separator, and the
 * running count reads it back through ISeparator. Positions are kept unscaled, with maxBarScoreAt
 * applied at the moment of drawing.
 */
#pragma once

#include "game/screens/rewards/particle_token_controller.h"
#include "game/screens/rewards/progress_bars.h"
#include "game/screens/rewards/reward_step.h"
#include "game/screens/rewards/timeline_players.h"
#include "menus/base.h"
#include "menus/rewards/fill_bar_controller.h"
#include "online/records/economy/match_rewards.h"
#include "online/records/match/match_finished.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"

namespace menus {

/// One mark on the score bar, with the label of its score and where its keys leave from.
class MatchScoreSeparator final : public SceneComponent {
public:
    Handle<RectTransform> rectTransform_;
    Handle<Image> image_;
    game::TokenParticle particle_;
    game::UiTextOption maybeText_;
    // The quoted names are what the fields are stored under, so a member can be renamed while its
    // string must stay the same for existing data.
    QEL_FIELDS(storedAs(rectTransform_, "_rectTransform"), storedAs(image_, "_image"), storedAs(particle_, "_particle"),
               storedAs(maybeText_, "_maybeText"))

    RectTransform& rectTransform() const { return *rectTransform_; }
    Image& image() const { return *image_; }
    const game::TokenParticle& particle() const { return particle_; }
    Option<Handle<Text>> maybeText() const { return maybeText_.value(); }
};

/// The last step after a match: the score bar fills to the total score past the reward table's separators, each
/// sending its keys flying into the key counter.
class MatchScoreStep final : public game::RewardStepAnimated {
public:
    struct Args {
        MatchScore baseScore;
        /// With the win multiplier.
        MatchScore totalScore;
        // Upper limit for the keys shown while they land: with 5 in the pool, a seventh landing
        // still displays 5.
        std::uint32_t keysInPool = 0;
        online::MatchFinished::WinStatus winStatus{};
        QEL_RECORD(Args, baseScore, totalScore, keysInPool, winStatus)
    };

    /// A position on the bar from 0 to 1, before `maxBarScoreAt` applies.
    struct RelativePercentage {
        float p = 0;
        QEL_RECORD(RelativePercentage, p)

        auto operator<=>(const RelativePercentage& other) const { return p <=> other.p; }
        // Lets positions be compared directly with the float progress, as in relativePercentage <=
        // r. A NaN on either side makes the comparison false.
        auto operator<=>(float other) const { return p <=> other; }
        // A hand-written <=> does not supply ==, so equality with a float needs its own operator.
        bool operator==(float other) const { return p == other; }
        static RelativePercentage min(RelativePercentage a, RelativePercentage b) { return a <= b ? a : b; }
    };

    struct SeparatorData {
        RelativePercentage relativePercentage;
        std::uint32_t score = 0;
        std::uint32_t keysGiven = 0;
        QEL_RECORD(SeparatorData, relativePercentage, score, keysGiven)
    };

    // Hides the component type of Separator, so the list of marks still ahead can hold different
    // kinds behind one pointer type.
    class ISeparator {
    public:
        virtual ~ISeparator() = default;
        virtual bool isMajor() const = 0;
        virtual const SeparatorData& data() const = 0;
        virtual const game::TokenParticle& particle() const = 0;
        virtual Option<Handle<Text>> maybeText() const = 0;
    };

    template <class A>
    class Separator final : public ISeparator {
    public:
        // Particle and text are taken once, when the clone is made; the data stays at its zero
        // defaults until setData is called.
        Separator(bool isMajor, Handle<A> a, game::TokenParticle particle, Option<Handle<Text>> maybeText)
            : isMajor_(isMajor), a(a), particle_(std::move(particle)), maybeText_(std::move(maybeText)) {}

        bool isMajor() const override { return isMajor_; }
        const SeparatorData& data() const override { return data_; }
        void setData(const SeparatorData& data) { data_ = data; }
        const game::TokenParticle& particle() const override { return particle_; }
        Option<Handle<Text>> maybeText() const override { return maybeText_; }

    private:
        bool isMajor_;

    public:
        const Handle<A> a;

    private:
        SeparatorData data_;
        game::TokenParticle particle_;
        Option<Handle<Text>> maybeText_;
    };
    using SeparatorPtr = std::shared_ptr<Separator<MatchScoreSeparator>>;

    // The fill time excludes the pauses at separators, because the clock behind it stops for them.
    // With a fill of 3 s and two minor pauses of 0.5 s, the count takes about 4 s.
    qel::lib::Duration progressBarDuration, waitAfterMinorStepChange, waitAfterMajorStepChange, waitAfterScores;
    // The additional bar shows the running progress; the other two share one value, which is held
    // at the base score's position.
    Handle<game::ProgressBar> scoreProgressBar, additionalScoreProgressBar, partyScoreProgressBar;
    Handle<MatchScoreSeparator> separatorTemplate, miniSeparatorTemplate;
    SerializedEase progressEase;
    Handle<game::GameplaySound> minorStepSound, majorStepSound;
    Handle<FunTweenManager> partyBonusTextTween, victoryDrawBonusTextTween;
    Handle<Text> bonusVictoryOrDrawText, keysText, partyBonusText;
    Handle<game::ParticleTokenController> keyParticles;
    game::TokenParticle defaultChestKeysParticle;
    std::string bonusTextVictory, bonusTextDraw;
    qel::lib::Duration particleDuration;
    // Played one after the other, and just when the keys are doubled.
    game::TimelinePlayerAndAsset doublerDirector, textAddedDirector;
    Color filledSeparatorColor = Color::white, notFilledSeparatorColor = Color::white;
    /// Read as a factor from 0 to 1.
    qel::lib::Percentage maxBarScoreAt{1};
    // True gives tiers equal widths, and levels equal widths within a tier, whatever their scores;
    // false places a score of 100 out of 1000 at 0.1. True still falls back to the proportional
    // layout when the table has neither default levels nor further tiers.
    bool equalBarDistribution = true;
    // separatorTemplate is the one entry without storedAs, so it goes by its own name with no
    // leading underscore.
    QEL_DERIVED_FIELDS(game::RewardStepAnimated, storedAs(progressBarDuration, "_progressBarDuration"),
                       storedAs(waitAfterMinorStepChange, "_waitAfterMinorStepChange"),
                       storedAs(waitAfterMajorStepChange, "_waitAfterMajorStepChange"),
                       storedAs(waitAfterScores, "_waitAfterScores"), storedAs(scoreProgressBar, "_scoreProgressBar"),
                       storedAs(additionalScoreProgressBar, "_additionalScoreProgressBar"),
                       storedAs(partyScoreProgressBar, "_partyScoreProgressBar"), separatorTemplate,
                       storedAs(miniSeparatorTemplate, "_miniSeparatorTemplate"),
                       storedAs(progressEase, "_progressEase"), storedAs(minorStepSound, "_minorStepSound"),
                       storedAs(majorStepSound, "_majorStepSound"),
                       storedAs(partyBonusTextTween, "_partyBonusTextTween"),
                       storedAs(victoryDrawBonusTextTween, "_victoryDrawBonusTextTween"),
                       storedAs(bonusVictoryOrDrawText, "_bonusVictoryOrDrawText"), storedAs(keysText, "_keysText"),
                       storedAs(partyBonusText, "_partyBonusText"), storedAs(keyParticles, "_keyParticles"),
                       storedAs(defaultChestKeysParticle, "_defaultChestKeysParticle"),
                       storedAs(bonusTextVictory, "_bonusTextVictory"), storedAs(bonusTextDraw, "_bonusTextDraw"),
                       storedAs(particleDuration, "_particleDuration"), storedAs(doublerDirector, "_doublerDirector"),
                       storedAs(textAddedDirector, "_textAddedDirector"),
                       storedAs(filledSeparatorColor, "_filledSeparatorColor"),
                       storedAs(notFilledSeparatorColor, "_notFilledSeparatorColor"),
                       storedAs(maxBarScoreAt, "_maxBarScoreAt"),
                       storedAs(equalBarDistribution, "_equalBarDistribution"))

    /// Made on demand and reused by every later showing; never destroyed.
    std::vector<SeparatorPtr> minorSeparators, majorSeparators;

    /// Each separator's image by whether the bar has reached it.
    void setSeparatorColors(float relativeCurrentProgress) const;
    /// Both anchors' x at the position on the bar.
    void positionSeparator(float percentage, RectTransform& rect) const;
    void initMiniSeparators(const std::vector<SeparatorData>& data);
    void initFullSeparators(const std::vector<SeparatorData>& data);
    void setupSeparator(Separator<MatchScoreSeparator>& separator, const SeparatorData& data) const;
    /// Clones `template_` under its parent until there are `needed`.
    static void createMissing(std::vector<SeparatorPtr>& separators, std::size_t needed,
                              Handle<MatchScoreSeparator> template_, bool isMajor);
    // Matches separators to data by index, so createMissing has to run first; a data entry beyond
    // the pool would get no mark.
    void setupSeparators(std::vector<SeparatorPtr>& separators, const std::vector<SeparatorData>& data) const;

    class Init;

protected:
    void start() override;
};

// State of one showing. The separators it lays out belong to the step and outlive it, so a later
// Init reuses them.
class MatchScoreStep::Init final : public game::RewardStepAnimated::Init {
public:
    /// Registers with `rewardDt` and lays the separators out for `info`.
    Init(Handle<MatchScoreStep> backing, MatchRewards info, Args args, IDisposableTracker& rewardDt, bool isDoubled);

    void start() override;
    Routine updateInnerFrameRoutine() override;
    /// The step stays shown until the screen's out timeline.
    void onEnd() override {}

    void setKeys(std::int32_t count) const;
    /// Where a score sits on the bar, from 0 to 1.
    float percentageOfScore(float score) const;
    /// The bars to the current position `relativePercentage`, the base ones no further than the base score's.
    void updateProgressBars(float relativePercentage, float argsScoreRelativePercentage) const;

    const Args args;
    // Must stay declared before info: members are initialised in declaration order, and this one
    // reads the constructor parameter that info then moves from.
    const std::int32_t defaultChestKeys;
    const bool isDoubled;
    const MatchRewards info;
    // Flights in progress, not keys: a flight of 5 keys adds 1, and takes it off when it ends.
    std::int32_t runningParticles = 0;
    /// In insertion order.
    std::vector<std::shared_ptr<ISeparator>> notPassedSeparators;

    /// Keys landed in the current count.
    std::int32_t totalKeys() const { return totalKeys_; }

private:
    void flyKeys(std::int32_t n, const game::TokenParticle& from);
    Routine flight(game::TokenParticle from, std::int32_t n);

    Handle<MatchScoreStep> score_;
    // Not owned; the tracker has to outlive any run of the routine, which hands it new flights.
    IDisposableTracker* rewardDt_;
    std::int32_t totalKeys_ = 0;
    bool countLandings_ = true;
};

} // namespace menus
