/*
 * Fills and drives the match's windows: the finish window and live scoreboard, the catch-up
 * progress, the settings and the tutorial dialog. Scoreboard and finish window share one fill,
 * init(); the finish screen's Init runs the enable events before it and the result's events and
 * particles after it. The settings read and write one stored sensitivity, and its label follows
 * that value, not the slider. The dialog plays one tween backwards and forwards to swap its text,
 * while lateUpdate() slides it sideways off what it must not hide.
 */
#include "game/match/hud/match_windows.h"

#include <cmath>

#include "core/text/format.h"
#include "game/screens/rewards/progress_bars.h"
#include "game/utils/playable_director_utils.h"
#include "platform/engine/animation/timeline.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/ui/controls/selectable.h"
#include "platform/engine/ui/controls/slider.h"
#include "platform/engine/window/screen.h"
#include "sim/state/entities/character.h"
#include "toolkit/async/async.h"
#include "toolkit/async/time_context.h"
#include "toolkit/prefs/pref_backend.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace game {
namespace {

/// What the tutorial's dialog keeps between itself, what it must not hide and the window's edges, in its canvas's
/// units.
constexpr float clearance = 16;
/// The share of its way to a clear place that the dialog glides in a second.
constexpr float glideRate = 15;

} // namespace

std::string OldFinishedGameWindow::scoreLine(std::string_view pattern, Color teamA, Color teamB,
                                             std::int32_t teamAScore, std::int32_t teamBScore) {
    return format(pattern, hexRGB(teamA), hexRGB(teamB), teamAScore, teamBScore);
}

// Team A's score stays first whoever watches; only the colours change sides. For a viewer on team
// B at 3 to 1, the 3 takes scoreEnemyTeam and the 1 takes scoreMyTeam.
void OldFinishedGameWindow::setTeamScore(std::int32_t teamAScore, std::int32_t teamBScore, Team myTeam) {
    if (!scoreText) return;
    scoreText->setText(scoreLine(scoreTextTemplate, myTeam == Team::A ? scoreMyTeam : scoreEnemyTeam,
                                 myTeam == Team::B ? scoreMyTeam : scoreEnemyTeam, teamAScore, teamBScore));
}

void OldFinishedGameWindow::setParticlesActive(const std::vector<Handle<ParticleSystem>>& systems, bool active) {
    for (const auto& system : systems) {
        if (system) system->node().setActive(active);
    }
}

// Sets the lists, the exit button and the loading display anew on each call; the single-player
// branch below then hides both lists again.
void OldFinishedGameWindow::init(bool isTeamBased, const std::vector<MatchPlayerData>& players, const Character* local,
                                 std::int32_t teamAScore, std::int32_t teamBScore, GameMode mode, bool isScoreboard,
                                 const RankIcon& rankIconFor, bool showLevel, bool useSinglePlayerUI,
                                 bool showBotIcons) {
    if (teamAScoreList) teamAScoreList->node().setActive(true);
    if (teamBScoreList) teamBScoreList->node().setActive(isTeamBased);
    if (exitGame) exitGame->setActive(false);
    if (loadingDisplay) loadingDisplay->setActive(false);
    node().setActive(true);
    if (isScoreboard) {
        if (director) {
            // Moving to the end and evaluating applies the entrance's final pose at once, without
            // playing it.
            director->setTime(director->duration());
            director->evaluate();
            // The pose stays as the events below leave it.
            director->pause();
        }
        CodeEventExts::invoke(onPauseEvents);
    }
    // All three groups start off. The finish screen turns on the group for its result after this
    // call, so the two must keep that order.
    setParticlesActive(particlesVictory, false);
    setParticlesActive(particlesDraw, false);
    setParticlesActive(particlesDefeat, false);
    SceneNodeStateExts::apply(tutorialStates, useSinglePlayerUI);

    const bool showScore = mode != GameMode::Deathmatch;
    // Three cases: single player shows no lists, a team match with a known local team fills both
    // lists and the score, and the rest fill list A alone with None as its team. A team match
    // whose local player has no character or no team also takes the last case.
    if (useSinglePlayerUI) {
        if (teamAScoreList) teamAScoreList->node().setActive(false);
        if (teamBScoreList) teamBScoreList->node().setActive(false);
    } else if (isTeamBased && local && local->team.isSome()) {
        const Team myTeam = local->team.value();
        setTeamScore(teamAScore, teamBScore, myTeam);
        if (teamAScoreList)
            teamAScoreList->set(players, myTeam == Team::A, showScore, rankIconFor, showLevel, showBotIcons,
                                some(Team::A));
        if (teamBScoreList)
            teamBScoreList->set(players, myTeam == Team::B, showScore, rankIconFor, showLevel, showBotIcons,
                                some(Team::B));
    } else if (teamAScoreList) {
        teamAScoreList->set(players, false, showScore, rankIconFor, showLevel, showBotIcons, None);
    }
    if (mainPanelBackground) mainPanelBackground->setActive(!useSinglePlayerUI);
    if (score) score->setActive(!useSinglePlayerUI && isTeamBased);
}

// Needs a live `backing`, which is dereferenced at once. What must be undone later goes into
// tracker_, so Dispose() ends both the click handler and the test mode's delayed exit.
OldFinishedGameWindow::Init::Init(Handle<OldFinishedGameWindow> backing, bool isTeamBased,
                                  const std::vector<MatchPlayerData>& players, const Character* local, bool isTestMode,
                                  MatchFinished::WinStatus matchResult, std::int32_t teamAScore,
                                  std::int32_t teamBScore, GameMode mode, const RankIcon& rankIconFor, bool showLevels,
                                  bool useSinglePlayerUI, bool showBotIcons)
    : backing_(backing) {
    OldFinishedGameWindow& w = *backing_;
    CodeEventExts::invoke(w.onEnableEvents);
    if (w.exitGame) {
        if (const auto button = w.exitGame->getComponent<kestrum::Button>()) {
            // The handler holds its own copy of the subject and not `this`, so it doesn't point
            // back into this object.
            clickToken_ = button->onClick.add([subject = exitGame_] { subject.push(Unit()); });
            // The button is checked again at disposal, because the scene may have destroyed it by
            // then.
            tracker_.track([button, token = clickToken_] {
                if (button) button->onClick.remove(token);
            });
        }
    }
    w.init(isTeamBased, players, local, teamAScore, teamBScore, mode, false, rankIconFor, showLevels, useSinglePlayerUI,
           showBotIcons);
    using WinStatus = MatchFinished::WinStatus;
    // An unknown status fails here, after the window has been filled but before any particles are
    // turned on.
    switch (matchResult) {
        case WinStatus::Won: CodeEventExts::invoke(w.onWinEvents); break;
        case WinStatus::Lost: CodeEventExts::invoke(w.onLoseEvents); break;
        case WinStatus::Draw: CodeEventExts::invoke(w.onDrawEvents); break;
        default:
            fail<ArgumentOutOfRangeException>("Specified argument was out of the range of valid values: {0}",
                                              "matchResult");
    }
    setParticlesActive(w.particlesVictory, matchResult == WinStatus::Won);
    setParticlesActive(w.particlesDraw, matchResult == WinStatus::Draw);
    setParticlesActive(w.particlesDefeat, matchResult == WinStatus::Lost);
    // In test mode the exit is pushed after five seconds, just as a click would push it. Unscaled
    // time keeps the delay running when the game's time scale is zero.
    if (isTestMode) {
        tracker_.track(ASync::WithDelay(
            qel::lib::Duration::fromSeconds(5), [subject = exitGame_] { subject.push(Unit()); },
            TimeContext::unscaledTime()));
    }
}

// What is hidden and shown comes from the window's exitButtonClicked states, not from exitGame and
// loadingDisplay directly.
void OldFinishedGameWindow::Init::hideExitGameAndShowLoading() { backing_->exitButtonClicked.apply(); }

// The text is rounded down, so 100% appears only once progress reaches 1: 0.999 reads 99%. The bar
// itself gets the unrounded value.
void ReconnectingWindow::setProgress(float progress) {
    if (progressBar)
        progressBar->setProgress(format("{0}%", static_cast<std::int32_t>(std::floor(progress * 100))), progress);
}

// Created on the first call and never deleted, so references to it stay valid through static
// destruction at exit.
PrefVal<std::int32_t>& SettingsWindow::mouseSensitivityVal() {
    static auto* value = new PrefVal<std::int32_t>(PrefValStorage::player().integer("mouse-sensitivity", 40));
    return *value;
}

// Returns a reference so that the menus can assign the function. Test it before calling: an empty
// std::function throws.
PlaygroundArmoryHook::Factory& PlaygroundArmoryHook::factory() {
    static auto* factory = new Factory;
    return *factory;
}

namespace {

// Makes `action` the button's one handler from this file. A token of 0 means none was added yet;
// otherwise the earlier handler goes first, or one click would run both the old and the new
// action.
void offer(const Handle<kestrum::Button>& button, std::uint64_t& token, std::function<void()> action) {
    if (!button) return;
    if (token) button->onClick.remove(token);
    button->node().setActive(true);
    token = button->onClick.add(std::move(action));
}

} // namespace

void SettingsWindow::offerArmory(std::function<void()> open) { offer(armory, armoryToken_, std::move(open)); }

void SettingsWindow::offerLeave(std::function<void()> ask) { offer(leave, leaveToken_, std::move(ask)); }

void SettingsWindow::awake() {
    if (resume) resumeToken_ = resume->onClick.add([subject = onResumeClick_] { subject.push(Unit()); });
    if (_mouseSensitivity) {
        // The slider takes the stored value silently, so showing the window doesn't itself count
        // as a change.
        _mouseSensitivity->setValueWithoutNotify(static_cast<float>(mouseSensitivityVal().value()));
        // Each change is rounded to a whole number, stored and saved at once. With the default
        // rounding mode halves go to the even neighbour: 40.5 gives 40 and 41.5 gives 42.
        sliderToken_ = _mouseSensitivity->onValueChanged.add([](float value) {
            mouseSensitivityVal().setValue(static_cast<std::int32_t>(std::nearbyint(value)));
            DevicePrefsBackend::instance()->save();
        });
    }
    // A value set from elsewhere updates this label too, but doesn't move the slider. The callback
    // uses `this`, so tracker_ must be disposed before the window goes.
    mouseSensitivityVal().subscribe(tracker_, [this](std::int32_t value) {
        if (mouseSensitivityValue) mouseSensitivityValue->setText(format("{0}", value));
    });
}

// Checked on each update, so the slider and its number come and go as a mouse is plugged in or
// out.
void SettingsWindow::update() {
    const bool mouse = Input::settings().mousePresent;
    if (_mouseSensitivity) _mouseSensitivity->node().setActive(mouse);
    if (mouseSensitivityValue) mouseSensitivityValue->node().setActive(mouse);
}

void SettingsWindow::onDestroy() {
    if (resume) resume->onClick.remove(resumeToken_);
    // These two tokens stay 0 unless the button was offered, while resume's is set in awake()
    // whenever the button exists.
    if (armory && armoryToken_) armory->onClick.remove(armoryToken_);
    if (leave && leaveToken_) leave->onClick.remove(leaveToken_);
    if (_mouseSensitivity) _mouseSensitivity->onValueChanged.remove(sliderToken_);
    tracker_.Dispose();
}

// home_ is read once, before lateUpdate() moves the dialog, and stays the place that it returns
// to.
void TutorialDialog::awake() {
    if (director) tween_ = PlayableDirectorUtils::toTween(director);
    if (const auto* rect = RectTransform::of(node())) home_ = rect->anchoredPosition();
}

// Works in window pixels and moves the dialog sideways only: finds where its left edge is and
// would be at home, picks a goal for that edge, then glides part of the way there.
void TutorialDialog::lateUpdate() {
    auto* rect = RectTransform::of(node());
    const auto camera = Camera::main();
    if (!keepClearOf || !rect || !camera) return;
    // In the window's pixels, y up: the world of an overlay is the screen. Its timeline opens it downwards from its
    // top, so that its height is the open one.
    const float perUnit = transform().lossyScale().x;
    const Vector2 size = rect->rect().size() * perUnit;
    float left = math::infinity, top = -math::infinity;
    for (const auto& corner : rect->worldCorners()) left = std::min(left, corner.x), top = std::max(top, corner.y);
    // Takes the current shift from home back off the left edge. With 2 pixels per unit, a left
    // edge at 500 and a shift of 30 units, home is at 440.
    const float now = left, home = left - (rect->anchoredPosition().x - home_.x) * perUnit;
    const float margin = clearance * perUnit;

    std::vector<Rect> covered;
    for (const Rect& world : keepClearOf()) {
        const Vector3 low = camera->worldToScreenPoint({world.min(), 0});
        const Vector3 high = camera->worldToScreenPoint({world.max(), 0});
        // Ordered again because the projected corners may swap sides.
        const Rect shown = Rect::minMax(low.xy(), high.xy()).ordered();
        // The dialog keeps its height in the window, so only what reaches into its open vertical
        // band, margin included, can ever be covered.
        if (shown.yMax() > top - size.y - margin && shown.y < top + margin) covered.push_back(shown);
    }
    // Sums the covered widths in pixels for a left edge at `at`; areas that overlap each other
    // count twice. A dialog 200 wide at 100 with margin 16 spans 84 to 316, so an area from 300 to
    // 400 adds 16.
    const auto hidden = [&](float at) {
        float sum = 0;
        for (const Rect& r : covered)
            sum += std::max(0.f, std::min(at + size.x + margin, r.xMax()) - std::max(at - margin, r.x));
        return sum;
    };
    // A dialog too wide for the window is held at the left margin; without the max, std::clamp
    // would get a lower bound above its upper one, which is undefined.
    const float lowest = margin, highest = std::max(lowest, static_cast<float>(Screen::width()) - margin - size.x);
    const auto within = [&](float at) { return std::clamp(at, lowest, highest); };
    // At its place when that is clear, else where it stands when that is, else the nearest that hides the least.
    float goal = home;
    if (hidden(home) > 0) {
        goal = within(now);
        std::vector<float> places{goal};
        // Tries the spots just left and right of each area. For one from 300 to 400, width 200 and
        // margin 16, these are 84 and 416, where that area adds nothing.
        for (const Rect& r : covered)
            places.insert(places.end(), {within(r.x - margin - size.x), within(r.xMax() + margin)});
        // Fewer covered pixels win; on a tie the spot nearer to the present one does, so the
        // dialog doesn't wander between equal places.
        for (const float at : places) {
            const float a = hidden(at), b = hidden(goal);
            if (a < b || (a == b && std::abs(at - now) < std::abs(goal - now))) goal = at;
        }
    }
    // At 60 frames a second each frame covers a quarter of what remains. The cap at 1 makes a long
    // frame land on the goal instead of beyond it.
    const float step = std::min(1.f, Time::unscaledDeltaTime() * glideRate);
    // Turns pixels back into canvas units. From 500 towards 440 with a step of 0.25 the edge goes
    // to 485, so at 2 pixels per unit the shift shrinks from 30 to 22.5.
    rect->setAnchoredPosition({home_.x + (now + (goal - now) * step - home) / perUnit, home_.y});
}

// The end callback captures `this` and uses tween_, so it is dropped before the tween is disposed.
void TutorialDialog::onDestroy() {
    animationTracker_.Dispose();
    if (tween_) tween_->Dispose();
}

// The text changes only once the dialog has closed, so the old message doesn't change in view.
// Without a timeline it changes at once.
void TutorialDialog::showDialog(const std::string& message) {
    if (!tween_) {
        if (text) text->setText(message);
        return;
    }
    // Close first: backwards from wherever the dialog stands.
    tween_->resume(false);
    // Drops the swap still waiting from an earlier call, so of several quick messages the last one
    // shows.
    animationTracker_.Dispose();
    // For the next end only.
    auto fired = std::make_shared<bool>(false);
    tween_->onEnd().subscribe(animationTracker_, [this, fired, message](const TweenCallback::Event&) {
        // Opening ends with an event as well; without this flag it would set the text and resume
        // the tween again.
        if (*fired) return;
        *fired = true;
        if (text) text->setText(message);
        tween_->resume(true);
    });
}

// A waiting message is dropped before closing, else the end of the closing would open the dialog
// again.
void TutorialDialog::hideDialog() {
    animationTracker_.Dispose();
    if (tween_) tween_->resume(false);
}

} // namespace game
