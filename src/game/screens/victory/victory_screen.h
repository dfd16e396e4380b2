#pragma once

#include "game/match/hud/team_sprites.h"
#include "game/screens/victory/victory_character_panel.h"
#include "game/sounds/gameplay_sound.h"
#include "progression/metagame/win_status.h"
#include "reactive/streams/subject.h"
#include "reactive/trackers/disposable_tracker.h"
#include "sim/values/game_mode.h"
#include "toolkit/references/scene_node_state.h"

namespace detrix {
struct Character;
}

namespace game {

/// The end-of-match screen inside the match scene: the winners' panels, in team modes a row for the other team, and
/// the exit button. It never talks to the server.
class VictoryScreen final : public SceneComponent {
public:
    using MatchPlayerData = VictoryMatchPlayerData;

    class IFinishScreen {
    public:
        virtual ~IFinishScreen() = default;
        /// Once for every click of the exit button.
        virtual Observable<Unit> exitGame() const = 0;
        virtual void hideExitGameAndShowLoading() = 0;
    };
    class Init;

    Handle<Text> scoreText;
    Handle<SceneNode> teamScore, exitGame, bottomPanel, loadingDisplay;
    /// {0} team A's colour and {1} team B's, as RRGGBB; {2} and {3} their scores.
    std::string scoreTextTemplate = "<color=#{0}>{2}</color> : <color=#{1}>{3}</color>";
    Option<qel::lib::Duration> delayBetweenPanels;
    Handle<GameplaySoundSimple> soundDefeat, soundVictory, soundDraw;
    qel::lib::Duration delayBeforeBottomPanel, delayFinishSound;
    Color scoreMyTeam = Color::white, scoreEnemyTeam = Color::white, titleMyTeam = Color::white,
          titleEnemyTeam = Color::white;
    std::vector<TeamImageSprites> teamSprites;
    Handle<Text> teamNameText;
    Handle<RectTransform> mainPanelTr;
    float mainPanelPosYIfNoBottomPanel = -50;
    Handle<TimelineAsset> firstHalfOfAnimation, secondHalfOfAnimation;
    Handle<TimelinePlayer> director;
    SceneNodeStates exitButtonClicked, onWinStates, onLoseStates, onDrawStates;
    std::vector<Handle<VictoryCharacterPanel>> mainPanelCharacters, bottomPanelCharacters;
    QEL_FIELDS(storedAs(scoreText, "_scoreText"), storedAs(teamScore, "_teamScore"), storedAs(exitGame, "_exitGame"),
               storedAs(bottomPanel, "_bottomPanel"), storedAs(loadingDisplay, "_loadingDisplay"),
               storedAs(scoreTextTemplate, "_scoreTextTemplate"), storedAs(delayBetweenPanels, "_delayBetweenPanels"),
               storedAs(soundDefeat, "_soundDefeat"), storedAs(soundVictory, "_soundVictory"),
               storedAs(soundDraw, "_soundDraw"), storedAs(delayBeforeBottomPanel, "_delayBeforeBottomPanel"),
               storedAs(delayFinishSound, "_delayFinishSound"), storedAs(scoreMyTeam, "_scoreMyTeam"),
               storedAs(scoreEnemyTeam, "_scoreEnemyTeam"), storedAs(titleMyTeam, "_titleMyTeam"),
               storedAs(titleEnemyTeam, "_titleEnemyTeam"), storedAs(teamSprites, "_teamSprites"),
               storedAs(teamNameText, "_teamNameText"), storedAs(mainPanelTr, "_mainPanelTr"),
               storedAs(mainPanelPosYIfNoBottomPanel, "_mainPanelPosYIfNoBottomPanel"),
               storedAs(firstHalfOfAnimation, "_firstHalfOfAnimation"),
               storedAs(secondHalfOfAnimation, "_secondHalfOfAnimation"), storedAs(director, "_director"),
               storedAs(exitButtonClicked, "_exitButtonClicked"), storedAs(onWinStates, "_onWinStates"),
               storedAs(onLoseStates, "_onLoseStates"), storedAs(onDrawStates, "_onDrawStates"),
               storedAs(mainPanelCharacters, "_mainPanelCharacters"),
               storedAs(bottomPanelCharacters, "_bottomPanelCharacters"))

    /// Writes the score line, each team in the colour of the local player's team or of the enemy.
    void setTeamScore(std::int32_t teamA, std::int32_t teamB, Team yourTeam) const;
};

/// The victory screen of one match, from the match's end until the match scene goes.
class VictoryScreen::Init final : public VictoryScreen::IFinishScreen {
public:
    using RankIconFor = VictoryCharacterPanel::RankIconFor;

    /// Shows the screen and starts its routine. `rows` come sorted (`sortVictoryRows`); only the team of
    /// `localTeam` is read. In test mode the exit is pressed by itself after 8 seconds.
    Init(Handle<VictoryScreen> backing, bool hasTeams, std::vector<MatchPlayerData> rows, NullableTeam localTeam,
         bool testMode, MatchFinished::WinStatus matchResult, std::int32_t teamAScore, std::int32_t teamBScore,
         GameMode gameMode, RankIconFor rankIconFor, bool showLevels, Handle<GameConfigAsset> gameConfig,
         bool showBotIcons);
    Init(const Init&) = delete;
    ~Init() override { Dispose(); }

    Observable<Unit> exitGame() const override { return exitGame_; }
    /// Stops the timelines and swaps the exit button for the loading display.
    void hideExitGameAndShowLoading() override;
    void Dispose() { tracker_.Dispose(); }

    /// The team whose players fill the main row: yours on a draw, else the winner, team B on equal scores.
    static Team mainTeam(MatchFinished::WinStatus result, std::int32_t teamAScore, std::int32_t teamBScore,
                         Team yourTeam);

private:
    struct Filled {
        Handle<VictoryCharacterPanel> panel;
        MatchPlayerData data;
    };

    std::vector<Filled> fillPanels(const std::vector<Handle<VictoryCharacterPanel>>& panels, NullableTeam team) const;
    Routine mainRoutine(NullableTeam yourTeam);
    void playResultSound() const;

    Handle<VictoryScreen> backing_;
    bool hasTeams_;
    std::vector<MatchPlayerData> rows_;
    MatchFinished::WinStatus matchResult_;
    std::int32_t teamAScore_, teamBScore_;
    bool showScore_;
    RankIconFor rankIconFor_;
    bool showLevels_;
    Handle<GameConfigAsset> gameConfig_;
    bool showBotIcons_;
    Subject<Unit> exitGame_;
    DisposableTracker tracker_;
};

} // namespace game
