#include "toolkit/loading/scene_pictures.h"

#include <initializer_list>
#include <stdexcept>

#include "platform/engine/render/assets/atlas.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/window/screen.h"
#include "support/eventually.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

/// The picture of the image on the node `name`, in whichever scene, built or live.
Sprite& pictureOn(const std::string& name) {
    for (const auto& image : findAllObjects<Image>()) {
        if (image->node().name() == name) return *image->sprite();
    }
    throw std::runtime_error("no image on " + name);
}

class ScenePicturesTest : public ToolkitTest {
protected:
    /// Loads the scene "menu" and has the pictures of its hidden images made ahead, as the main scene does; the
    /// picture on `name`.
    static Sprite& preparedAheadOn(const std::string& name) {
        const auto scene = SceneManager::loadSceneNow("menu");
        step(3);
        ScenePictures::prepare(scene);
        return pictureOn(name);
    }
    /// Steps frames until `picture` has been made; false when it is not in time.
    static bool stepUntilMade(Sprite& picture) {
        return support::eventually([&] {
            step();
            return !picture.isWaiting();
        });
    }
};

/// Whether the picture has no level made yet: only then does a prepare queue it.
bool unmade(Sprite& sprite) {
    sprite.prepare(1);
    const bool queued = sprite.isWaiting();
    Sprite::makeWaitingLevels(0);
    return queued;
}

/// Adds art/NAME.svg for each name: a square of `side` pixels filled with `fill`.
void addSquares(std::initializer_list<const char*> names, int side, const char* fill) {
    for (const char* name : names) {
        Resources::addFile(
            format("art/{0}.svg", name),
            format(R"(<svg width="{0}" height="{0}"><path d="M0 0H{0}V{0}H0z" fill="{1}"/></svg>)", side, fill));
    }
}

// A scene loaded with its shown pictures finished has the pictures of its shown images made before it is activated, so
// that its first frame rasterises none; an image hidden, under a hidden or faded node, or clear, waits for the scene's
// own preparation after its start.
TEST_F(ScenePicturesTest, ABuiltSceneHasThePicturesThatItShowsMadeBeforeItIsActivated) {
    addSquares({"shown", "hidden", "under", "disabled", "faded", "clear"}, 40, "#0f0");
    Resources::addFile("scenes/pictured", R"(
children:
  Canvas:
    Canvas:
    children:
      Shown: {size: [40, 40], Image: {sprite: art/shown}}
      Hidden: {active: false, size: [40, 40], Image: {sprite: art/hidden}}
      Folded: {active: false, children: {Under: {size: [40, 40], Image: {sprite: art/under}}}}
      Off: {size: [40, 40], Image: {enabled: false, sprite: art/disabled}}
      Faded: {CanvasGroup: {alpha: 0}, children: {InFaded: {size: [40, 40], Image: {sprite: art/faded}}}}
      Clear: {size: [40, 40], Image: {color: [1, 1, 1, 0], sprite: art/clear}}
)");
    // The pictures that the scenes gone before let go first, and an empty atlas.
    step(3);
    Atlas::clear();
    const auto old = SceneNode::create();
    // With no time to spare, a picture a step, after those that loads before left waiting.
    const auto loading =
        SceneManager::loadSceneAsync("pictured", SceneManager::Preparation(), ScenePictures::shownInSteps(0));
    loading->allowSceneActivation = false;
    for (int frame = 0; frame < 50 && loading->progress() < 0.9f; ++frame) step();
    ASSERT_FLOAT_EQ(loading->progress(), 0.9f);
    EXPECT_TRUE(old) << "activated before it was asked to";
    EXPECT_FALSE(unmade(pictureOn("Shown")));
    for (const char* name : {"Hidden", "Under", "Off", "InFaded", "Clear"})
        EXPECT_TRUE(unmade(pictureOn(name))) << name;
    loading->allowSceneActivation = true;
    step();
    EXPECT_TRUE(loading->isDone() && !old);
    EXPECT_THAT(takeErrors(), testing::IsEmpty());
}

// The main scene has the pictures of its hidden screens made ahead, so that opening one rasterises none: a texture
// that holds only theirs goes undrawn at the menu, and went after some seconds there, to be made again in the frame
// that opened the screen. Once the screen's view is gone, it goes.
TEST_F(ScenePicturesTest, APicturePreparedForAHiddenImageStaysWhileTheImageLives) {
    Resources::addFile("art/wide.svg",
                       R"(<svg width="1400" height="100"><path d="M0 0H1400V100H0z" fill="#f00"/></svg>)");
    Resources::addFile("scenes/menu", R"(
children:
  Canvas:
    Canvas:
    children:
      Rewards: {active: false, size: [1400, 100], Image: {sprite: art/wide}}
)");
    auto& wide = preparedAheadOn("Rewards");
    ASSERT_TRUE(stepUntilMade(wide));
    const auto made = wide.region(1, false).texture;
    ASSERT_TRUE(made);

    step(400);
    EXPECT_TRUE(made) << "let go while its image may still show";
    const auto rewards = Handle<SceneNode>(&findObjectOfType<Image>(true)->node());
    rewards->setActive(true);
    step();
    EXPECT_EQ(wide.region(1, false).texture, made);

    destroy(rewards);
    step(400);
    EXPECT_FALSE(made);
}

// Only what the scene's load made ahead stays undrawn, at the size that it is likely shown with: a screen made after
// the load, as a menu makes one on its first opening, held its larger picture of a sprite that an image made ahead
// shows smaller, so that a tutorial that opened the wheel left a page of 4 MB at the menu.
TEST_F(ScenePicturesTest, OnlyThePicturesMadeAheadAtTheirSizeStayUndrawn) {
    addSquares({"coin"}, 100, "#fc0");
    Resources::addFile("scenes/menu", R"(
children:
  Canvas:
    Canvas:
    children:
      Bar: {active: false, size: [100, 100], Image: {sprite: art/coin}}
)");
    auto& coin = preparedAheadOn("Bar");
    ASSERT_TRUE(stepUntilMade(coin));
    const auto small = coin.region(1, false).texture;
    ASSERT_TRUE(small);
    // The wheel shows the coin eight times as large a side, on a texture of its own, and hides.
    const auto sprite = findObjectOfType<Image>(true)->sprite();
    const auto wheel = SceneNode::create("Wheel");
    wheel->addComponent<Image>()->setSprite(sprite);
    (void)coin.region(8, false);
    Sprite::makeWaitingLevels(1);
    const auto large = coin.region(8, false).texture;
    ASSERT_TRUE(large && large != small);
    wheel->setActive(false);

    step(400);
    EXPECT_FALSE(large) << "held by the wheel made after the load, or by the bar at its own size";
    EXPECT_TRUE(small) << "let go while the bar may still show it";
}

// A hidden image has its picture made at the level that it shows at once its scene is live, with the scale of the
// outermost canvas around it: in a scene not activated yet, or under a canvas whose node was never active, no canvas
// was known there, and the picture was made for the screen's size, 1.5 times as large a side at 1280x720 as it showed,
// until the level that it showed at was made beside it.
TEST_F(ScenePicturesTest, AHiddenImageHasItsPictureMadeAtTheLevelItShowsAtOnceItsSceneIsLive) {
    Screen::setResolution(1280, 720);
    addSquares({"menu_face", "slide_face"}, 100, "#00f");
    Resources::addFile("scenes/slides", R"(
children:
  Menu:
    Canvas:
    CanvasScaler: {referenceResolution: [1920, 1080], match: 1}
    children:
      MenuFace: {active: false, size: [300, 300], Image: {sprite: art/menu_face, preserveAspect: true}}
  Slides:
    active: false
    Canvas:
    CanvasScaler: {referenceResolution: [1920, 1080], match: 1}
    children:
      SlideFace: {size: [300, 300], Image: {sprite: art/slide_face, preserveAspect: true}}
)");
    struct Case {
        const char *canvas, *shown, *image;
        bool inItsLoad;
    };
    for (const auto& [canvas, shown, image, inItsLoad] :
         {Case{"Menu", "Menu/MenuFace", "MenuFace", true}, Case{"Slides", "Slides", "SlideFace", false}}) {
        SCOPED_TRACE(image);
        step(3);
        Atlas::clear();
        const auto prepared = [](Scene& scene) {
            ScenePictures::prepare(Handle<Scene>(&scene));
            return true;
        };
        const auto loading = SceneManager::loadSceneAsync("slides", SceneManager::Preparation(),
                                                          inItsLoad ? prepared : SceneManager::Finishing());
        ASSERT_TRUE(support::eventually([&] {
            step();
            return loading->isDone();
        }));
        if (!inItsLoad) ScenePictures::prepare(SceneManager::activeScene());
        auto& picture = pictureOn(image);
        ASSERT_TRUE(stepUntilMade(picture));

        findNode(shown)->setActive(true);
        // Drawn as the frame would, once its layout is done.
        step();
        findNode(canvas)->getComponent<Canvas>()->preparePictures();
        Sprite::makeWaitingLevels(1);
        std::vector<const Texture*> made;
        picture.addMadeTextures(made);
        EXPECT_EQ(made.size(), 1u) << "another level made as it showed";
        EXPECT_FALSE(picture.isWaiting());
    }
}

} // namespace
} // namespace vrk
