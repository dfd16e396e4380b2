#include "game/input/controls/game_ui.h"
#include "game/input/local_input.h"
#include "game/input/touch_input.h"
#include "game/match/camera/character_camera.h"
#include "game/match/camera/kept_in_sight.h"
#include "game/support/game_test.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/input/input.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"

namespace game {
namespace {

/// Where a control shows on the picture, in its pixels from its bottom left (y up), as the camera reads what covers it.
Rect onPicture(const SceneNode& node) {
    const WindowRect shown = windowRectOf(*RectTransform::of(node));
    const Rect area = Screen::pictureInWindow();
    const float toX = static_cast<float>(Screen::width()) / area.width,
                toY = static_cast<float>(Screen::height()) / area.height;
    const float bottom = static_cast<float>(shown.y + shown.height) - area.y;
    return {(static_cast<float>(shown.x) - area.x) * toX, static_cast<float>(Screen::height()) - bottom * toY,
            static_cast<float>(shown.width) * toX, static_cast<float>(shown.height) * toY};
}

/// The shipped touch controls over the camera rig, polled for a bot of a running match as the match polls its player,
/// and worked by keys and the mouse as on a desktop.
class ControlsOverTheViewTest : public DatabaseTest {
protected:
    ControlsOverTheViewTest() {
        const auto pairs = playablePairs(KestrumDB::content());
        match = std::make_unique<BotMatch>(KestrumDB::content(),
                                           BotMatchSettings{pairs.front().first, pairs.front().second, 2});
        for (int i = 0; i < 150; ++i) match->step();
        input = std::make_unique<LocalInputSO::Init>(*Resources::require<LocalInputSO>("data/match/local_input"),
                                                     LocalInputSO::Args{false, nullptr});
        touch = input->maybeTouchInput();
        rig = instantiate(Resources::load<SceneNode>("templates/match/camera_rig"));
        camera = std::make_unique<CharacterCamera::Init>(rig->getComponent<CharacterCamera>());
        // A map's lower left corner, with its ground at 0.
        camera->setBounds(some(Rect::minMax({-36, -4}, {36, 28})));
        camera->setCoveredOnScreen([this] { return touch->coveredOnScreen(); });
    }

    /// One engine frame and a poll of the controls.
    void poll() {
        step(1);
        match->step();
        touch->getPlayInput(hero(), f(), {});
    }
    /// The view held by the map's corner, as after a spawn there, which starts the easing afresh.
    void viewAtTheCorner() const {
        const Vector3 start(-20, 4, -15);
        camera->positionSmoothing.state = start;
        rig->transform().setLocalPosition(start);
        camera->keepInsideBounds();
        camera->frameClearOfCovered(None, {}, 0, true);
    }
    /// World units (y up) to the picture's pixels.
    Rect shown(Rect world) const {
        const auto cam = camera->camera();
        return Rect::minMax(cam->worldToScreenPoint({world.min(), 0}).xy(),
                            cam->worldToScreenPoint({world.max(), 0}).xy())
            .ordered();
    }
    Vector2 worldAt(Vector2 picture) const {
        return camera->camera()->screenToWorldPoint({picture, -rig->transform().position().z}).xy();
    }
    /// What of a stick or a button draws now, each part on the picture.
    std::vector<std::pair<std::string, Rect>> drawnUnder(const char* path) const {
        std::vector<std::pair<std::string, Rect>> drawn;
        for (const auto& image : touch->node().find(path)->getComponentsInChildren<Image>(false))
            if (image->isActiveAndEnabled()) drawn.emplace_back(image->node().path(), onPicture(image->node()));
        return drawn;
    }

    Frame& f() const { return const_cast<Frame&>(match->frame()); }
    Character& hero() const { return const_cast<Character&>(*f().GetAllCharacters().begin()); }

    std::unique_ptr<BotMatch> match;
    std::unique_ptr<LocalInputSO::Init> input;
    Handle<TouchInput> touch;
    Handle<SceneNode> rig;
    std::unique_ptr<CharacterCamera::Init> camera;
};

/// A character or a base, 1.2 by 2.6, and a name plate, 1.8 by 0.7, around `centre` (world units).
Rect body(Vector2 centre) { return Rect::minMax(centre - Vector2(0.6f, 1.3f), centre + Vector2(0.6f, 1.3f)); }
Rect plate(Vector2 centre) { return Rect::minMax(centre - Vector2(0.9f, 0.35f), centre + Vector2(0.9f, 0.35f)); }

// Held by A or D, the move stick showed a sixth of the picture's height above its home and to its right, over the
// middle of its zone, and its knob, which a full pull takes past the ring's edge, lay on the followed character's plate
// and on the name of a character beside it, while the view kept them clear of the ring alone. The stick now shows at
// its home, and the view keeps what the player must see clear of its knob as well.
TEST_F(ControlsOverTheViewTest, TheMoveStickThatAKeyHoldsShowsAtItsHomeAndCoversNoCharacter) {
    ASSERT_TRUE(touch);
    const auto home = touch->node().find("MoveArea/Hint");
    struct Case {
        const char* what;
        KeyCode key;
        /// The followed character where the knob shows, else another's plate there.
        bool followed;
    };
    const Case cases[] = {{"D, the followed character", KeyCode::D, true},
                          {"A, the followed character", KeyCode::A, true},
                          {"D, another's plate", KeyCode::D, false},
                          {"A, another's plate", KeyCode::A, false}};
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}) {
        Screen::setWindowSize(width, height);
        poll();
        poll();
        const Vector2 rest = onPicture(*home).center();
        for (const Case& c : cases) {
            SCOPED_TRACE(format("{0}x{1}, {2}", width, height, c.what));
            viewAtTheCorner();
            InputFeed::key(c.key, true);
            for (int i = 0; i < 4; ++i) poll();
            const auto knob = touch->node().find("MoveArea/MoveRing/Stick/Knob");
            ASSERT_TRUE(knob->activeInHierarchy());
            const Rect ring = onPicture(*touch->node().find("MoveArea/MoveRing"));
            EXPECT_LE((ring.center() - rest).magnitude(), 1.5f) << "the ring at its home";
            const Vector2 at = worldAt(onPicture(*knob).center());
            const Rect thing = c.followed ? body(at) : plate(at);
            const Rect followed =
                c.followed ? thing
                           : body(worldAt({0.45f * static_cast<float>(width), 0.45f * static_cast<float>(height)}));
            const Vector3 held = camera->positionSmoothing.state;
            // Two seconds of frames, each followed as the match follows its character.
            for (int frame = 0; frame < 120; ++frame) {
                poll();
                rig->transform().setLocalPosition(held);
                camera->positionSmoothing.state = held;
                camera->keepClearOfCovered(followed);
                camera->frameClearOfCovered(some(followed), c.followed ? std::vector<Rect>() : std::vector{thing},
                                            1.f / 60, false);
            }
            for (const auto& [part, drawn] : drawnUnder("MoveArea")) {
                EXPECT_FALSE(drawn.overlaps(shown(thing)))
                    << part << " " << drawn.ToString() << " over " << shown(thing).ToString();
                EXPECT_FALSE(drawn.overlaps(shown(followed))) << part << " over the followed character";
            }
            InputFeed::key(c.key, false);
            for (int i = 0; i < 30; ++i) poll();
        }
    }
}

// The pressed fire button's ring is larger than the button and its knob goes the way the player aims: pressed, it
// covered a teacher who stood beside the button, until the view had eased it out, and let it back as it was let go.
// The view now keeps what the player must see clear of where the ring and its knob show once the button is pressed.
TEST_F(ControlsOverTheViewTest, ThePressedFireButtonCoversNoCharacterBesideIt) {
    ASSERT_TRUE(touch);
    const SceneNode& fire = touch->ranged->node();
    struct Case {
        const char* what;
        /// Picture pixels, from the button's edge, for each of the button's width.
        Vector2 beside;
        bool aimsAtIt;
        /// Frames that the view may take to ease it out.
        int frames;
    };
    // Above the button only the knob that aims at it reaches it, and it is eased out from under the knob.
    const Case cases[] = {{"on the button, a teacher left of it", {-1, 0}, false, 0},
                          {"on the button, a teacher above it", {0, 1}, false, 0},
                          {"aiming at a teacher left of it", {-1, 0}, true, 0},
                          {"aiming at a teacher above it", {0, 1}, true, 20}};
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}) {
        Screen::setWindowSize(width, height);
        poll();
        poll();
        for (const Case& c : cases) {
            SCOPED_TRACE(format("{0}x{1}, {2}", width, height, c.what));
            viewAtTheCorner();
            const Rect button = onPicture(fire);
            const Vector3 held = camera->positionSmoothing.state;
            const Rect followed =
                body(worldAt({0.45f * static_cast<float>(width), 0.45f * static_cast<float>(height)}));
            // The teacher's body with its plate over it, half a body away from the button's edge.
            const Vector2 edge = button.center() + c.beside * (button.size() / 2);
            const Vector2 centre = worldAt(edge) + c.beside * Vector2(1.2f, 2.6f);
            const Rect teacher = Rect::minMax(centre - Vector2(0.9f, 1.3f), centre + Vector2(0.9f, 2.0f));
            ASSERT_FALSE(shown(teacher).overlaps(button));
            const auto follow = [&](int frames) {
                for (int frame = 0; frame < frames; ++frame) {
                    if (c.aimsAtIt) InputFeed::mouseMove(shown(teacher).center());
                    poll();
                    rig->transform().setLocalPosition(held);
                    camera->positionSmoothing.state = held;
                    camera->keepClearOfCovered(followed);
                    camera->frameClearOfCovered(some(followed), {teacher}, 1.f / 60, false);
                }
            };
            follow(60);
            InputFeed::mouseMove(c.aimsAtIt ? shown(teacher).center() : screenPointOf(fire));
            InputFeed::key(KeyCode::Mouse0, true);
            std::string over;
            for (int frame = 0; frame < 60 && over.empty(); ++frame) {
                follow(1);
                if (frame < c.frames) continue;
                for (const auto& [part, drawn] : drawnUnder("FireArea"))
                    if (over.empty() && drawn.overlaps(shown(teacher)))
                        over = format("{0} {1} over {2} at frame {3}", part, drawn.ToString(),
                                      shown(teacher).ToString(), frame);
            }
            EXPECT_TRUE(touch->node().find("FireArea/FireRing")->activeInHierarchy()) << "pressed";
            EXPECT_EQ(over, "");
            InputFeed::key(KeyCode::Mouse0, false);
            follow(30);
        }
    }
}

// The playground's heal zone lay under the move stick's rest and an outpost under the jump button, and on the intro's
// outpost at 4:3 the fire button covered its lower right corner: the view kept neither kind in sight. Both are now
// eased out from under the controls by what they draw, as a base is, also with the followed character on the outpost.
TEST_F(ControlsOverTheViewTest, HealZonesAndOutpostsAreEasedOutFromUnderTheControls) {
    ASSERT_TRUE(touch);
    struct Case {
        const char* what;
        const char* path;
        /// As the map stretches it, in world units.
        Vector2 size;
        const char* under;
        /// Its lower right corner under the control, the followed character standing on its middle; else its middle
        /// under the control.
        bool standsOnIt;
    };
    const Case cases[] = {
        {"a heal zone under the move stick's rest", "templates/map/zone_healing", {2, 2}, "MoveArea/Hint", false},
        {"an outpost under the jump button", "templates/world/outpost", {4, 3.5f}, "Jump", false},
        {"an outpost's corner under the fire button, stood on",
         "templates/world/outpost",
         {6, 3.5f},
         "FireArea/Fire",
         true},
    };
    for (const auto& [width, height] : {std::pair{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}) {
        Screen::setWindowSize(width, height);
        poll();
        poll();
        for (const Case& c : cases) {
            SCOPED_TRACE(format("{0}x{1}, {2}", width, height, c.what));
            viewAtTheCorner();
            const auto thing = instantiate(Resources::require<SceneNode>(c.path));
            for (const auto& sprite : thing->getComponentsInChildren<SpriteRenderer>(true))
                if (sprite->size == Vector2::one) sprite->size = c.size;
            const Vector2 control = onPicture(*touch->node().find(c.under)).center();
            const Vector2 middle = worldAt(control) + (c.standsOnIt ? Vector2(-c.size.x, c.size.y) / 2 : Vector2());
            const auto drawn = [&] { return spritesDrawnUnder(thing->transform()).get(); };
            thing->transform().setLocalPosition(thing->transform().localPosition() +
                                                Vector3(middle - drawn().center(), 0));
            const Rect followed =
                c.standsOnIt ? body({middle.x, drawn().y + 1.3f})
                             : body(worldAt({0.45f * static_cast<float>(width), 0.45f * static_cast<float>(height)}));
            const Vector3 held = camera->positionSmoothing.state;
            for (int frame = 0; frame < 120; ++frame) {
                poll();
                rig->transform().setLocalPosition(held);
                camera->positionSmoothing.state = held;
                camera->keepClearOfCovered(followed);
                camera->frameClearOfCovered(some(followed), KeptInSight::shownBesides(nullptr), 1.f / 60, false);
            }
            const Rect seen = shown(drawn()), seenFollowed = shown(followed);
            for (const Rect& covered : touch->coveredOnScreen()) {
                EXPECT_FALSE(seen.overlaps(covered)) << seen.ToString() << " under " << covered.ToString();
                EXPECT_FALSE(seenFollowed.overlaps(covered))
                    << "the followed character " << seenFollowed.ToString() << " under " << covered.ToString();
            }
            EXPECT_TRUE(seen.x >= 0 && seen.xMax() <= static_cast<float>(width) && seen.y >= 0 &&
                        seen.yMax() <= static_cast<float>(height))
                << seen.ToString();
            destroy(thing);
            poll();
        }
    }
}

} // namespace
} // namespace game
