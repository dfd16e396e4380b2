#include <set>

#include <gmock/gmock.h>

#include "flow/support/main_scene.h"
#include "flow/support/main_screen_test.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/graphics/image.h"

namespace flow {
namespace {

/// The slides before the very first tutorial match, over the main scene of a player of a local server.
class IntroSlideshowTest : public testing::MainScreenTest {
protected:
    static std::vector<Handle<Slideshow>> slideshows() { return findObjectsOfType<Slideshow>(true); }
    /// The sprites of the images of the slides' template.
    static std::vector<Handle<Sprite>> slidePictures() {
        const auto slides = Resources::require<SceneNode>("templates/menus/widgets/intro_slideshow");
        std::vector<Handle<Sprite>> pictures;
        for (const auto& image : slides->transform().getComponentsInChildren<Image>(true)) {
            if (const auto sprite = image->sprite()) pictures.push_back(sprite);
        }
        return pictures;
    }
    static bool made(const Sprite& sprite) {
        std::vector<const Texture*> textures;
        sprite.addMadeTextures(textures);
        return !textures.empty();
    }
};

// Held in the main scene for every player, the slides' pictures were made ahead by its load and kept by the atlas at
// every menu, some 1 MB.
TEST_F(IntroSlideshowTest, APlayerPastTheIntroHoldsNoSlidesAtTheMenuNorTheirOwnPictures) {
    (void)loadAsReturningPlayer();
    // The scene's hidden pictures are queued some frames after its start, and made a share a frame.
    step(10);
    stepUntil([] { return Sprite::waitingLevelCount() == 0; });
    EXPECT_THAT(slideshows(), ::testing::IsEmpty());
    std::set<const Sprite*> shown;
    for (const auto& image : findObjectsOfType<Image>(true)) shown.insert(image->sprite().get());
    int own = 0;
    for (const auto& sprite : slidePictures()) {
        if (shown.contains(sprite.get())) continue;
        ++own;
        EXPECT_FALSE(made(*sprite)) << sprite->name();
    }
    EXPECT_GT(own, 0) << "the portraits are the slides' own";
}

// Made only for the first run, the slides still show with every picture made before the first frame that shows one,
// play to their end, go, and hand over to the intro tutorial.
TEST_F(IntroSlideshowTest, AFirstRunShowsTheSlidesWithTheirPicturesMadeAndGoesOnToTheIntroAtTheirEnd) {
    (void)loggedIn(*online::GlobalSession::maybeSession());
    SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
    const auto showing = [] {
        const auto found = slideshows();
        if (found.size() != 1) return false;
        const auto backdrop = found.front()->node().find("Backdrop");
        return backdrop && backdrop->activeInHierarchy();
    };
    // Without a window nothing is drawn, so no frame makes a picture as it draws it: one step at a time, the first
    // that shows the slides finds what was made before it.
    stepUntil(showing);
    ASSERT_TRUE(showing());
    const Handle<Slideshow> slides = slideshows().front();
    int images = 0;
    for (const auto& image : slides->getComponentsInChildren<Image>(true)) {
        if (!image->sprite()) continue;
        ++images;
        EXPECT_TRUE(made(*image->sprite())) << image->node().path();
    }
    EXPECT_GE(images, 6);
    stepUntil([&] { return !slides.get(); });
    EXPECT_TRUE(slideshows().empty());
    // The tutorial's map replaces the main scene.
    stepUntil([] { return !testing::mainSceneObject().get(); });
    EXPECT_FALSE(testing::mainSceneObject().get());
    (void)takeErrors();
}

// From the frame that the login's view goes, the slides' cover is over the menu until they have played: the menu
// showed in between, while the slides' pictures were made.
TEST_F(IntroSlideshowTest, NoFrameShowsTheMenuBetweenTheLoginAndTheSlides) {
    (void)loggedIn(*online::GlobalSession::maybeSession());
    SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
    const auto loginShows = [] {
        const auto main = testing::mainSceneObject();
        return !main || main->connecting.states.front().sceneNode->activeInHierarchy();
    };
    bool played = false;
    int uncovered = 0;
    stepUntil([&] {
        const auto found = slideshows();
        const bool covers = found.size() == 1 && found.front()->node().activeInHierarchy();
        const auto first = covers ? found.front()->node().find("Slides/Arena") : Handle<SceneNode>();
        played = played || (first && first->activeInHierarchy());
        if (!loginShows() && !covers && !played) ++uncovered;
        return played;
    });
    ASSERT_TRUE(played);
    EXPECT_EQ(uncovered, 0) << "frames that showed the menu";
    (void)takeErrors();
}

} // namespace
} // namespace flow
