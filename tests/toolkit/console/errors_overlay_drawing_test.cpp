/*
 * Draws whole frames with the error overlay and judges them by counting pixels of its colours,
 * first with nothing logged, then after an error, then after its hide button is pressed.
 */
#include <fstream>

#include "platform/engine/support/drawing_test.h"
#include "toolkit/console/console_settings.h"
#include "toolkit/console/errors_in_your_face.h"
#include "toolkit/init_runtime.h"
#include "toolkit/registration.h"

namespace vrk {
namespace {

class ErrorsOverlayDrawing : public DrawingTest {
protected:
    ErrorsOverlayDrawing() : DrawingTest(1280, 720) {
        initRuntime();
        registerToolkitTypes();
        mountGameAssets();
    }

    static int count(const Bitmap& picture, const std::function<bool(Color32)>& test) {
        return static_cast<int>(std::ranges::count_if(picture.pixels, test));
    }
    /// The panel's dark slate, a little see-through over the black background.
    static bool isPanel(Color32 seen) { return seen.b > seen.r && seen.b >= 0x10 && seen.b <= 0x20; }
    /// Red, also where the glyphs' edges blend it with the panel.
    static bool isReddish(Color32 seen) { return seen.r > 128 && seen.g < 64 && seen.b < 64; }
};

TEST_F(ErrorsOverlayDrawing, AnErrorShowsInRedOverTheGameUntilHidden) {
    ErrorsInYourFace::Init face;
    face.setEnabled(true);
    EXPECT_EQ(count(drawFrame(), isPanel), 0) << "hidden until something goes wrong";

    Debug::logError("The shop could not be reached");
    takeErrors();
    const auto shown = drawFrame();
    // Setting this environment variable to a path saves the picture there, so that a person can
    // look at it.
    if (const char* file = std::getenv("STRAVELLE_SAVE_PICTURES")) std::ofstream(file) << shown.encodePng();
    // The frame has 1280 x 720 = 921,600 pixels, so the panel must cover more than about a ninth
    // of it.
    EXPECT_GT(count(shown, isPanel), 100'000);
    EXPECT_GT(count(shown, isReddish), 100) << "the message in the error colour";

    face.binding()->_hideButton->onClick.emit();
    EXPECT_EQ(count(drawFrame(), isReddish), 0);
}

} // namespace
} // namespace vrk
