/*
 * Loads the sample scene "showcase" into an offscreen window and checks it by the colours of
 * single pixels and by the state of its controls. The fixture mounts the assets and loads the
 * scene, then each test steps frames and reads the picture back. The pixel positions hold for the
 * window size and the step counts used here, so changing either means measuring them again.
 */
#include "platform/engine/input/input_script.h"
#include "platform/engine/support/drawing_test.h"
#include "platform/engine/ui/controls/input_field.h"
#include "platform/engine/ui/controls/scroll_view.h"

namespace kestrum {
namespace {

using testing::Not;

constexpr Color sky = Color32(0x1b, 0x23, 0x40, 0xff), shirt = Color32(0xff, 0x66, 0x80, 0xff),
                trousers = Color32(0x66, 0xaa, 0xff, 0xff);

class ShowcaseTest : public DrawingTest {
protected:
    ShowcaseTest() : DrawingTest(1280, 720) {
        Resources::mount(Resources::findAssetsFolder() + "/../tests/platform/engine/ui/sample");
        SceneManager::loadSceneNow("showcase");
    }

    static Bitmap drawAfter(int tenthsOfASecond) {
        step(tenthsOfASecond, 0.1f);
        return Graphics::readPixels();
    }
};

TEST_F(ShowcaseTest, TheWorldIsSortedAndMoves) {
    // The declarators are evaluated from left to right and the steps add up, so the pictures show
    // the scene after 1, 15 and 17 steps.
    const auto early = drawAfter(1), late = drawAfter(14), later = drawAfter(2);
    EXPECT_THAT(late.at(590, 120), LooksLike(Color::red)) << "the nearer disc covers the further";
    EXPECT_THAT(late.at(625, 128), LooksLike(Color::green));
    EXPECT_THAT(late.at(518, 110), LooksLike(Color::blue)) << "order holds over distance";

    EXPECT_THAT(early.at(765, 115), LooksLike(sky));
    EXPECT_THAT(late.at(765, 115), LooksLike(shirt)) << "the timeline has moved the doll";
    EXPECT_THAT(late.at(793, 50), LooksLike(trousers));
    EXPECT_THAT(later.at(793, 50), LooksLike(sky)) << "its leg has swung back";
    EXPECT_THAT(late.at(822, 187), LooksLike(Color::white)) << "the flames add up on its hand";
    EXPECT_THAT(late.at(1171, 330), LooksLike(shirt)) << "the doll in the UI";
}

TEST_F(ShowcaseTest, TheMenuTakesTypingAndScrollsInsideItsMask) {
    InputScript script("wait 2\nclick Name\nwait 2\ntext Ada\nmove List\nscroll -1\nwait 20\n", "script");
    // Input is advanced before the step, so the frame about to run can see it.
    for (; !script.isFinished(); step()) script.advance();
    EXPECT_EQ(findObjectOfType<InputField>()->text(), "Ada");
    EXPECT_GT(findObjectOfType<ScrollView>()->content->anchoredPosition().y, 20);

    const auto picture = drawFrame();
    // Two points ten pixels apart straddle an edge of the mask: content shows at 585, and bare sky
    // at 595 proves it is cut off.
    EXPECT_THAT(picture.at(110, 585), Not(LooksLike(sky)));
    EXPECT_THAT(picture.at(110, 595), LooksLike(sky));
}

} // namespace
} // namespace kestrum
