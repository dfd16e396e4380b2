#pragma once

#include "game/screens/rewards/progress_bars.h"
#include "game/screens/rewards/reward_step.h"
#include "game/sounds/gameplay_sound.h"
#include "menus/base.h"
#include "menus/widgets/level_and_progress.h"
#include "online/records/config/server_game_config.h"
#include "online/records/match/match_finished.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/metagame/economy/level_formula.h"

namespace menus {

/// The first step after a rated match: the rating counts from before to after inside the current rank's range,
/// ticking at each new number, with a rank-up or rank-down animation whenever the count enters another rank.
class RankStep final : public game::RewardStepAnimated {
public:
    Handle<Text> textMin, textMax;
    Handle<Image> rankIcon, rankIconSecond, fill, increaseFill, decreaseFill;
    Handle<Text> currentScore, textAddScore, textDecreaseScore;
    Handle<TimelineAsset> increaseAnimation, decreaseAnimation;
    qel::lib::Duration delayBefore;
    /// MMR points a second, above 0.
    std::uint32_t pointsPerSecond = 1;
    qel::lib::Duration maxDuration;
    /// Null plays nothing.
    Handle<game::GameplaySound> tickSound, rankUp, rankDown;
    Handle<TimelineAsset> rankUpAnimation, rankDownAnimation;
    Handle<TimelinePlayer> rankDirector;
    qel::lib::Duration delayAtFinishIfRankIncreased;
    QEL_DERIVED_FIELDS(game::RewardStepAnimated, storedAs(textMin, "_textMin"), storedAs(textMax, "_textMax"),
                       storedAs(rankIcon, "_rankIcon"), storedAs(rankIconSecond, "_rankIconSecond"),
                       storedAs(fill, "_fill"), storedAs(increaseFill, "_increaseFill"),
                       storedAs(decreaseFill, "_decreaseFill"), storedAs(currentScore, "_currentScore"),
                       storedAs(textAddScore, "_textAddScore"), storedAs(textDecreaseScore, "_textDecreaseScore"),
                       storedAs(increaseAnimation, "_increaseAnimation"),
                       storedAs(decreaseAnimation, "_decreaseAnimation"), storedAs(delayBefore, "_delayBefore"),
                       storedAs(pointsPerSecond, "_pointsPerSecond"), storedAs(maxDuration, "_maxDuration"),
                       storedAs(tickSound, "_tickSound"), storedAs(rankUp, "_rankUp"), storedAs(rankDown, "_rankDown"),
                       storedAs(rankUpAnimation, "_rankUpAnimation"), storedAs(rankDownAnimation, "_rankDownAnimation"),
                       storedAs(rankDirector, "_rankDirector"),
                       storedAs(delayAtFinishIfRankIncreased, "_delayAtFinishIfRankIncreased"))

    class Init;
};

class RankStep::Init final : public game::RewardStepAnimated::Init {
public:
    using IndexAndRange = std::pair<std::uint32_t, URange>;

    Init(Handle<RankStep> backing, online::MatchFinished::MMRChange mmrChange, MMRRankTable mmrTable,
         Handle<game::GameConfigAsset> cfg);

    void start() override;
    Routine updateInnerFrameRoutine() override;

    /// The lower end, and the upper end plus 1.
    void setMinMaxText(URange range) const;
    void resetRankUpAnimation() const;

    const online::MatchFinished::MMRChange mmrChange;
    const MMRRankTable mmrTable;
    const Handle<game::GameConfigAsset> cfg;
    /// Current at least previous.
    const bool increaseAnimation;
    const std::int32_t current;
    const IndexAndRange previousIndexAndRange, currentIndexAndRange;

    /// Counted seconds of the last run and the count's length.
    float timeCounted() const { return timeCounted_; }
    float countDuration() const { return duration_; }

private:
    /// The rank-change animation to wait for, or none.
    Option<Routine> applyState(float progress, bool animations);

    Handle<RankStep> rank_;
    std::int32_t lastNumber_ = 0;
    std::uint32_t lastRank_ = 0;
    float timeCounted_ = 0;
    float duration_ = 0;
};

} // namespace menus
