#include <cmath>
#include <functional>

#include "game/character/character_view.h"
#include "game/input/controls/game_ui.h"
#include "game/input/local_input.h"
#include "game/input/touch_input.h"
#include "game/match/camera/character_camera.h"
#include "game/match/camera/kept_in_sight.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/world/mode_objects.h"
#include "game/match/world/tutorial.h"
#include "game/support/game_test.h"
#include "game/support/shown_characters.h"
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/input/input.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"
#include "sim/headless/bot_match.h"
#include "sim/maps/game_content.h"
#include "sim/state/frame.h"

namespace game {
namespace {

/// Where each character stands in one frame of a walk, in world units (feet), and whether the player holds fire.
struct Moment {
    Vector2 player, teacher;
    bool standing = false, firing = false;
};

/// How the view moved over a walk, in the picture's pixels.
struct Movement {
    /// The largest move between two frames of a point of the floor.
    float largestStep = 0;
    /// Turns back and forth of the easing's move off the followed place, on either axis, while the player stands.
    int turnsWhileStanding = 0;
    /// The frame of the largest step.
    int largestAt = -1;
    /// The largest of the easing's moves off the followed place.
    float largestMove = 0;
};

/// Counts turns of one axis of a value that moves by more than `slack` pixels the other way from its last extreme.
class Turns {
public:
    explicit Turns(float slack) : slack_(slack) {}

    /// True when `value` turns.
    bool add(float value) {
        if (!started_) {
            extreme_ = value;
            started_ = true;
            return false;
        }
        if (direction_ == 0) {
            if (std::abs(value - extreme_) > slack_) {
                direction_ = value > extreme_ ? 1 : -1;
                extreme_ = value;
            }
            return false;
        }
        if ((value - extreme_) * static_cast<float>(direction_) > 0) {
            extreme_ = value;
            return false;
        }
        if (std::abs(value - extreme_) <= slack_) return false;
        direction_ = -direction_;
        extreme_ = value;
        return true;
    }
    /// A new stretch: the direction before counts no more.
    void restart() { started_ = false, direction_ = 0; }

private:
    float slack_, extreme_ = 0;
    bool started_ = false;
    int direction_ = 0;
};

/// The starting mode's maps with their lessons, the shipped touch controls and camera rig, and two characters of a
/// bot match shown as the match shows them: the player, followed, and its teacher. The camera is fed what covers the
/// picture and what the player must see as the match's controller feeds it.
class CalmViewTest : public DatabaseTest {
protected:
    void load(const std::string& map) {
        defineMapScenes();
        SceneManager::loadSceneNow(KestrumDB::content().findMap(map)->map->scene);
        step();
        control = findObjectOfType<TutorialControl>();
        const auto& extras = *KestrumDB::content().findMap(map)->extras;
        const MapSize& size = extras.kestrumConfigureable.gameModes.tutorial.get().mapSize(PlayersInTeam::_2);
        const auto toVector = [](FPVector2 p) { return Vector2(p.x.asFloat(), p.y.asFloat()); };
        bounds = Rect::minMax(toVector(size.offset) - toVector(size.extents),
                              toVector(size.offset) + toVector(size.extents));
        const auto pairs = playablePairs(KestrumDB::content());
        match = std::make_unique<BotMatch>(KestrumDB::content(),
                                           BotMatchSettings{pairs.front().first, pairs.front().second, 1});
        for (int i = 0; i < 200; ++i) match->step();
        input = std::make_unique<LocalInputSO::Init>(*Resources::require<LocalInputSO>("data/match/local_input"),
                                                     LocalInputSO::Args{false, nullptr});
        touch = input->maybeTouchInput();
    }

    /// Plays `walk` frame by frame at 60 a second under a new rig, with the easing or without it.
    Movement play(const std::vector<Moment>& walk, bool easing, const std::function<void(int frame)>& each = {}) {
        const auto rig = instantiate(Resources::require<SceneNode>("templates/match/camera_rig"));
        CharacterCamera::Init following(rig->getComponent<CharacterCamera>());
        following.setBounds(some(bounds));
        following.setEasing(easing);
        following.setCoveredOnScreen([this] { return touch->coveredOnScreen(); });
        following.setKeptInSight([](const CharacterView& followed, Rect near) {
            return KeptInSight::shownBesides(followed.binding(), some(near));
        });
        ShownCharacters shown(*match, following.camera(), spawn("{CameraShaker: {}}")->getComponent<CameraShaker>());
        std::vector<Character> characters;
        for (const Character& c : match->frame().GetAllCharacters()) characters.push_back(c);
        EXPECT_GE(characters.size(), 2u);
        ShownCharacters::Shown player = shown.show(characters[0]), teacher = shown.show(characters[1]);
        const auto cam = following.camera();
        Movement moved;
        Option<Vector2> floorBefore;
        Turns across(1), upright(1);
        bool fired = false;
        for (std::size_t i = 0; i < walk.size(); ++i) {
            const Moment& m = walk[i];
            shown.standAt(player, m.player);
            shown.standAt(teacher, m.teacher);
            if (m.firing != fired) {
                if (m.firing) InputFeed::mouseMove(screenPointOf(touch->ranged->node()));
                InputFeed::key(KeyCode::Mouse0, m.firing);
                fired = m.firing;
            }
            step(1);
            touch->getPlayInput(player.at, const_cast<Frame&>(match->frame()), {});
            following.updateForCharacter(*player.view, player.at, match->frame(), i == 0);
            if (each) each(static_cast<int>(i));
            // A point of the floor under the player's first place, as a recording tracks the floor's line.
            const Vector2 floor = cam->worldToScreenPoint({walk.front().player.x, 0, 0}).xy();
            if (floorBefore) {
                const float stepped = (floor - floorBefore.get()).magnitude();
                if (stepped > moved.largestStep) {
                    moved.largestStep = stepped;
                    moved.largestAt = static_cast<int>(i);
                }
            }
            floorBefore = some(floor);
            // The easing's move off the followed place, in pixels.
            const float depth = -rig->transform().position().z;
            const Vector2 perUnit(
                static_cast<float>(Screen::width()) /
                    (cam->viewportToWorldPoint({1, 0.5f, depth}).x - cam->viewportToWorldPoint({0, 0.5f, depth}).x),
                static_cast<float>(Screen::height()) /
                    (cam->viewportToWorldPoint({0.5f, 1, depth}).y - cam->viewportToWorldPoint({0.5f, 0, depth}).y));
            const Vector2 offset =
                (rig->transform().localPosition().xy() - following.positionSmoothing.state.xy()) * perUnit;
            moved.largestMove = std::max(moved.largestMove, offset.magnitude());
            if (!m.standing) {
                across.restart();
                upright.restart();
                continue;
            }
            if (across.add(offset.x)) ++moved.turnsWhileStanding;
            if (upright.add(offset.y)) ++moved.turnsWhileStanding;
        }
        if (fired) InputFeed::key(KeyCode::Mouse0, false);
        destroy(*player.binding);
        destroy(*teacher.binding);
        destroy(*rig);
        step();
        return moved;
    }

    Handle<TutorialControl> control;
    Rect bounds;
    std::unique_ptr<BotMatch> match;
    std::unique_ptr<LocalInputSO::Init> input;
    Handle<TouchInput> touch;
};

/// Units a second: a character's run, and a teacher's walk.
constexpr float runSpeed = 9, walkSpeed = 3;

/// Appends `seconds` of frames of the player running from where it stands to `to` (standing once there), while the
/// teacher walks to and fro between `teacherFrom` and `teacherUntil`.
void walkTo(std::vector<Moment>& walk, float to, float seconds, Vector2 teacherFrom, Vector2 teacherUntil,
            bool firing = false) {
    const Vector2 start = walk.back().player;
    const float span = (teacherUntil - teacherFrom).magnitude();
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
        Moment m = walk.back();
        const float dx = to - m.player.x;
        const float stride = runSpeed / 60;
        m.player.x += std::abs(dx) <= stride ? dx : std::copysign(stride, dx);
        m.standing = m.player.x == to && start.x == to;
        m.firing = firing;
        // The teacher's walk, there and back.
        const float along = std::fmod(static_cast<float>(walk.size()) * walkSpeed / 60, 2 * span);
        m.teacher = teacherFrom + (teacherUntil - teacherFrom) * ((along < span ? along : 2 * span - along) / span);
        walk.push_back(m);
    }
}

// The sparring hall's first lesson: the player comes in and stands at the entrance for eight seconds while the teacher
// walks to and fro at the end of the lesson's walk, in and out of the reach of the buttons at 4:3. The view went up and
// down by a third of the picture again and again, and jumped 130 pixels between two frames, as the easing chose
// anew each frame where the teacher or the lesson's arrow lay clear. Now the view moves no faster than the following
// does while the player runs, and does not turn back and forth while the player stands.
TEST_F(CalmViewTest, TheViewHoldsStillWhileThePlayerStandsBesideTheWalkingTeacher) {
    load("sparring");
    ASSERT_TRUE(control);
    const auto goal = control->steps[0]->endPointEffects->node().find("Goal");
    ASSERT_TRUE(goal);
    goal->setActive(true);
    const auto& extras = *KestrumDB::content().findMap("sparring")->extras;
    const Vector2 spawnAt(extras.spawnPoints.front().position.x.asFloat(),
                          extras.spawnPoints.front().position.y.asFloat() + 0.9f);
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}}) {
        SCOPED_TRACE(format("{0}x{1}", width, height));
        Screen::setWindowSize(width, height);
        step(2);
        std::vector<Moment> walk{{spawnAt - Vector2(3, 0), {12, 0.9f}}};
        walkTo(walk, spawnAt.x, 1, {12, 0.9f}, {16.5f, 0.9f});
        walkTo(walk, spawnAt.x, 8, {12, 0.9f}, {16.5f, 0.9f});
        walkTo(walk, spawnAt.x + 4, 1, {12, 0.9f}, {16.5f, 0.9f});
        walkTo(walk, spawnAt.x + 4, 3, {12, 0.9f}, {16.5f, 0.9f});
        const Movement follow = play(walk, false), eased = play(walk, true);
        EXPECT_GT(follow.largestStep, 1) << "the following moves while the player runs";
        EXPECT_LE(eased.largestStep, follow.largestStep) << "at frame " << eased.largestAt;
        EXPECT_EQ(eased.turnsWhileStanding, 0);
        EXPECT_GT(eased.largestMove, 1) << "the easing answers what comes by the controls";
    }
}

// The intro's outpost, with the teacher walking its lesson beside it: the player walks onto it, stands on it while it
// is taken and presses the fire button there, walks right out of it and back onto it. The view went down 90 pixels in
// five frames and up again while the player stood, moved by whole buttons between two frames at the press and as the
// player left, and answered the outpost's ground of the new owner afresh. Now it moves no faster than the following
// does while the player runs and does not turn back and forth while the player stands.
TEST_F(CalmViewTest, TheViewHoldsStillAsThePlayerWalksOntoTheOutpostTakesItAndLeavesIt) {
    load("tutorial");
    const auto outpost = findObjectOfType<ConquestOutpost>();
    ASSERT_TRUE(outpost);
    ConquestOutpost::Init shown(outpost, [](std::int32_t, Vector2, IndicatorType) {});
    const float at = outpost->transform().position().x;
    const Vector2 from(at - 7, 0.9f), until(at, 0.9f);
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}}) {
        SCOPED_TRACE(format("{0}x{1}", width, height));
        Screen::setWindowSize(width, height);
        step(2);
        std::vector<Moment> walk{{{at - 10, 0.9f}, from}};
        walkTo(walk, at, 1.5f, from, until);
        walkTo(walk, at, 1, from, until);
        walkTo(walk, at, 1, from, until, true);
        walkTo(walk, at, 2, from, until);
        walkTo(walk, at + 6, 1, from, until);
        walkTo(walk, at + 6, 2, from, until);
        walkTo(walk, at, 1, from, until);
        walkTo(walk, at, 2, from, until);
        // Taken as the player has stood on it for a second and a half.
        const int takenAt = 150;
        const auto play = [&](bool easing) {
            shown.update(ConquestOutpost::Owner::NoOne, 0, false, ConquestOutpost::Owner::NoOne);
            return this->play(walk, easing, [&](int frame) {
                if (frame == takenAt)
                    shown.update(ConquestOutpost::Owner::YourTeam, 1, true, ConquestOutpost::Owner::NoOne);
            });
        };
        const Movement follow = play(false), eased = play(true);
        EXPECT_GT(follow.largestStep, 1) << "the following moves while the player runs";
        EXPECT_LE(eased.largestStep, follow.largestStep) << "at frame " << eased.largestAt;
        EXPECT_EQ(eased.turnsWhileStanding, 0);
        EXPECT_GT(eased.largestMove, 1) << "the easing answers what comes by the controls";
    }
}

} // namespace
} // namespace game
