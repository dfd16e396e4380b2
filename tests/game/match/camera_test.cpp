#include "game/input/controls/game_ui.h"
#include "game/input/controls/joystick.h"
#include "game/input/touch_input.h"
#include "game/match/camera/character_camera.h"
#include "game/match/camera/crosshair.h"
#include "game/match/camera/kept_in_sight.h"
#include "game/match/camera/vision_system.h"
#include "game/match/player/camera_shake_controller.h"
#include "game/match/world/mode_objects.h"
#include "game/support/game_test.h"
#include "game/support/shown_characters.h"
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/window/screen.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"

namespace game {
namespace {

using Smoothing = CharacterCamera::SmoothingParams;
using Type = CharacterCamera::SmoothingType;

TEST(CameraSmoothingTest, EachKindEasesTowardsTheTargetAndAResetJumps) {
    struct Case {
        Type type;
        float value, dt, expectedX;
    };
    const Case cases[] = {
        {Type::Lerp, 2, 0.25f, 5},        // half of the way
        {Type::Lerp, 2, 0, 0},            // no time, no change
        {Type::SmoothDamp, 0.3f, 0, 0},   //
        {Type::Damp, 1, 1, 9.9f},         // a hundredth of the way is left after the smooth time
        {Type::Damp, 0.5f, 1, 9.999f},    // and a ten-thousandth after twice that
        {Type::Damp, 1, 0, 0},            // no time, no change
        {Type::Damp, 0.00005f, 0.1f, 10}, // a smooth time that small is there at once
    };
    for (const Case& c : cases) {
        Smoothing::Init channel(Smoothing{c.type, Vector3(c.value, c.value, c.value)});
        channel.update({10, 0, 0}, false, c.dt);
        EXPECT_NEAR(channel.state.x, c.expectedX, 1e-3f) << toText(c.type) << " " << c.dt;
    }
    Smoothing::Init damped(Smoothing{Type::SmoothDamp, Vector3(0.3f, 0.3f, 0.3f)});
    damped.update({10, 0, 0}, false, 0.1f);
    EXPECT_GT(damped.state.x, 0);
    EXPECT_GT(damped.smoothDampState.x, 0);
    damped.update({-4, 2, 1}, true, 0.1f);
    EXPECT_EQ(damped.state, Vector3(-4, 2, 1));
    EXPECT_EQ(damped.smoothDampState, Vector3::zero);
}

TEST(CameraSmoothingTest, DampCoversTheSameWayInOneSecondAtAnyFrameRate) {
    // A slow frame rate must not hold the camera back, nor a fast one rush it.
    for (const int framesASecond : {10, 15, 30, 60, 144}) {
        Smoothing::Init channel(Smoothing{Type::Damp, Vector3(0.5f, 0.5f, 0.5f)});
        for (int frame = 0; frame < framesASecond; ++frame) channel.update({10, 0, 0}, false, 1.f / framesASecond);
        EXPECT_NEAR(channel.state.x, 9.999f, 1e-3f) << framesASecond << " frames a second";
    }
}

TEST(CameraClampTest, ClampsEachAxisToItsOwnBound) {
    EXPECT_EQ(CharacterCamera::Init::clamp({5, -5}, {2, 3}), Vector2(2, -3));
    EXPECT_EQ(CharacterCamera::Init::clamp({1, 1}, {2, 3}), Vector2(1, 1));
}

TEST_F(GameTest, TheShakeMovesTheCameraAroundTheRigWithoutMovingTheRig) {
    const auto rig = instantiate(Resources::load<SceneNode>("templates/match/camera_rig"));
    const auto camera = rig->getComponent<CharacterCamera>();
    ASSERT_TRUE(camera->shaker);
    ASSERT_TRUE(camera->frontLayerCamera);
    rig->transform().setLocalPosition({-20, 1, -15});
    camera->shaker->shakeOnce(2, 10, 0, 1);
    for (int i = 0; i < 10; ++i) {
        step();
        EXPECT_EQ(rig->transform().position(), Vector3(-20, 1, -15));
        const Vector3 seen = camera->frontLayerCamera->transform().position();
        EXPECT_LT((seen - Vector3(-20, 1, -15)).magnitude(), 2.5f) << "frame " << i;
    }
}

// A shake somewhere in the match is felt the less the farther it is from the camera, down to nothing from the
// controller's greatest distance on.
TEST_F(GameTest, AShakeInTheMatchIsFeltLessTheFartherItIsFromTheCamera) {
    const CameraShakeParams params{2, 10, 0, 1};
    const auto largestMove = [&](float distance) {
        const auto rig = spawn("{position: [5, 1, 0], children: {Shaker: {CameraShaker: {}}}}");
        const auto shaker = rig->find("Shaker")->getComponent<CameraShaker>();
        DisposableTracker heard;
        CameraShakeController shake{shaker, 50, {}, heard};
        shake.shakeAt(params, {5 + distance, 1});
        float largest = 0;
        for (int i = 0; i < 20; ++i) {
            step();
            largest = std::max(largest, shaker->transform().localPosition().magnitude());
        }
        heard.Dispose();
        return largest;
    };
    const float full = largestMove(0);
    ASSERT_GT(full, 0.05f);
    EXPECT_NEAR(largestMove(25) / full, 0.5f, 0.01f);
    EXPECT_NEAR(largestMove(40) / full, 0.2f, 0.01f);
    EXPECT_EQ(largestMove(50), 0);
    EXPECT_EQ(largestMove(60), 0);
}

// The mark of a hit shows at the crosshair for its time and goes at the first update after it; a hidden crosshair
// takes it away at once.
TEST_F(GameTest, TheHitMarkShowsForItsTimeAtTheCrosshair) {
    const auto node =
        spawn("{CrosshairHitIndicator: {sceneNodeToEnable: Mark, duration: 300ms}, children: {Mark: {}}}");
    auto& mark = *node->getComponent<CrosshairHitIndicator>();
    const auto shown = node->find("Mark");
    EXPECT_FALSE(shown->activeSelf());
    mark.enable();
    mark.update({4, 2, 0});
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(node->transform().position(), Vector3(4, 2, 0));
    step(1, 0.25f);
    mark.update({5, 2, 0});
    EXPECT_TRUE(shown->activeSelf()) << "within its 300 ms";
    EXPECT_EQ(node->transform().position(), Vector3(5, 2, 0));
    step(1, 0.1f);
    mark.update({5, 2, 0});
    EXPECT_FALSE(shown->activeSelf()) << "past them";
    mark.enable();
    mark.disable();
    EXPECT_FALSE(shown->activeSelf());
}

TEST_F(GameTest, TheFollowingViewStaysInsideTheMapsAreaAndIsCentredWhereTheAreaIsSmaller) {
    const auto rig = instantiate(Resources::load<SceneNode>("templates/match/camera_rig"));
    CharacterCamera::Init camera(rig->getComponent<CharacterCamera>());
    const auto view = [&] {
        const float depth = -rig->transform().position().z;
        return Rect::minMax(camera.viewportToWorldPoint(Vector3(0, 0, depth)).xy(),
                            camera.viewportToWorldPoint(Vector3(1, 1, depth)).xy());
    };
    const Rect area = Rect::minMax({-4, -4}, {124, 18});
    camera.setBounds(some(area));
    struct Case {
        const char* where;
        Vector2 at;
    };
    // At the exit, by the floor, by the roof and at the entrance: no edge of the view lies past the area's.
    for (const Case& c : {Case{"exit", {120, 6}}, Case{"floor", {60, -2}}, Case{"roof", {60, 17}},
                          Case{"entrance", {-3, 6}}, Case{"middle", {60, 7}}}) {
        rig->transform().setLocalPosition({c.at, -15});
        camera.keepInsideBounds();
        const Rect seen = view();
        ASSERT_LT(seen.width, area.width) << c.where;
        EXPECT_GE(seen.xMin(), area.xMin() - 1e-3f) << c.where;
        EXPECT_LE(seen.xMax(), area.xMax() + 1e-3f) << c.where;
        if (seen.height < area.height) {
            EXPECT_GE(seen.yMin(), area.yMin() - 1e-3f) << c.where;
            EXPECT_LE(seen.yMax(), area.yMax() + 1e-3f) << c.where;
        } else {
            EXPECT_NEAR(seen.center().y, area.center().y, 1e-3f) << c.where;
        }
    }
    // Well inside, the view is left where it is.
    rig->transform().setLocalPosition({60, 7, -15});
    camera.keepInsideBounds();
    EXPECT_NEAR(rig->transform().position().x, 60, 1e-3f);
    // An area smaller than the view holds the view's middle on its own.
    camera.setBounds(some(Rect(10, 0, 4, 2)));
    camera.keepInsideBounds();
    EXPECT_NEAR(view().center().x, 12, 1e-3f);
    EXPECT_NEAR(view().center().y, 1, 1e-3f);
    // Without bounds nothing holds it.
    camera.setBounds(None);
    rig->transform().setLocalPosition({500, 7, -15});
    camera.keepInsideBounds();
    EXPECT_NEAR(rig->transform().position().x, 500, 1e-3f);
}

// At a map's edge the view stops at the play area, and the character by that edge stood under the move stick's ring
// or, high at the other edge, under the ability button. The view now moves on past the edge by as much as clears it,
// and leaves a character that nothing covers where it is.
TEST_F(GameTest, TheFollowedCharacterStaysClearOfTheOnScreenControlsAtTheMapsEdges) {
    const auto rig = instantiate(Resources::load<SceneNode>("templates/match/camera_rig"));
    CharacterCamera::Init camera(rig->getComponent<CharacterCamera>());
    const Rect area = Rect::minMax({-4, -4}, {124, 18});
    camera.setBounds(some(area));
    const auto cam = camera.camera();
    const auto shown = [&](Rect world) {
        return Rect::minMax(cam->worldToScreenPoint({world.min(), 0}).xy(),
                            cam->worldToScreenPoint({world.max(), 0}).xy())
            .ordered();
    };
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}) {
        Screen::setWindowSize(width, height);
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        // A ring low at the left and a button high at the right, in the picture's pixels.
        const std::vector<Rect> controls{Rect(0.05f * w, 0.1f * h, 0.2f * w, 0.35f * h),
                                         Rect(0.85f * w, 0.45f * h, 0.1f * w, 0.15f * h)};
        camera.setCoveredOnScreen([&] { return controls; });
        struct Case {
            const char* where;
            float viewX;
            int control;
        };
        for (const Case& c : {Case{"by the entrance", -100, 0}, Case{"high by the exit", 200, 1}}) {
            SCOPED_TRACE(format("{0}x{1}, {2}", width, height, c.where));
            rig->transform().setLocalPosition({c.viewX, 5, -15});
            camera.keepInsideBounds();
            // The character where the control shows, on the view that the area's edge holds.
            const float depth = -rig->transform().position().z;
            const Vector2 under = cam->screenToWorldPoint({controls[c.control].center(), depth}).xy();
            const Rect character = Rect::minMax(under - Vector2(0.5f, 1.5f), under + Vector2(0.5f, 1.5f));
            ASSERT_TRUE(shown(character).overlaps(controls[c.control]));
            camera.keepClearOfCovered(character);
            const Rect seen = shown(character);
            for (const Rect& control : controls)
                EXPECT_FALSE(seen.overlaps(control)) << seen.ToString() << " under " << control.ToString();
            EXPECT_GE(seen.x, 0);
            EXPECT_LE(seen.xMax(), w);
        }
        // Well inside and clear of both, the view stays.
        rig->transform().setLocalPosition({60, 4, -15});
        camera.keepClearOfCovered(Rect::minMax({59.5f, 0}, {60.5f, 3}));
        EXPECT_NEAR(rig->transform().position().x, 60, 1e-3f);
    }
}

// The on-screen controls hid the teacher at the fire button, the own base under the move stick, pick-ups under the
// fire button and name plates under the ability button, at the map's edge or beside the followed character. The view
// now eases to where such a thing lies beside, above or below the control over it, with the followed character kept
// clear.
TEST_F(GameTest, WhatThePlayerMustSeeIsEasedOutFromUnderTheOnScreenControls) {
    const auto rig = instantiate(Resources::load<SceneNode>("templates/match/camera_rig"));
    CharacterCamera::Init camera(rig->getComponent<CharacterCamera>());
    // A map's lower left corner, with its ground at 0.
    camera.setBounds(some(Rect::minMax({-36, -4}, {36, 28})));
    const auto cam = camera.camera();
    const auto shown = [&](Rect world) {
        return Rect::minMax(cam->worldToScreenPoint({world.min(), 0}).xy(),
                            cam->worldToScreenPoint({world.max(), 0}).xy())
            .ordered();
    };
    const auto controls = instantiate(Resources::require<SceneNode>("templates/input/touch_controls"));
    const auto touch = controls->getComponent<TouchInput>();
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}) {
        Screen::setWindowSize(width, height);
        step(2);
        const std::vector<Rect> covered = touch->coveredOnScreen();
        ASSERT_GE(covered.size(), 4u) << "the move stick's hint, the jump, fire and ability buttons";
        camera.setCoveredOnScreen([&] { return covered; });
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        for (std::size_t i = 0; i < covered.size() * 2; ++i) {
            // Alone, then with small things by the picture's left and top edges, which come and go with the following
            // and held the view where it was.
            const bool crowded = i >= covered.size();
            const Rect& over = covered[i % covered.size()];
            SCOPED_TRACE(format("{0}x{1}, under {2}{3}", width, height, over.ToString(), crowded ? ", crowded" : ""));
            // The view held by the map's corner, as after the followed character's spawn there.
            const Vector3 start(-20, 4, -15);
            camera.positionSmoothing.state = start;
            rig->transform().setLocalPosition(start);
            camera.keepInsideBounds();
            const float depth = -rig->transform().position().z;
            const auto worldAt = [&](Vector2 picture) { return cam->screenToWorldPoint({picture, depth}).xy(); };
            // A character or a base, 1.2 by 2.6, where the control shows, and the followed character in the middle.
            const auto box = [](Vector2 centre) {
                return Rect::minMax(centre - Vector2(0.6f, 1.3f), centre + Vector2(0.6f, 1.3f));
            };
            const Rect thing = box(worldAt(over.center()));
            const Rect followed = box(worldAt({0.45f * w, 0.45f * h}));
            std::vector<Rect> things{thing};
            if (crowded) {
                // 0.8 by 0.8, two pixels in from the edge.
                const float side = 0.8f;
                for (const float y : {0.6f, 0.7f}) {
                    const Vector2 at = worldAt({2, y * h});
                    things.push_back(Rect::minMax(at, at + Vector2(side, side)));
                }
                for (const float x : {0.3f, 0.6f}) {
                    const Vector2 at = worldAt({x * w, h - 2});
                    things.push_back(Rect::minMax(at - Vector2(0, side), at + Vector2(side, 0)));
                }
                for (std::size_t k = 1; k < things.size(); ++k)
                    for (const Rect& control : covered) ASSERT_FALSE(shown(things[k]).overlaps(control));
            }
            ASSERT_TRUE(shown(thing).overlaps(over));
            for (const Rect& control : covered) ASSERT_FALSE(shown(followed).overlaps(control));
            const Vector3 held = camera.positionSmoothing.state;
            // Eased over two seconds of frames, back from the followed place at each.
            for (int frame = 0; frame < 120; ++frame) {
                rig->transform().setLocalPosition(held);
                camera.frameClearOfCovered(some(followed), things, 1.f / 60, false);
            }
            EXPECT_EQ(camera.positionSmoothing.state, held) << "the following's own state stays";
            const Rect seenThing = shown(thing), seenFollowed = shown(followed);
            for (const Rect& control : covered) {
                EXPECT_FALSE(seenThing.overlaps(control)) << seenThing.ToString() << " under " << control.ToString();
                EXPECT_FALSE(seenFollowed.overlaps(control))
                    << seenFollowed.ToString() << " under " << control.ToString();
            }
            EXPECT_TRUE(seenThing.x >= 0 && seenThing.xMax() <= w && seenThing.y >= 0 && seenThing.yMax() <= h)
                << seenThing.ToString();
            // Gone from the picture's covered part, the view comes back.
            rig->transform().setLocalPosition(held);
            camera.frameClearOfCovered(some(followed), {}, 1.f / 60, true);
            EXPECT_EQ(rig->transform().localPosition(), held);
        }
    }
}

// The easing chose a new place as soon as another hid less and came most of the way there in a few frames, so that a
// thing by a control moved the whole view by a hundred pixels between two frames. Now the view's step between frames
// is no larger than the following's own, or than the easing's speed where the following is slower, and the easing goes
// at that speed where it has far to go.
TEST_F(GameTest, TheEasingStepsNoFurtherBetweenFramesThanTheFollowingOrItsOwnSpeed) {
    const auto rig = instantiate(Resources::load<SceneNode>("templates/match/camera_rig"));
    const float speed = rig->getComponent<CharacterCamera>()->clearingSpeed, dt = 1.f / 60;
    ASSERT_GT(speed, 0);
    const auto cam = rig->getComponentInChildren<Camera>();
    Screen::setWindowSize(1024, 768);
    // A button low at the right, in the picture's pixels, and a base under it.
    const std::vector<Rect> covered{Rect(700, 60, 220, 260)};
    const Vector3 start(0, 4, -15);
    const auto worldAt = [&](Vector2 picture) { return cam->screenToWorldPoint({picture, 15}).xy(); };
    rig->transform().setLocalPosition(start);
    const Vector2 under = worldAt(covered[0].center()), beside = worldAt({400, 300});
    const Rect base = Rect::minMax(under - Vector2(0.6f, 1.3f), under + Vector2(0.6f, 1.3f)),
               followed = Rect::minMax(beside - Vector2(0.6f, 1.3f), beside + Vector2(0.6f, 1.3f));
    const auto moved = [](Rect r, Vector2 by) { return Rect(r.position() + by, r.size()); };
    // Units a second that the following goes to the right, carrying both along.
    for (const float following : {0.f, 0.5f * speed, 2 * speed}) {
        SCOPED_TRACE(format("following at {0} units a second", following));
        CharacterCamera::Init camera(rig->getComponent<CharacterCamera>());
        camera.setCoveredOnScreen([&] { return covered; });
        float largest = 0, largestEased = 0;
        Vector2 before = start.xy(), eased;
        for (int frame = 0; frame < 180; ++frame) {
            const Vector2 along(following * dt * static_cast<float>(frame), 0);
            const Vector3 held = start + Vector3(along, 0);
            camera.positionSmoothing.state = held;
            rig->transform().setLocalPosition(held);
            camera.frameClearOfCovered(some(moved(followed, along)), {moved(base, along)}, dt, false);
            const Vector2 now = rig->transform().localPosition().xy();
            const float step = (now - before).magnitude();
            // At most the following's step, or the easing's own where that is larger.
            EXPECT_LE(step, std::max(following, speed) * dt * 1.001f) << "at frame " << frame;
            if (frame > 0) largest = std::max(largest, step);
            const Vector2 move = now - held.xy();
            largestEased = std::max(largestEased, (move - eased).magnitude());
            eased = move;
            before = now;
        }
        EXPECT_GT(largest, 0);
        if (following == 0) {
            EXPECT_GE(largestEased, 0.95f * speed * dt) << "the easing goes at its speed";
            const Rect seen = Rect::minMax(cam->worldToScreenPoint({base.min(), 0}).xy(),
                                           cam->worldToScreenPoint({base.max(), 0}).xy());
            EXPECT_FALSE(seen.overlaps(covered[0])) << "eased out in three seconds: " << seen.ToString();
        }
    }
}

// What the view keeps out from under the controls: a team's base, a pick-up and a lesson's goal, each by the sprites
// that it draws, and nothing that is off.
TEST_F(GameTest, TheBasesPickUpsAndLessonsGoalsAreKeptInSight) {
    const auto gate = instantiate(Resources::require<SceneNode>("templates/world/gate"));
    const auto item = instantiate(Resources::require<SceneNode>("templates/items/item_on_scene"));
    const auto lesson = instantiate(Resources::require<SceneNode>("templates/world/lessons/lesson"));
    gate->transform().setLocalPosition({-30, 0, 0});
    item->transform().setLocalPosition({10, 1, 0});
    lesson->transform().setLocalPosition({40, 0, 0});
    const auto drawn = [](const Handle<SceneNode>& node) {
        return spritesDrawnUnder(*node->getComponent<KeptInSight>()).get();
    };
    EXPECT_EQ(KeptInSight::shownBesides(nullptr), (std::vector<Rect>{drawn(gate), drawn(item)}))
        << "the lesson's goal shows only while its step lasts";
    lesson->find("EndPoint/Goal")->setActive(true);
    const auto kept = KeptInSight::shownBesides(nullptr);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_TRUE(kept[2].contains({40, 2.2f})) << kept[2].ToString();

    // What each draws is found once: a sprite turned off, destroyed or added under it counts from the next ask.
    const auto gateSprites = gate->getComponentsInChildren<kestrum::SpriteRenderer>();
    ASSERT_FALSE(gateSprites.empty());
    for (const auto& sprite : gateSprites) sprite->setEnabled(false);
    EXPECT_EQ(KeptInSight::shownBesides(nullptr).size(), 2u) << "the gate draws nothing";
    for (const auto& sprite : gateSprites) sprite->setEnabled(true);
    const auto far = spawn("{position: [0, 30, 0], SpriteRenderer: {sprite: art/maps/world/goal, size: [1, 1]}}");
    far->transform().setParent(item->transform(), true);
    EXPECT_GT(KeptInSight::shownBesides(nullptr)[1].yMax(), 29) << "the item with a sprite added under it";
    destroy(*far);
    step();
    EXPECT_LT(KeptInSight::shownBesides(nullptr)[1].yMax(), 29) << "and once it has gone";
}

// An outpost shows the ground of whoever owns it, each owner's sprite on its own node that is off until that owner
// takes it. Each owner's ground is kept in sight once it shows, however often what it draws was asked before.
TEST_F(GameTest, AnOutpostsGroundIsKeptInSightForEachOwnerThatTakesIt) {
    const auto outpost = instantiate(Resources::require<SceneNode>("templates/world/outpost"));
    outpost->transform().setLocalPosition({20, 0, 0});
    const auto component = outpost->getComponent<ConquestOutpost>();
    ASSERT_TRUE(component);
    using Owner = ConquestOutpost::Owner;
    struct Case {
        Owner owner;
        const char* shows;
        /// World units, as a map stretches it.
        Vector2 size;
    };
    // Each of another size, so that a stale box shows.
    const Case cases[] = {{Owner::NoOne, "OwnedByNoOne", {4, 1}},
                          {Owner::YourTeam, "OwnedByYou", {6, 2}},
                          {Owner::Enemy, "OwnedByEnemy", {8, 3}},
                          {Owner::YourTeam, "OwnedByYou", {6, 2}},
                          {Owner::NoOne, "OwnedByNoOne", {4, 1}}};
    for (const Case& c : cases) outpost->find(c.shows)->getComponent<kestrum::SpriteRenderer>()->size = c.size;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        component->playTakeOwnershipEffects(c.owner);
        ASSERT_TRUE(outpost->find(c.shows)->activeInHierarchy());
        const auto kept = KeptInSight::shownBesides(nullptr);
        ASSERT_EQ(kept.size(), 1u) << "the outpost, by its owner's ground";
        EXPECT_NEAR(kept[0].width, c.size.x, 1e-3f) << kept[0].ToString();
        EXPECT_NEAR(kept[0].height, c.size.y, 1e-3f) << kept[0].ToString();
        EXPECT_NEAR(kept[0].center().x, 20, 1e-3f) << kept[0].ToString();
    }
}

/// A running match of bots for what casts in its physics.
class MatchViewTest : public DatabaseTest {
protected:
    MatchViewTest() {
        const auto pairs = playablePairs(KestrumDB::content());
        match = std::make_unique<BotMatch>(KestrumDB::content(),
                                           BotMatchSettings{pairs.front().first, pairs.front().second, 2});
        for (int i = 0; i < 150; ++i) match->step();
    }

    const Frame& f() const { return match->frame(); }
    const Character& hero() const { return *f().GetAllCharacters().begin(); }

    std::unique_ptr<BotMatch> match;
};

// The followed character stays inside the view's hard limit in every frame while it runs off faster than the view
// follows, and a respawn far away leaves the view no look-ahead from the jump.
TEST_F(MatchViewTest, TheCharacterStaysInsideTheHardLimitAndARespawnLooksNoWayAhead) {
    const auto rig = instantiate(Resources::require<SceneNode>("templates/match/camera_rig"));
    CharacterCamera::Init following(rig->getComponent<CharacterCamera>());
    const Rect limit = rig->getComponent<CharacterCamera>()->hardLimit;
    ShownCharacters shown(*match, following.camera(), spawn("{CameraShaker: {}}")->getComponent<CameraShaker>());
    ShownCharacters::Shown runner = shown.show(hero());
    const float halfHeight = hero().extents().y.asFloat();
    Vector2 at(0, 0.9f);
    shown.standAt(runner, at);
    following.updateForCharacter(*runner.view, runner.at, f(), true);
    EXPECT_EQ(following.velocityLookaheadSmoothing.state, Vector3::zero);
    // Ten units a frame, right and then left: 600 a second, far faster than the view follows.
    for (const float stride : {10.f, -10.f}) {
        for (int frame = 0; frame < 30; ++frame) {
            SCOPED_TRACE(format("{0} a frame, frame {1}", stride, frame));
            at.x += stride;
            shown.standAt(runner, at);
            step();
            following.updateForCharacter(*runner.view, runner.at, f(), false);
            const Vector3 seen =
                following.camera()->worldToViewportPoint({runner.view->position().xy() + Vector2(0, halfHeight), 0});
            EXPECT_GE(seen.x - 0.5f, limit.xMin() - 1e-3f);
            EXPECT_LE(seen.x - 0.5f, limit.xMax() + 1e-3f);
            EXPECT_GE(seen.y - 0.5f, limit.yMin() - 1e-3f);
            EXPECT_LE(seen.y - 0.5f, limit.yMax() + 1e-3f);
        }
    }
    EXPECT_NE(following.velocityLookaheadSmoothing.state, Vector3::zero) << "it looks ahead while running";
    at.x -= 100;
    shown.standAt(runner, at);
    step();
    following.updateForCharacter(*runner.view, runner.at, f(), true);
    EXPECT_EQ(following.velocityLookaheadSmoothing.state, Vector3::zero);
    destroy(*runner.binding);
    destroy(*rig);
}

TEST_F(MatchViewTest, TheVisionConeCastsOnlyWhileTheBackLayerShows) {
    const auto parent = spawn("{}");
    VisionSystem vision(parent->transform());
    vision.update(f(), {0, 0}, hero(), false);
    EXPECT_FALSE(parent->activeSelf());
    EXPECT_TRUE(vision.points().empty());

    const Vector2 at{hero().transform2D.position.x.asFloat(), hero().transform2D.position.y.asFloat()};
    vision.update(f(), at, hero(), true);
    EXPECT_TRUE(parent->activeSelf());
    ASSERT_EQ(vision.points().size(), static_cast<size_t>(VisionSystem::RAYS));
    EXPECT_EQ(vision.mesh()->vertices.size(), 2u * VisionSystem::RAYS);
    EXPECT_EQ(vision.mesh()->triangles.size(), 6u * VisionSystem::RAYS);
    for (const Vector2 point : vision.points()) EXPECT_LE(point.magnitude(), VisionSystem::RAY_LENGTH + 0.01f);
}

TEST_F(MatchViewTest, FarAboveTheMapTheCrosshairSitsAtTheWeaponsDistance) {
    const FPVector2 sky(0, 500), below(0, 499);
    EXPECT_EQ(WeaponCrosshair::crosshairDistance(f(), sky, below, FP(1) / 10, 7), FP(7));
}

// The crosshair stops where the map's walls begin, and a shot passes up through a platform of the front.
TEST_F(MatchViewTest, TheCrosshairStopsAtAWallAndNotInAPlatform) {
    int platforms = 0, walls = 0;
    for (const auto& collider : f().map().staticColliders) {
        const auto layer = collider.staticData.layer;
        if (collider.staticData.isTrigger ||
            (layer != detrix::Layers::ONE_WAY_PLATFORM_FRONT && layer != detrix::Layers::FRONT))
            continue;
        const FPVector2 inside = collider.position, below = inside - FPVector2(0, 1);
        const FP distance = WeaponCrosshair::crosshairDistance(f(), inside, below, FP(1) / 10, 7);
        if (layer == detrix::Layers::FRONT) {
            EXPECT_EQ(distance, FP(0)) << "in a wall at " << toText(inside);
            ++walls;
        } else {
            EXPECT_GT(distance, FP(0)) << "in a platform at " << toText(inside);
            ++platforms;
        }
    }
    EXPECT_GT(platforms, 0);
    EXPECT_GT(walls, 0);
}

/// Controls on a canvas over a screen of 1920 by 1080.
class ControlsTest : public GameTest {
protected:
    ControlsTest() { Screen::setWindowSize(1920, 1080); }
};

TEST_F(ControlsTest, AStickReportsUpToItsEdgeAndHidesAWhileAfterTheTouch) {
    const auto canvas = spawn(R"({Canvas: {}, children: {
        Half: {anchor: [0, 0, 0.5, 1], children: {
            Ring: {active: false, anchor: BottomLeft, pivot: Center, size: [200, 200], children: {Stick: {size: [200, 200]}}}}},
        Square: {Joystick: {halfScreen: Half, bounds: Half/Ring, stick: Half/Ring/Stick}},
        Round: {Joystick: {halfScreen: Half, bounds: Half/Ring, stick: Half/Ring/Stick, circular: true, fixPosition: true}}}})");
    auto& square = *canvas->find("Square")->getComponent<Joystick>();
    auto& round = *canvas->find("Round")->getComponent<Joystick>();
    square.update(some(Vector2(400, 400)));
    const Vector2 far(900, 900);
    EXPECT_EQ(square.getPosition(some(far)).get(), Vector2(1, 1));
    EXPECT_NEAR(round.getPosition(some(far)).get().magnitude(), 1, 1e-4f);

    const auto ring = canvas->find("Half/Ring");
    EXPECT_TRUE(ring->activeSelf());
    EXPECT_FALSE(square.getPosition(None).isSome());
    step(6, 0.03f);
    square.update(None);
    EXPECT_TRUE(ring->activeSelf()) << "within 200 ms";
    step(2, 0.03f);
    square.update(None);
    EXPECT_FALSE(ring->activeSelf());
}

TEST_F(ControlsTest, AButtonIsPressedOnlyByAFingerThatBeginsOnIt) {
    const auto canvas = spawn(R"({Canvas: {}, children: {
        Jump: {anchor: BottomLeft, pivot: Center, size: [200, 200], position: [300, 300],
               RadiusButton: {tr: ., detectionRadius: [0, 100], toggleable: true}}}})");
    auto& jump = *canvas->find("Jump")->getComponent<RadiusButton>();
    InputFeed::touch(1, {700, 300});
    step(2);
    InputFeed::touch(1, {300, 300});
    step(2);
    EXPECT_FALSE(jump.isDown()) << "it began outside";
    InputFeed::release(1);
    step(2);

    InputFeed::touch(2, {320, 290});
    step(2);
    EXPECT_TRUE(jump.isDown());
    EXPECT_TRUE(jump.isToggled());
    InputFeed::touch(2, {900, 300});
    step(2);
    EXPECT_TRUE(jump.isDown()) << "a tracked finger keeps it down outside";
    EXPECT_TRUE(jump.isToggled()) << "it flips once a press";
    InputFeed::release(2);
    step(2);
    EXPECT_FALSE(jump.isDown());
    InputFeed::touch(3, {300, 300});
    step(2);
    EXPECT_FALSE(jump.isToggled());
    InputFeed::release(3);
    step(1);
}

// A button hidden while a finger or the mouse holds it lets the touch go, and holds none when it shows again until a
// new press begins on it: it kept the touch, which the ranged stick went on reading under a popup.
// A button takes no touch that begins in one of its exclusion zones, which another button there takes, nor one that
// begins outside its angle.
TEST_F(ControlsTest, AButtonLeavesATouchInItsExclusionZoneOrOutsideItsAngleAlone) {
    const auto canvas = spawn(R"({Canvas: {}, children: {
        Fire: {anchor: BottomLeft, pivot: Center, size: [400, 400], position: [500, 500],
               RadiusButton: {tr: ., detectionRadius: [0, 200], detectionAngle: [-90, 90], exclusionZones: [Jump]}},
        Jump: {anchor: BottomLeft, pivot: Center, size: [100, 100], position: [400, 500],
               RadiusButton: {tr: ., detectionRadius: [0, 50]}}}})");
    auto& fire = *canvas->find("Fire")->getComponent<RadiusButton>();
    auto& jump = *canvas->find("Jump")->getComponent<RadiusButton>();
    struct Case {
        const char* where;
        Vector2 at;
        bool fires, jumps;
    };
    for (const Case& c : {Case{"in the exclusion zone", {410, 500}, false, true},
                          Case{"left of the centre, past the exclusion zone", {420, 650}, true, false},
                          Case{"right of the centre, outside the angle", {600, 500}, false, false}}) {
        SCOPED_TRACE(c.where);
        InputFeed::touch(1, c.at);
        step(2);
        EXPECT_EQ(fire.isDown(), c.fires);
        EXPECT_EQ(jump.isDown(), c.jumps);
        InputFeed::release(1);
        step(2);
    }
}

TEST_F(ControlsTest, AButtonHiddenWhileHeldLetsItsTouchGo) {
    const auto canvas = spawn(R"({Canvas: {}, children: {
        Fire: {anchor: BottomLeft, pivot: Center, size: [200, 200], position: [300, 300],
               RadiusButton: {tr: ., detectionRadius: [0, 100]}}}})");
    auto& fire = *canvas->find("Fire")->getComponent<RadiusButton>();
    struct Holder {
        const char* what;
        std::function<void()> press, release;
    };
    const std::vector<Holder> holders{
        {"a finger",
         [] {
             InputFeed::touch(1, {310, 300});
         },
         [] { InputFeed::release(1); }},
        {"the mouse",
         [] {
             InputFeed::mouseMove({310, 300});
             InputFeed::key(KeyCode::Mouse0, true);
         },
         [] { InputFeed::key(KeyCode::Mouse0, false); }},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.what);
        holder.press();
        step(2);
        ASSERT_TRUE(fire.isDown() && fire.touchPosition().isSome());
        fire.node().setActive(false);
        EXPECT_FALSE(fire.isDown());
        EXPECT_TRUE(fire.touchPosition().isNone()) << "hidden, it holds no touch";
        step(2);
        fire.node().setActive(true);
        step(2);
        EXPECT_FALSE(fire.isDown()) << "still held, but not pressed anew";
        EXPECT_TRUE(fire.touchPosition().isNone());
        holder.release();
        step(2);
        holder.press();
        step(2);
        EXPECT_TRUE(fire.isDown()) << "a new press";
        holder.release();
        step(2);
        EXPECT_FALSE(fire.isDown());
    }
}

} // namespace
} // namespace game
