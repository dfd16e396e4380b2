#pragma once

#include "core/data/duration.h"
#include "core/data/range.h"
#include "game/match/hud/hud_widgets.h"
#include "game/match/hud/minimap.h"
#include "game/match/hud/screen_effects.h"
#include "game/match/hud/team_sprites.h"
#include "game/screens/rewards/particle_token_controller.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "reactive/trackers/disposable_tracker.h"
#include "sim/values/game_mode.h"
#include "sim/values/team.h"
#include "toolkit/tweens/tween_manager.h"

namespace kestrum {
class Camera;
class ParticleSystem;
} // namespace kestrum

namespace vrk {
class SimpleLayout;
}

namespace game {

class StatusMessage;

/// What the score line shows: team A's figure on the left and team B's on the right in the team modes; kills and
/// deaths in Deathmatch; core health and wave in Defender.
struct TeamScores {
    std::int32_t left = 0, right = 0;
    Option<std::uint16_t> max;
    GameMode mode{};
    Option<Team> yourTeam;
    bool yourTeamOnLeft = false;
    QEL_RECORD(TeamScores, left, right, max, mode, yourTeam, yourTeamOnLeft)
};

/// The Harvest mode's two bars, one for each team.
struct HarvestBar {
    Handle<SceneNode> panel;
    Handle<Image> barA, barB;
    /// The height of the status messages' row in Harvest.
    float messagesY = 0;
    Handle<CustomImage> imageA, imageB;
    QEL_FIELDS(panel, barA, barB, messagesY, imageA, imageB)
};

/// The settings of the score's growth when points come in.
struct AddScoreEffect {
    std::string ease = "QuadOut";
    /// Seconds.
    float length = 0.3f;
    FRange scoreRange{1, 10}, scaleRange{1.1f, 1.5f};
    QEL_FIELDS(ease, length, scoreRange, scaleRange)
};

/// The one side of the score line: its text and the width it needs.
struct ScoreSide {
    std::string text;
    float width = 0;
};

/// The widths of the score line's symbols.
struct ScoreWidths {
    float smaller = 28, bigger = 39, sprite = 60;
};

/// The number of symbols that the score line counts for `n`: log10 rounded (halves to even), 0 below 0 and minus
/// infinity for 0, so that a 0 never decides a width.
float scoreSymbols(std::int32_t n);

/// The text and width of one side: an inline sprite, the big number, "/" and the small number, then the suffix.
ScoreSide scoreSide(std::int32_t big, Option<std::int32_t> small, Option<std::int32_t> spriteId,
                    std::string_view suffix, const ScoreWidths& widths);

/// "{0}%" with the rounded percentage, 0 to 100.
std::string progressText(float progress);

/// The root of the match HUD: score line, conquest bars, clock, status messages, minimap, Harvest bars, statistics
/// and the tutorial's highlight frames. The code only reads its parts.
class GameWindow final : public SceneComponent {
public:
    Handle<StatusMessage> messageTemplate;
    Handle<Text> message;
    Handle<SceneNode> messages;
    Handle<RectTransform> messagesTransform;
    Handle<vrk::SimpleLayout> messagesLayout;
    float yForMessagesConquest = 0, yForMessagesOtherGameModes = 0;
    Handle<RectTransform> leftScoreRect, rightScoreRect;
    Handle<Text> leftScoreText, rightScoreText;
    std::vector<TeamCustomImageSprites> leftScoreSprites, rightScoreSprites;
    float scoreOffsetLeft = 0, scoreOffsetRight = 0;
    float scoreWidthSmaller = 28, scoreWidthBigger = 39, scoreWidthSprite = 60;
    float scoreMinWidth = 0;
    Handle<SceneNode> scoreGo, conquestScore;
    Handle<Text> conquestEnemyProgress, conquestTeamProgress;
    Handle<Image> conquestEnemyProgressFill, conquestTeamProgressFill;
    std::vector<Handle<ConquestOutpostIcon>> conquestIcons;
    Handle<SceneNode> conquestIconsGroup;
    /// Flies the conquest tokens.
    Handle<ParticleTokenController> conquestParticles;
    qel::lib::Duration conquestParticlesDuration{700};
    TokenParticle conquestParticlesSettingsYourTeam, conquestParticlesSettingsEnemyTeam;
    Handle<ParticleSystem> conquestParticlesEffectsYourTeam, conquestParticlesEffectsEnemyTeam;
    Handle<Text> time;
    Handle<Text> pingText, fpsText, replayDebugText;
    Handle<MiniMap> miniMap;
    Handle<SceneNode> statsClickZone;
    Handle<ui::Inventory> inventory;
    ScreenEffects screenEffects;
    HarvestBar harvestBar;
    Handle<SceneNode> tutorialForMiniMap, tutorialForConquestEnemyBar, tutorialForConquestTeamBar, tutorialForAllHUD;
    /// The clock's prefix in overtime; {0} is the colour as RRGGBB.
    std::string overtimeTemplate = "<color=#{0}>";
    Color overtimeColor = Color::red;
    std::vector<Handle<Transform>> uiToScale;
    Handle<RectTransform> canvasRectT;
    AddScoreEffect addScoreEffect;
    Handle<RectTransform> scoreBar, miniMapRect, scoreTimeBar, gameWindow;
    float scoreAndPlaceBarOffset = 0;
    /// What shows along the top of the picture, over the match: the name plates stay below it.
    std::vector<Handle<RectTransform>> topDisplay;
    QEL_FIELDS(messageTemplate, message, messages, messagesTransform, messagesLayout, yForMessagesConquest,
               yForMessagesOtherGameModes, leftScoreRect, rightScoreRect, leftScoreText, rightScoreText,
               leftScoreSprites, rightScoreSprites, scoreOffsetLeft, scoreOffsetRight, scoreWidthSmaller,
               scoreWidthBigger, scoreWidthSprite, scoreMinWidth, scoreGo, conquestScore, conquestEnemyProgress,
               conquestTeamProgress, conquestEnemyProgressFill, conquestTeamProgressFill, conquestIcons,
               conquestIconsGroup, conquestParticles, conquestParticlesDuration, conquestParticlesSettingsYourTeam,
               conquestParticlesSettingsEnemyTeam, conquestParticlesEffectsYourTeam, conquestParticlesEffectsEnemyTeam,
               time, pingText, fpsText, replayDebugText, miniMap, statsClickZone, inventory, screenEffects, harvestBar,
               tutorialForMiniMap, tutorialForConquestEnemyBar, tutorialForConquestTeamBar, tutorialForAllHUD,
               overtimeTemplate, overtimeColor, uiToScale, canvasRectT, addScoreEffect, scoreBar, miniMapRect,
               scoreTimeBar, gameWindow, scoreAndPlaceBarOffset, topDisplay)

    /// Once, when the match view is built. On desktops it scales `uiToScale` by the interface-scale setting.
    void init(bool showConquestScoreUI, Handle<Camera> canvasCamera, Handle<Camera> mainCamera);
    /// On every change of the scores.
    void setTeamScore(const TeamScores& scores);
    /// A token flies from the map position to the conquest bar of your team or of the enemy's.
    void playConquestParticle(Vector2 mapPosition, bool yourTeam);
    /// The lowest edge of the parts of `topDisplay` that show, in the picture's pixels from its bottom; a label counts
    /// only while it has a text. None while none shows.
    Option<float> topDisplayBottom() const;
    /// What `world` shows of the plane z = 0 below the top display, in world units (y up): all of its picture while
    /// nothing shows along the top.
    Rect roomUnderTopDisplay(const Camera& world) const;
    /// The alpha of `image` pulses between 1 and 0.5 every quarter second, for ever; not started.
    static vrk::TweenManagerPtr progressAnim(Handle<Image> image);

    bool showConquestScoreUI() const { return showConquestScoreUI_; }
    /// Ends with the window.
    IDisposableTracker& tracker() { return tracker_; }
    bool enemyProgressPulsing() const { return enemyProgressAnim_ != nullptr; }
    bool teamProgressPulsing() const { return teamProgressAnim_ != nullptr; }

private:
    void onDestroy() override;
    float setupSideAndGetWidth(bool left, std::int32_t big, Option<std::int32_t> small, Option<bool> myTeam,
                               Option<std::int32_t> spriteId, std::string_view suffix);
    void setProgress(float progress, Handle<Text> text, Handle<Image> image);
    void pulse(float progress, Handle<Image> fill, vrk::TweenManagerPtr& anim);

    bool showConquestScoreUI_ = false;
    bool inited_ = false;
    Handle<Camera> canvasCamera_, mainCamera_;
    vrk::TweenManagerPtr enemyProgressAnim_, teamProgressAnim_;
    DisposableTracker tracker_;
};

} // namespace game
