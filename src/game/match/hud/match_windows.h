#pragma once

#include "game/match/hud/hud_widgets.h"
#include "game/match/hud/team_score_list.h"
#include "game/match/world/baked_entities.h"
#include "game/screens/victory/victory_screen.h"
#include "progression/metagame/win_status.h"
#include "reactive/streams/subject.h"
#include "reactive/trackers/disposable_tracker.h"
#include "sim/values/game_mode.h"
#include "toolkit/code_events/code_event.h"
#include "toolkit/prefs/pref_val.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/tweens/tween_manager.h"

namespace kestrum {
class Button;
class ParticleSystem;
class Slider;
class TimelinePlayer;
} // namespace kestrum

namespace game {

class ProgressBarWithText;

/// The scoreboard: the finish window at the match's end, and the live scoreboard during it.
class OldFinishedGameWindow final : public SceneComponent {
public:
    class Init;

    Handle<TeamScoreList> teamAScoreList, teamBScoreList;
    Handle<Text> scoreText;
    /// {0} and {1} the colours of team A and B as RRGGBB, {2} and {3} their scores.
    std::string scoreTextTemplate = "<color=#{0}>{2}</color> : <color=#{1}>{3}</color>";
    Color scoreMyTeam = Color::green, scoreEnemyTeam = Color::red;
    Handle<TimelinePlayer> director;
    Handle<BlurTexture> blurTexture;
    Handle<SceneNode> exitGame, score, mainPanelBackground, loadingDisplay;
    std::vector<Handle<ParticleSystem>> particlesVictory, particlesDraw, particlesDefeat;
    CodeEvents onEnableEvents, onWinEvents, onLoseEvents, onDrawEvents, onPauseEvents;
    std::vector<SceneNodeState> tutorialStates;
    SceneNodeStates exitButtonClicked;
    QEL_FIELDS(teamAScoreList, teamBScoreList, scoreText, scoreTextTemplate, scoreMyTeam, scoreEnemyTeam, director,
               blurTexture, exitGame, score, mainPanelBackground, loadingDisplay, particlesVictory, particlesDraw,
               particlesDefeat, onEnableEvents, onWinEvents, onLoseEvents, onDrawEvents, onPauseEvents, tutorialStates,
               exitButtonClicked)

    /// Fills the window; as the live scoreboard (`isScoreboard`) its entrance stands at its end.
    void init(bool isTeamBased, const std::vector<MatchPlayerData>& players, const Character* local,
              std::int32_t teamAScore, std::int32_t teamBScore, GameMode mode, bool isScoreboard,
              const RankIcon& rankIconFor, bool showLevel, bool useSinglePlayerUI, bool showBotIcons);
    void setTeamScore(std::int32_t teamAScore, std::int32_t teamBScore, Team myTeam);
    static void setParticlesActive(const std::vector<Handle<ParticleSystem>>& systems, bool active);
    static void invoke(const CodeEvents& events) { CodeEventExts::invoke(events); }

    /// `scoreTextTemplate` filled for the colours and the scores.
    static std::string scoreLine(std::string_view pattern, Color teamA, Color teamB, std::int32_t teamAScore,
                                 std::int32_t teamBScore);
};

/// The finish window of one match for a single player, one of the two finish screens.
class OldFinishedGameWindow::Init final : public VictoryScreen::IFinishScreen {
public:
    Init(Handle<OldFinishedGameWindow> backing, bool isTeamBased, const std::vector<MatchPlayerData>& players,
         const Character* local, bool isTestMode, MatchFinished::WinStatus matchResult, std::int32_t teamAScore,
         std::int32_t teamBScore, GameMode mode, const RankIcon& rankIconFor, bool showLevels, bool useSinglePlayerUI,
         bool showBotIcons);
    Init(const Init&) = delete;
    ~Init() override { Dispose(); }

    /// One event for each click of the exit button.
    Observable<Unit> exitGame() const override { return exitGame_; }
    void hideExitGameAndShowLoading() override;
    void Dispose() { tracker_.Dispose(); }

private:
    Handle<OldFinishedGameWindow> backing_;
    Subject<Unit> exitGame_;
    std::uint64_t clickToken_ = 0;
    DisposableTracker tracker_;
};

/// A progress bar shown while the simulation catches up.
class ReconnectingWindow final : public SceneComponent {
public:
    Handle<ProgressBarWithText> progressBar;
    QEL_FIELDS(progressBar)

    /// `progress` is 0..1.
    void setProgress(float progress);
};

/// What the menus add to a playground match: its weapon picker, which this layer cannot build. Empty until the menus
/// set it.
struct PlaygroundArmoryHook {
    struct Picker {
        /// Shows the picker.
        std::function<void()> open;
        /// While either holds, the local player's input waits.
        RxVal<bool> isActive, exitTutorialPopupActive;
        /// Asks whether to leave the match.
        std::function<void()> askToLeave;
    };
    /// The map's item spawner that receives the weapon, or null; asked each time the picker opens, since the map's
    /// views may come after the HUD.
    using FindItemSpawner = std::function<Handle<BakedDetrixObject>()>;
    /// The picker under `parent` for `game`; its subscriptions end with `tracker`.
    using Factory = std::function<Option<Picker>(Handle<SceneNode> parent, IDisposableTracker& tracker,
                                                 DetrixGame& game, FindItemSpawner itemSpawner)>;
    static Factory& factory();
};

/// The in-match settings: mouse sensitivity, a resume button and, on the playground, the weapon picker's button and
/// a way out.
class SettingsWindow final : public SceneComponent {
public:
    Handle<kestrum::Button> resume;
    Handle<Slider> _mouseSensitivity;
    Handle<Text> mouseSensitivityValue;
    /// Hidden in the template unless the match has a weapon picker; may be null.
    Handle<kestrum::Button> armory, leave;
    QEL_FIELDS(resume, _mouseSensitivity, mouseSensitivityValue, armory, leave)

    /// Shows `armory`, whose clicks run `open` from now on.
    void offerArmory(std::function<void()> open);
    /// Shows `leave`, whose clicks run `ask` from now on.
    void offerLeave(std::function<void()> ask);

    /// The stored "mouse-sensitivity", 40 by default.
    static PrefVal<std::int32_t>& mouseSensitivityVal();
    /// The stored value x 0.001.
    static float mouseSensitivity() { return static_cast<float>(mouseSensitivityVal().value()) * 0.001f; }
    /// One event for each click of `resume`.
    Observable<Unit> onResumeClick() const { return onResumeClick_; }

private:
    void awake() override;
    void update() override;
    void onDestroy() override;

    Subject<Unit> onResumeClick_;
    std::uint64_t resumeToken_ = 0, sliderToken_ = 0, armoryToken_ = 0, leaveToken_ = 0;
    DisposableTracker tracker_;
};

/// The tutorial's speech dialog: it closes, changes its text and opens again.
class TutorialDialog final : public SceneComponent {
public:
    Handle<Text> text;
    /// Its timeline, played forwards, opens the dialog.
    Handle<TimelinePlayer> director;
    QEL_FIELDS(text, director)

    void showDialog(const std::string& message);
    void hideDialog();

    /// What the dialog must not hide, in world units (y up): while it would cover any of it at its own place, it
    /// slides along the window to where it covers none, or the least, as the main camera shows them.
    std::function<std::vector<Rect>()> keepClearOf;

private:
    void awake() override;
    /// After the camera has followed the character.
    void lateUpdate() override;
    void onDestroy() override;

    TweenManagerPtr tween_;
    /// Its own place, in its canvas's units.
    Vector2 home_;
    DisposableTracker animationTracker_{CallerData{"animationTracker", __FILE__, __LINE__}};
};

} // namespace game
