#include "game/match/world/tutorial.h"

#include "game/input/local_input.h"
#include "game/match/camera/character_camera.h"
#include "game/match/camera/kept_in_sight.h"
#include "game/match/hud/match_windows.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/world/channel_mark.h"
#include "game/support/game_test.h"
#include "game/support/shown_characters.h"
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/text/text.h"
#include "platform/engine/window/screen.h"
#include "sim/headless/bot_match.h"
#include "sim/maps/baked_map.h"
#include "sim/maps/game_content.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/commands.h"
#include "sim/systems/modes/bombing_run_system.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// A scheme that only says which devices it has.
class DeviceInput final : public ILocalInput {
public:
    bool touch = false, keyboard = false;
    std::vector<UIElement> highlighted;

    const AtLeastOne& disableUI() const override { return disableUI_; }
    void setHighlightOnButtons(UIElement buttons) override { highlighted.push_back(buttons); }
    void setHighlightOnButton(UIElement, bool) override {}
    void setAutoWeaponPickupProgress(Option<float>) override {}
    void update(const LocalPlayerState&, const Frame&, const Character&) override {}
    void kestrumUpdate() override {}
    bool shouldShowCrosshair() const override { return true; }
    bool hasMouseInput() const override { return keyboard; }
    FP lastAim() const override { return 0; }
    Option<Vector2> aimVisualFeedbackPos() const override { return None; }
    Option<Vector2> crossHairPositionOverride() override { return None; }
    void dtxUpdate(const RangedWeaponDataAsset&) override {}
    void cameraUpdated(const LocalPlayerData&) override {}
    EnabledControlsOverrideOption enabledControlsOverrideOption() const override { return overrides_; }
    void setEnabledControlsOverrideOption(const EnabledControlsOverrideOption& o) override { overrides_ = o; }
    bool hasTouchInput() const override { return touch; }
    bool hasKeyBoardInput() const override { return keyboard; }
    PolledInput pollInput(const DetrixGame&, std::int32_t, Character&, Frame&, const LocalPlayerData&) override {
        return {detrix::Input(), InputFlags::None};
    }

private:
    AtLeastOne disableUI_;
    EnabledControlsOverrideOption overrides_;
};

class TutorialTest : public DatabaseTest {
protected:
    /// The tutorial map's own control, with its lessons.
    Handle<TutorialControl> loadTutorial(const std::string& map = "tutorial") {
        defineMapScenes();
        SceneManager::loadSceneNow(KestrumDB::content().findMap(map)->map->scene);
        step();
        return findObjectOfType<TutorialControl>();
    }

    /// Once the dialog has closed and opened again with it.
    std::string dialogText(const TutorialControl& control) const {
        step(40);
        return control.dialogInstance()->text->text();
    }

    DeviceInput input;
};

TEST_F(TutorialTest, TheFirstStepOfADeviceWithoutTouchSkipsTheTouchSteps) {
    const auto control = loadTutorial();
    ASSERT_TRUE(control);
    struct Case {
        bool touch, replay;
        std::uint16_t step;
        int sent;
    };
    for (const auto& c :
         {Case{false, false, 0, 1}, Case{true, false, 0, 0}, Case{false, true, 0, 0}, Case{false, false, 1, 0}}) {
        input.touch = c.touch;
        input.keyboard = !c.touch;
        int sent = 0;
        control->onTutorialStepStarted({c.step}, input,
                                       [&](const Command& command) {
                                           EXPECT_NE(commandCast<SkipNontouchTutorialSteps>(command), nullptr);
                                           ++sent;
                                       },
                                       c.replay, {});
        EXPECT_EQ(sent, c.sent) << c.touch << c.replay << c.step;
    }
}

TEST_F(TutorialTest, AStepShowsTheTextOfTheDeviceAndAReplayShowsTheTouchText) {
    const auto control = loadTutorial();
    ASSERT_TRUE(control);
    ASSERT_EQ(
        control->steps.size(),
        KestrumDB::content().findMap("tutorial")->extras->kestrumConfigureable.gameModes.tutorial.get().steps.size());
    std::vector<UIElement> hud;
    const HighlightUIElements highlight = [&](UIElement elements) { hud.push_back(elements); };
    const auto send = [](const Command&) {};

    input.keyboard = true;
    control->onTutorialStepStarted({0}, input, send, false, highlight);
    EXPECT_EQ(dialogText(*control), "Press A and D to walk to the arrow.");
    // The step's arrow stands over where it ends until it is done.
    const auto goal = control->steps[0]->endPointEffects->node().find("Goal");
    ASSERT_TRUE(goal);
    EXPECT_TRUE(goal->activeSelf());
    control->onTutorialStepStarted({0}, input, send, true, highlight);
    EXPECT_EQ(dialogText(*control), "Drag the left stick, or press A and D, to walk to the arrow.");
    EXPECT_THAT(hud, ElementsAre(UIElement::MoveJoystick, UIElement::MoveJoystick));
    EXPECT_THAT(input.highlighted, ElementsAre(UIElement::MoveJoystick, UIElement::MoveJoystick));

    std::vector<std::string> analytics;
    control->onTutorialPlayerArrivedAtStepStartTrigger({99}, input, {}, false, highlight);
    control->onTutorialStepEnded(
        {0}, input, [&](const std::string& name) { analytics.push_back(name); }, false, highlight);
    EXPECT_THAT(analytics, IsEmpty()) << "the end of a lesson names no step";
    EXPECT_FALSE(goal->activeSelf());
}

TEST_F(TutorialTest, AHintEndsAfterItsFramesAtTheSimulationRateAndABadIndexIsLogged) {
    const auto control = loadTutorial();
    ASSERT_TRUE(control);
    const auto hint = control->steps[0]->startPointEffects;
    control->onTutorialHint({.stepIndex = 0, .atStart = true, .duration = 90, .simulationRate = 60});
    const auto ring = hint->startEffects.enabledObjects.front();
    EXPECT_TRUE(ring->activeSelf());
    ASSERT_TRUE(hint->playEndEffectsAt());
    EXPECT_NEAR(hint->playEndEffectsAt().get() - Time::time(), 1.5f, 1e-4);
    step(8, 0.125f);
    EXPECT_TRUE(ring->activeSelf());
    step(5, 0.125f);
    EXPECT_FALSE(ring->activeSelf());
    EXPECT_FALSE(hint->playEndEffectsAt());

    // A hint without a rate still ends, as if at 60 frames a second.
    control->onTutorialHint({.stepIndex = 0, .atStart = true, .duration = 30, .simulationRate = 0});
    ASSERT_TRUE(hint->playEndEffectsAt());
    EXPECT_NEAR(hint->playEndEffectsAt().get() - Time::time(), 0.5f, 1e-4);

    control->onTutorialHint({.stepIndex = 77, .atStart = true, .duration = 90, .simulationRate = 60});
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Out of bounds tutorial hint index 77!")));
}

TEST_F(TutorialTest, EveryControlClosesItsDialog) {
    const auto control = loadTutorial();
    ASSERT_TRUE(control);
    control->dialogInstance()->showDialog("Well done!");
    step(40);
    const auto& dialog = control->dialogInstance()->transform();
    ASSERT_GT(dialog.localScale().y, 0.99f);
    TutorialControl::hideEveryDialog();
    step(40);
    EXPECT_LT(dialog.localScale().y, 0.01f);
}

/// In window pixels, y up: what `camera` shows of a box of the world.
Rect shownBy(const Camera& camera, Rect world) {
    return Rect::minMax(camera.worldToScreenPoint({world.min(), 0}).xy(),
                        camera.worldToScreenPoint({world.max(), 0}).xy());
}

Rect shownRect(const RectTransform& rect) {
    const auto corners = rect.worldCorners();
    return Rect::minMax(corners[0].xy(), corners[2].xy()).ordered();
}

// The chase up the gantries of the starting mode's tutorial: the player waits on the lower gantry, where the match's
// camera follows it, and the teacher walks the upper one, over the player's head and on to where it waits. The box of
// the lesson's words stood at the top whatever came behind it, over the teacher's head and name.
TEST_F(TutorialTest, TheDialogStandsClearOfTheTeacherOnTheUpperGantryAtEveryWindowShape) {
    const auto control = loadTutorial("sparring");
    ASSERT_TRUE(control);
    const auto camera = spawn("{position: [43.9, 4.9, -15], tag: MainCamera, Camera: {fieldOfView: 60}}");
    const auto pairs = playablePairs(KestrumDB::content());
    BotMatch match(KestrumDB::content(), BotMatchSettings{pairs.front().first, pairs.front().second, 1});
    for (int i = 0; i < 200; ++i) match.step();
    ShownCharacters shown(match, camera->getComponent<Camera>(),
                          spawn("{CameraShaker: {}}")->getComponent<CameraShaker>());
    ShownCharacters::Shown teacher = shown.show(*match.frame().GetAllCharacters().begin());

    const auto dialog = control->dialogInstance();
    dialog->showDialog(
        "A knocked-out rival is back a moment later. Your teacher is going up the gantries: jump up "
        "after it and knock it out again.");
    const auto& box = *RectTransform::of(dialog->node());
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}) {
        Screen::setWindowSize(width, height);
        // Over the player's head, on its way, and where it waits at the upper gantry's end.
        for (const float x : {43.9f, 45.f, 46.35f, 48.f, 50.f}) {
            SCOPED_TRACE(format("{0}x{1}, the teacher at {2}", width, height, x));
            // Standing on the upper gantry.
            shown.standAt(teacher, {x, 8.9f});
            step(40);
            const auto teacherShown = teacher.binding->shownRect();
            ASSERT_TRUE(teacherShown);
            const Rect teacherRect = shownBy(*camera->getComponent<Camera>(), teacherShown.get());
            const Rect words = shownRect(box);
            ASSERT_GT(words.height, 0) << "the dialog is open";
            EXPECT_FALSE(words.overlaps(teacherRect))
                << "words " << words.ToString() << ", teacher " << teacherRect.ToString();
            EXPECT_GE(words.x, 0);
            EXPECT_LE(words.xMax(), static_cast<float>(width));
        }
        // With the teacher away on the floor, the box is back at its place over the middle.
        shown.standAt(teacher, {34, 0.9f});
        step(40);
        EXPECT_NEAR(shownRect(box).center().x, width / 2.f, 1) << width << "x" << height;
    }
}

// The starting mode's first lesson asks the player to walk up to the teacher, who walks to and fro between the ends of
// the lesson's walk while the player stands where it came in. At 4:3 the far end lay past the picture's right edge,
// the teacher off the screen with nothing pointing to it, and the lesson's arrow over that end too. Under the match's
// camera, following the player at its spawn inside the map's play area, the teacher shows whole at each end of its
// walk, and so does the arrow, at every window shape.
TEST_F(TutorialTest, TheFirstLessonsTeacherShowsBesideThePlayerAtItsSpawnAtEveryWindowShape) {
    const auto control = loadTutorial("sparring");
    ASSERT_TRUE(control);
    const auto& extras = *KestrumDB::content().findMap("sparring")->extras;
    const TutorialSettings& tutorial = extras.kestrumConfigureable.gameModes.tutorial.get();
    ASSERT_FALSE(tutorial.steps.empty());
    ASSERT_FALSE(extras.spawnPoints.empty());
    const auto toVector = [](FPVector2 p) { return Vector2(p.x.asFloat(), p.y.asFloat()); };
    const Vector2 spawnAt = toVector(extras.spawnPoints.front().position);

    const auto rig = instantiate(Resources::require<SceneNode>("templates/match/camera_rig"));
    CharacterCamera::Init following(rig->getComponent<CharacterCamera>());
    const MapSize& size = tutorial.mapSize(PlayersInTeam::_2);
    const Vector2 extents = toVector(size.extents), offset = toVector(size.offset);
    following.setBounds(some(Rect::minMax(offset - extents, offset + extents)));
    const auto pairs = playablePairs(KestrumDB::content());
    BotMatch match(KestrumDB::content(), BotMatchSettings{pairs.front().first, pairs.front().second, 1});
    for (int i = 0; i < 200; ++i) match.step();
    std::vector<Character> characters;
    for (const Character& c : match.frame().GetAllCharacters()) characters.push_back(c);
    ASSERT_GE(characters.size(), 2u);
    ShownCharacters shown(match, following.camera(), spawn("{CameraShaker: {}}")->getComponent<CameraShaker>());
    ShownCharacters::Shown player = shown.show(characters[0]), guide = shown.show(characters[1]);
    const auto goal = control->steps[0]->endPointEffects->node().find("Goal");
    ASSERT_TRUE(goal);
    goal->setActive(true);
    const auto camera = following.camera();
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}) {
        Screen::setWindowSize(width, height);
        const Rect picture(0, 0, static_cast<float>(width), static_cast<float>(height));
        shown.standAt(player, spawnAt + Vector2(0, 0.9f));
        following.updateForCharacter(*player.view, player.at, match.frame(), true);
        const auto drawn = spritesDrawnUnder(*goal->getComponent<KeptInSight>());
        ASSERT_TRUE(drawn);
        const Rect arrow = shownBy(*camera, drawn.get()).ordered();
        EXPECT_TRUE(picture.contains(arrow.min()) && picture.contains(arrow.max()))
            << width << "x" << height << ": the arrow at " << arrow.ToString();
        for (const FPVector2 end : {tutorial.steps[0].startPoint, tutorial.steps[0].endPoint}) {
            SCOPED_TRACE(format("{0}x{1}, the teacher at {2}", width, height, toVector(end).ToString()));
            shown.standAt(guide, toVector(end));
            step();
            const auto body = guide.binding->shownBody();
            ASSERT_TRUE(body);
            const Rect seen = shownBy(*camera, body.get()).ordered();
            EXPECT_TRUE(picture.contains(seen.min()) && picture.contains(seen.max())) << seen.ToString();
        }
    }
}

// The intro's range: the player stands before the target's shutter, where the match's camera follows it, and the
// target hangs high on that shutter. At 16:9 the box of the lesson's words stood over the target's top half, and a
// press there, to aim at it, reached the box and not the match.
TEST_F(TutorialTest, TheDialogStandsClearOfTheLessonsTargetAtEveryWindowShape) {
    const auto control = loadTutorial();
    ASSERT_TRUE(control);
    const auto camera = spawn("{position: [49, 4.9, -15], tag: MainCamera, Camera: {fieldOfView: 60}}");
    Handle<ChannelMark> target;
    for (const auto& mark : ChannelMark::instances().snapshot())
        if (mark->name == "target" && mark->step && mark->drawnRect() && mark->drawnRect().get().x < 60) target = mark;
    ASSERT_TRUE(target) << "the range's target";

    const auto dialog = control->dialogInstance();
    const auto& box = *RectTransform::of(dialog->node());
    for (const char* words : {"Drag the right stick to aim, and let go to shoot. Then walk on to the arrow.",
                              "Aim at the target with the right stick and let go to shoot, or aim with the mouse and "
                              "click. Break it to get through."}) {
        dialog->showDialog(words);
        for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}) {
            Screen::setWindowSize(width, height);
            // Down from the thin floors, on to the shutter of the range, and up to the arrow before the target.
            for (const float x : {45.f, 47.f, 49.f, 51.f, 53.f}) {
                SCOPED_TRACE(format("{0}x{1}, the camera at {2}: {3}", width, height, x, words));
                camera->transform().setPosition({x, 4.9f, -15});
                step(40);
                const Rect shown = shownBy(*camera->getComponent<Camera>(), target->drawnRect().get());
                const Rect said = shownRect(box);
                ASSERT_GT(said.height, 0) << "the dialog is open";
                EXPECT_FALSE(said.overlaps(shown)) << "words " << said.ToString() << ", target " << shown.ToString();
                EXPECT_GE(said.x, 0);
                EXPECT_LE(said.xMax(), static_cast<float>(width));
            }
        }
    }
}

TEST_F(TutorialTest, HidingThenShowingLeavesTheNewText) {
    const auto control = loadTutorial();
    ASSERT_TRUE(control);
    EffectsForTutorialBase effects;
    effects.hideDialog = true;
    effects.displayDialog = some(std::string("Next!"));
    effects.play({}, control->dialogInstance().operator->());
    EXPECT_EQ(dialogText(*control), "Next!");
}

TEST_F(TutorialTest, AModesExplanationReadsTheMatchForTheTeamItTeaches) {
    using Effects = TutorialGameModeEffects;
    const auto match = [](const char* map, GameMode mode) {
        auto played = std::make_unique<BotMatch>(KestrumDB::content(), BotMatchSettings{map, mode, 3});
        played->step();
        return played;
    };
    const auto firstOf = [](Frame& f, Team team) {
        for (const Character& c : f.GetAllCharacters())
            if (c.team == NullableTeam(team)) return c.entityRef();
        return EntityRefCharacter::None;
    };

    // Capture the flag: team B carries off team A's flag.
    const auto ctf = match("foundry", GameMode::CaptureTheFlag);
    auto& ctfFrame = const_cast<Frame&>(ctf->frame());
    FrameExts::flagOwner(ctfFrame, Team::A) = firstOf(ctfFrame, Team::B);
    Effects::CaptureTheFlagTutorial flags;
    flags.myTeam = Team::A;
    EXPECT_EQ(Effects::flagsTaken(ctfFrame, flags), (std::pair{true, false}));
    flags.myTeam = Team::B;
    EXPECT_EQ(Effects::flagsTaken(ctfFrame, flags), (std::pair{false, true}));

    // Payload: both teams at the cart, whoever moves it.
    const auto payload = match("foundry", GameMode::Payload);
    auto& cart = const_cast<Frame&>(payload->frame()).Global().gameModeState.payload();
    cart.teamACount = 1;
    cart.teamBCount = 2;
    EXPECT_EQ(Effects::payloadState(payload->frame(), Team::A), Effects::PayloadTutorial::State::BothOwn);

    // Harvest: rings held by team A count as the enemy's for team B only.
    const auto harvest = match("canopy", GameMode::Harvest);
    auto& harvestFrame = const_cast<Frame&>(harvest->frame());
    EXPECT_FALSE(Effects::enemyHasRings(harvestFrame, Team::B));
    harvestFrame.GetCharacter(firstOf(harvestFrame, Team::A))->stats(harvestFrame).counter1 = 3;
    EXPECT_TRUE(Effects::enemyHasRings(harvestFrame, Team::B));
    EXPECT_FALSE(Effects::enemyHasRings(harvestFrame, Team::A));

    // Bombing run: whoever carries the ball, for the carrier's team and for the other.
    const auto bombing = match("foundry", GameMode::BombingRun);
    const Character* carrier = nullptr;
    for (int i = 0; i < 3600 && !carrier; ++i) {
        bombing->step();
        const auto* settings = FrameExts::isBombingRun(bombing->frame());
        ASSERT_NE(settings, nullptr);
        carrier = GameModeBombingRunSystem::ballState(bombing->frame(), *settings).character;
    }
    ASSERT_NE(carrier, nullptr) << "a bot picks the ball up within two minutes";
    Effects::BombingRunTutorial ball;
    ball.teleportToBall = SceneNode::create("Ball")->transform();
    ball.myTeam = carrier->team.value();
    EXPECT_EQ(Effects::bombingRunState(bombing->frame(), ball), Effects::BombingRunTutorial::State::YouHaveTheBall);
    EXPECT_NEAR(ball.teleportToBall->position().x, carrier->transform2D.position.x.asFloat(), 1e-4);
    ball.myTeam = TeamExts::enemyTeam(ball.myTeam);
    EXPECT_EQ(Effects::bombingRunState(bombing->frame(), ball),
              Effects::BombingRunTutorial::State::SomeoneElseHasTheBall);
}

} // namespace
} // namespace game
