/*
 * Runs the victory screen from its first frame to the exit button. The constructor sets every node
 * to its starting state, then starts the main routine and a delayed result sound side by side. The
 * main routine fills the panels, plays the first half of the timeline, staggers the character
 * animations, and plays the second half. Its own waits use unscaled time. A click on exit and the
 * test mode timer both report through `exitGame_`, and the started work is kept in `tracker_`.
 */
#include "game/screens/victory/victory_screen.h"

#include "core/math/color_exts.h"
#include "game/screens/rewards/reward_step.h"
#include "game/sounds/gameplay_sound.h"
#include "progression/data/assets/game_config_asset.h"
#include "reactive/log/log.h"
#include "sim/state/frame_exts.h"
#include "toolkit/async/async.h"
#include "toolkit/async/waits.h"
#include "toolkit/components/dispose_tracker.h"
#include "toolkit/nodes/timeline_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace game {
namespace {

/// Seconds after which a test run leaves by itself.
constexpr float testModeExitSeconds = 8;

// Two absent teams count as the same, which is how rows without teams match `None`. The values are
// read only when both are present.
bool sameTeam(NullableTeam a, NullableTeam b) {
    return a.isSome() == b.isSome() && (a.isNone() || a.value() == b.value());
}

// Wraps an already started routine in a `Routine`, the form `mainRoutine` yields for its other
// steps.
Routine waitFor(FrameRoutinePtr routine) { co_yield routine; }

} // namespace

void VictoryScreen::setTeamScore(std::int32_t teamA, std::int32_t teamB, Team yourTeam) const {
    // Colours follow the viewer, not the letter: for a player of team B, score A gets the enemy
    // colour. The template takes both colours first, as {0} and {1}, then the scores as {2} and
    // {3}.
    const auto colorOf = [&](Team team) { return ColorExts::toHex(team == yourTeam ? scoreMyTeam : scoreEnemyTeam); };
    scoreText->setText(format(scoreTextTemplate, colorOf(Team::A), colorOf(Team::B), teamA, teamB));
}

VictoryScreen::Init::Init(Handle<VictoryScreen> backing, bool hasTeams, std::vector<MatchPlayerData> rows,
                          NullableTeam localTeam, bool testMode, MatchFinished::WinStatus matchResult,
                          std::int32_t teamAScore, std::int32_t teamBScore, GameMode gameMode, RankIconFor rankIconFor,
                          bool showLevels, Handle<GameConfigAsset> gameConfig, bool showBotIcons)
    : backing_(backing),
      hasTeams_(hasTeams),
      rows_(std::move(rows)),
      matchResult_(matchResult),
      teamAScore_(teamAScore),
      teamBScore_(teamBScore),
      showScore_(gameMode != GameMode::Deathmatch),
      rankIconFor_(std::move(rankIconFor)),
      showLevels_(showLevels),
      gameConfig_(gameConfig),
      showBotIcons_(showBotIcons) {
    auto& screen = *backing_;
    // The handler captures the subject rather than `this`, so it does not depend on this object's
    // lifetime. The subscription itself is tied to the screen's node.
    UIExts::uiClick(screen.exitGame).subscribe(asDisposableTracker(screen.node()), [subject = exitGame_](Unit) {
        subject.push(Unit());
    });

    // Without teams there is no bottom panel, so the main panel moves to its own height for that
    // case; x is kept.
    if (!hasTeams_) {
        const auto position = screen.mainPanelTr->anchoredPosition();
        screen.mainPanelTr->setAnchoredPosition({position.x, screen.mainPanelPosYIfNoBottomPanel});
    }
    screen.bottomPanel->setActive(hasTeams_);
    // The button stays hidden until the second half of the timeline shows it.
    screen.exitGame->setActive(false);
    screen.loadingDisplay->setActive(false);
    screen.node().setActive(true);
    screen.teamScore->setActive(hasTeams_);

    // All three sets are applied, each with true or false, so the two that do not match are told
    // so as well.
    screen.onWinStates.apply(matchResult_ == MatchFinished::WinStatus::Won);
    screen.onLoseStates.apply(matchResult_ == MatchFinished::WinStatus::Lost);
    screen.onDrawStates.apply(matchResult_ == MatchFinished::WinStatus::Draw);

    if (testMode) {
        tracker_.track(ASync::WithDelay(
            testModeExitSeconds, [subject = exitGame_] { subject.push(Unit()); }, backing_, TimeScale::UnscaledTime));
    }
    // Comes after the node setup above, so the routine finds the panels and texts in their
    // starting state.
    tracker_.track(ASync::StartFrameRoutine(backing_, mainRoutine(localTeam)));
    // The callback holds `this`, so it must not fire once this object is gone; tracking it keeps a
    // hold on the pending call.
    tracker_.track(ASync::WithDelay(
        screen.delayFinishSound.seconds(), [this] { playResultSound(); }, backing_, TimeScale::UnscaledTime));
}

// Picks the team for the main panel. A draw puts the viewer's own team there; otherwise the higher
// score does, so 5:3 gives A and 3:5 gives B. Equal scores without a draw result give B. Whether
// the viewer won or lost is not consulted.
Team VictoryScreen::Init::mainTeam(MatchFinished::WinStatus result, std::int32_t teamAScore, std::int32_t teamBScore,
                                   Team yourTeam) {
    if (result == MatchFinished::WinStatus::Draw) return yourTeam;
    return teamBScore >= teamAScore ? Team::B : Team::A;
}

// Hides every panel, then hands them out in row order to the rows of `team`. With three panels and
// rows of teams A, B, A, B, asking for B fills the first two panels with the second and fourth
// rows and leaves the third hidden. Rows beyond the last panel are dropped.
std::vector<VictoryScreen::Init::Filled> VictoryScreen::Init::fillPanels(
    const std::vector<Handle<VictoryCharacterPanel>>& panels, NullableTeam team) const {
    for (const auto& panel : panels) panel->node().setActive(false);
    std::vector<Filled> filled;
    auto next = panels.begin();
    for (const auto& row : rows_) {
        // Must come before `*next++`, which may not be evaluated at the end of the panels.
        if (next == panels.end()) break;
        if (!sameTeam(row.team, team)) continue;
        const auto panel = *next++;
        panel->node().setActive(true);
        panel->setup(row, showScore_, rankIconFor_, showLevels_, *gameConfig_, showBotIcons_);
        filled.push_back({panel, row});
    }
    return filled;
}

Routine VictoryScreen::Init::mainRoutine(NullableTeam yourTeam) {
    auto& screen = *backing_;
    // A single row fills no panels and skips the first half, but still reaches the second half
    // below.
    if (rows_.size() == 1) {
        vrk::Log::d().error(format("For one player, Use {0} instead.", "OldFinishedGameWindow"));
    } else {
        std::vector<Filled> mainRow;
        if (hasTeams_ && yourTeam.isSome()) {
            screen.setTeamScore(teamAScore_, teamBScore_, yourTeam.value());
            const Team main = mainTeam(matchResult_, teamAScore_, teamBScore_, yourTeam.value());
            const Team other = TeamExts::enemyTeam(main);
            // The bottom panel holds the team that is not in the main one. If A wins 5:3 and the
            // viewer is in B, main is A, so the bottom is the viewer's and gets that title, sprite
            // and colour.
            const bool bottomIsYours = other == yourTeam.value();
            screen.teamNameText->setText(bottomIsYours ? "Your team" : "Enemy team");
            for (const auto& sprites : screen.teamSprites) sprites.setMyTeam(bottomIsYours);
            screen.teamNameText->setColor(bottomIsYours ? screen.titleMyTeam : screen.titleEnemyTeam);
            // The result is dropped on purpose of the flow below: only the main row's characters
            // are animated.
            fillPanels(screen.bottomPanelCharacters, other);
            mainRow = fillPanels(screen.mainPanelCharacters, main);
        } else {
            // `None` matches only rows that carry no team themselves.
            mainRow = fillPanels(screen.mainPanelCharacters, None);
        }

        const Routine firstHalf = TimelinePlayerExts::play(screen.director, screen.firstHalfOfAnimation, true);
        co_yield firstHalf;

        std::vector<Routine> animations;
        for (auto& [panel, data] : mainRow) animations.push_back(panel->maybePlayAnimation(data));
        // An empty row finishes at once, so the second half (which shows the exit button) still plays.
        const auto panels = RewardStep::playAllWithDelay(std::move(animations), screen.delayBetweenPanels, true);
        tracker_.track(panels);
        const Routine allPanels = waitFor(panels);
        co_yield allPanels;
    }
    co_yield WaitForSecondsUnscaled::a(screen.delayBeforeBottomPanel.seconds());
    const Routine secondHalf = TimelinePlayerExts::play(screen.director, screen.secondHalfOfAnimation, true);
    co_yield secondHalf;
}

void VictoryScreen::Init::playResultSound() const {
    auto& screen = *backing_;
    switch (matchResult_) {
        case MatchFinished::WinStatus::Won: return GameplaySound::playIfSet(screen.soundVictory);
        case MatchFinished::WinStatus::Lost: return GameplaySound::playIfSet(screen.soundDefeat);
        case MatchFinished::WinStatus::Draw: return GameplaySound::playIfSet(screen.soundDraw);
    }
    // Reached only by a value outside the three cases, since each of them returns.
    throw ArgumentOutOfRangeException("Unknown match result", "matchResult", toText(matchResult_));
}

void VictoryScreen::Init::hideExitGameAndShowLoading() {
    // Stopped before the states are applied, so a timeline still running does not play on over
    // them.
    backing_->director->stop();
    backing_->exitButtonClicked.apply();
}

} // namespace game
