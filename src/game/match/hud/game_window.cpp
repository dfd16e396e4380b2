/*
 * Turns scores into the HUD's score line or conquest bars, flies conquest tokens to those bars,
 * and measures how much of the picture the top display leaves free. init() comes first: it picks
 * the score line or the bars and supplies the cameras that the token flight needs. Pulses and
 * token flights register with one tracker, which is disposed when the window is destroyed.
 */
#include "game/match/hud/game_window.h"

#include <algorithm>
#include <cmath>

#include "core/text/format.h"
#include "core/values/clamp.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"
#include "progression/metagame/client_identity.h"
#include "progression/metagame/game_settings.h"
#include "toolkit/tweens/builders.h"
#include "toolkit/tweens/eases.h"

namespace game {

// Examples: 7 gives 1, 12 gives 1, 500 gives 3, and 1 gives 0.
float scoreSymbols(std::int32_t n) {
    if (n < 0) return 0;
    if (n == 0) return -std::numeric_limits<float>::infinity();
    return std::nearbyint(std::log10(static_cast<float>(n)));
}

// With the default widths, 12 of 30 without a sprite reads "12<size=70%>/30" and needs 39 * 1 + 28
// * (1 + 1) = 95. The suffix adds no width.
ScoreSide scoreSide(std::int32_t big, Option<std::int32_t> small, Option<std::int32_t> spriteId,
                    std::string_view suffix, const ScoreWidths& widths) {
    ScoreSide side;
    if (spriteId) side.text += format("<sprite={0}>", spriteId.get());
    side.text += std::to_string(big);
    if (small) side.text += format("<size=70%>/{0}", small.get());
    side.text += suffix;
    // The extra symbol is for the minus sign; the digits of a negative number are not counted.
    const float bigSymbols = big < 0 ? scoreSymbols(big) + 1 : scoreSymbols(big);
    side.width = (spriteId ? widths.sprite : 0) + widths.bigger * bigSymbols +
                 (small ? widths.smaller * (scoreSymbols(small.get()) + 1) : 0);
    return side;
}

std::string progressText(float progress) {
    // A limit of 0 gives NaN, which shows as 0.
    return format("{0}%", std::clamp(qel::lib::exts::FloatExts::roundToIntClamped(progress * 100), 0, 100));
}

// Screen y grows upwards, so the smallest y is the lowest edge. Parts that are missing, inactive
// or without area are passed over, as any of them could pull the edge to a wrong place.
Option<float> GameWindow::topDisplayBottom() const {
    Option<float> bottom;
    for (const auto& part : topDisplay) {
        if (!part || !part->node().activeInHierarchy()) continue;
        // The mode's message keeps its place between messages.
        if (const auto label = part->node().getComponent<Text>(); label && label->text().empty()) continue;
        const Rect shown = pictureRectOf(*part);
        if (shown.width <= 0 || shown.height <= 0) continue;
        bottom = some(bottom ? std::min(bottom.get(), shown.y) : shown.y);
    }
    return bottom;
}

Rect GameWindow::roomUnderTopDisplay(const Camera& world) const {
    // Distance from the camera to the plane z = 0: a camera at z = -10 gives 10. This relies on
    // the camera standing at negative z and looking along the z axis.
    const float depth = -world.transform().position().z;
    const float top = topDisplayBottom().getOrElse(static_cast<float>(Screen::height()));
    return Rect::minMax(world.screenToWorldPoint({0, 0, depth}).xy(),
                        world.screenToWorldPoint({static_cast<float>(Screen::width()), top, depth}).xy());
}

void GameWindow::init(bool showConquestScoreUI, Handle<Camera> canvasCamera, Handle<Camera> mainCamera) {
    // The scale multiplies what is already there, so a second pass would compound it: 1.2 twice
    // gives 1.44. The flag limits it to the first call, while the mode and the cameras below are
    // taken anew each time.
    if (!inited_ && ClientPlatform::current().isStandalone()) {
        const float scale = GameSettings::instance().inGameInterfaceScale.value();
        for (const auto& transform : uiToScale) {
            if (transform) transform->setLocalScale(transform->localScale() * scale);
        }
    }
    inited_ = true;
    showConquestScoreUI_ = showConquestScoreUI;
    canvasCamera_ = canvasCamera;
    mainCamera_ = mainCamera;
}

float GameWindow::setupSideAndGetWidth(bool left, std::int32_t big, Option<std::int32_t> small, Option<bool> myTeam,
                                       Option<std::int32_t> spriteId, std::string_view suffix) {
    // None dresses the side in your own team's sprites, as in Deathmatch and Defender, where the
    // sides are not teams.
    for (auto& sprites : left ? leftScoreSprites : rightScoreSprites) sprites.setMyTeam(myTeam.getOrElse(true));
    const auto side = scoreSide(big, small, spriteId, suffix, {scoreWidthSmaller, scoreWidthBigger, scoreWidthSprite});
    if (const auto text = left ? leftScoreText : rightScoreText) text->setText(side.text);
    return side.width;
}

void GameWindow::setTeamScore(const TeamScores& scores) {
    if (showConquestScoreUI_) {
        // Without a limit there is nothing to measure progress against, so the bars keep their
        // last state.
        if (!scores.max) return;
        const float max = scores.max.get();
        // The scores come by side, the bars go by team. With left 30, right 60, a limit of 100 and
        // your team on the left, the enemy bar shows 60% and yours 30%.
        const std::int32_t yours = scores.yourTeamOnLeft ? scores.left : scores.right;
        const std::int32_t enemy = scores.yourTeamOnLeft ? scores.right : scores.left;
        const float enemyProgress = static_cast<float>(enemy) / max, teamProgress = static_cast<float>(yours) / max;
        setProgress(enemyProgress, conquestEnemyProgress, conquestEnemyProgressFill);
        setProgress(teamProgress, conquestTeamProgress, conquestTeamProgressFill);
        pulse(enemyProgress, conquestEnemyProgressFill, enemyProgressAnim_);
        pulse(teamProgress, conquestTeamProgressFill, teamProgressAnim_);
        return;
    }
    const auto small = scores.max ? some(static_cast<std::int32_t>(scores.max.get())) : Option<std::int32_t>();
    float leftWidth = 0, rightWidth = 0;
    switch (scores.mode) {
        case GameMode::Deathmatch:
            // The limit stands beside the left figure only, and each side has its own inline
            // sprite.
            leftWidth = setupSideAndGetWidth(true, scores.left, small, None, some(1), "");
            rightWidth = setupSideAndGetWidth(false, scores.right, None, None, some(0), "");
            break;
        case GameMode::Defender:
            leftWidth = setupSideAndGetWidth(true, scores.left, None, None, None, "\n<size=30%>Core HP");
            rightWidth = setupSideAndGetWidth(false, scores.right, None, None, None, "\n<size=30%>Wave");
            break;
        default: {
            // While your team is unknown both flags are false, so both sides get the other team's
            // sprites.
            const bool youAreA = scores.yourTeam && scores.yourTeam.get() == Team::A;
            const bool youAreB = scores.yourTeam && scores.yourTeam.get() == Team::B;
            leftWidth = setupSideAndGetWidth(true, scores.left, small, some(youAreA), None, "");
            rightWidth = setupSideAndGetWidth(false, scores.right, small, some(youAreB), None, "");
            break;
        }
    }
    // NaN-free: a side of 0 gives minus infinity, which max() passes over.
    const float width = std::max({leftWidth, rightWidth, scoreMinWidth});
    // Both sides take the wider one's width, so they differ only by their offsets: needs of 95 and
    // 39 with a minimum of 60 make both 95.
    if (leftScoreRect) leftScoreRect->setSizeWithCurrentAnchors(Axis::Horizontal, width + scoreOffsetLeft);
    if (rightScoreRect) rightScoreRect->setSizeWithCurrentAnchors(Axis::Horizontal, width + scoreOffsetRight);
}

void GameWindow::setProgress(float progress, Handle<Text> text, Handle<Image> image) {
    // The text is clamped to 0 to 100, but the fill amount gets the progress as it is.
    if (text) text->setText(progressText(progress));
    if (image) image->setFillAmount(progress);
}

void GameWindow::pulse(float progress, Handle<Image> fill, vrk::TweenManagerPtr& anim) {
    // Starts at 85% of the limit. The stored tween doubles as the mark that this bar already
    // pulses, so later score changes do not start a second one on the same image.
    if (progress < 0.85f || anim || !fill) return;
    anim = progressAnim(fill);
    anim->play(true);
    // The tween loops for ever, so the tracker is what ends it with the window.
    tracker_.track(anim);
}

vrk::TweenManagerPtr GameWindow::progressAnim(Handle<Image> image) {
    auto tween = vrk::Tweener<void, void>::tweenColorAlpha(image, 1, 0.5f, vrk::Eases::linear, 0.25f);
    return vrk::TweenManagerExts::managed(std::move(tween), vrk::TweenManager::Loop::foreverYoYo(),
                                          vrk::TweenTime::OnUpdate);
}

void GameWindow::playConquestParticle(Vector2 mapPosition, bool yourTeam) {
    const TokenParticle& settings = yourTeam ? conquestParticlesSettingsYourTeam : conquestParticlesSettingsEnemyTeam;
    const Handle<ParticleSystem> effect =
        yourTeam ? conquestParticlesEffectsYourTeam : conquestParticlesEffectsEnemyTeam;
    if (!conquestParticles || !settings.startPosition || !settings.endPosition || !mainCamera_ || !canvasRectT) return;
    // From the map to the screen, and back into the world on the HUD's plane; an overlay's world is the screen.
    const Vector3 screen = mainCamera_->worldToScreenPoint({mapPosition.x, mapPosition.y, 0});
    const float plane = canvasRectT->position().z;
    // Moves the start transform that the settings share between flights, so it must be placed
    // before the settings are handed over below. Depth is counted from the canvas camera: a plane
    // at z = 100 seen from z = -10 is 110 away.
    settings.startPosition->setPosition(
        canvasCamera_
            ? canvasCamera_->screenToWorldPoint({screen.x, screen.y, plane - canvasCamera_->transform().position().z})
            : Vector3(screen.x, screen.y, plane));
    // Captures only the effect's handle, not the window, and checks it again when called, as the
    // effect may be gone by then.
    const auto onLand = [effect](qel::lib::Percentage, Vector3) {
        if (effect) effect->play();
    };
    startRoutine(conquestParticles->animateParticles(TokenParticle::Options(settings), 1, 1, conquestParticlesDuration,
                                                     {}, onLand, &tracker_));
}

// Ends the pulses and the token flights, which would otherwise go on working on the HUD's images.
void GameWindow::onDestroy() { tracker_.Dispose(); }

} // namespace game
