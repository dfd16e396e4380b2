#include <gmock/gmock.h>

#include "flow/support/main_screen_test.h"
#include "menus/framework/menus_preview.h"
#include "menus/main/main_screen.h"
#include "menus/support/layout_faults.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"

namespace flow {
namespace {

using menus::testing::windowShapes;

class MainScreenLayoutTest : public testing::MainScreenTest {
protected:
    void TearDown() override {
        Screen::setWindowSize(1280, 720);
        testing::MainScreenTest::TearDown();
    }

    /// The size of the outermost canvas above the node, whose units it is laid out in.
    static Vector2 canvasSize(const SceneNode& node) {
        Vector2 size;
        for (const SceneNode* at = &node; at; at = at->parent().get())
            if (const auto canvas = at->getComponent<Canvas>()) size = canvas->rectTransform().rect().size();
        return size;
    }
    static std::string pathOf(const SceneNode& node) {
        std::string path = node.name();
        for (const SceneNode* at = node.parent().get(); at; at = at->parent().get()) path = at->name() + "/" + path;
        return path;
    }
};

// At every shape of window, the menu over its home screen offers the controls that it offers at the designed size, each
// reached by a press at its centre, and none of the screen's lies over another: the chat corner, the character's
// buttons and the play area keep their own room, clear of the side bar and the top bar too. Alone in the campaign and
// alone in the other modes, where the character stands elsewhere.
TEST_F(MainScreenLayoutTest, EveryShapeOfWindowShowsTheHomeScreensControlsWholeAndApart) {
    auto& controller = loadMainScreen();
    for (const bool campaign : {true, false}) {
        SCOPED_TRACE(campaign ? "campaign" : "multiplayer");
        if (!campaign) controller.screens->gameModesPopup().deselectCampaignAndPlayground();
        std::vector<std::string> designed;
        for (const auto& [width, height] : windowShapes) {
            SCOPED_TRACE(::testing::Message() << width << "x" << height);
            Screen::setWindowSize(width, height);
            step(3);
            const std::string screen = pathOf(controller.screens->backing->mainScreen->node());
            const auto controls = shownControls();
            if (designed.empty()) {
                designed = menus::testing::pathsOf(controls);
                // PLAY, or the first-time highlight over it.
                for (const auto name : {"Buttons/Customize", "Buttons/Switch", "Buttons/Upgrades", "PlayArea/Play",
                                        "Chat/Tabs/Global", "Chat/Global/Input"}) {
                    EXPECT_THAT(designed, ::testing::Contains(::testing::HasSubstr(name)));
                }
            }
            EXPECT_THAT(menus::testing::layoutFaults(controls, screen, designed), ::testing::IsEmpty());
        }
    }
}

// The preview of a menu template lays it out in the units of the menu's own canvas, so that it shows at a squarer or
// a wider window what a player sees there.
TEST_F(MainScreenLayoutTest, TheMenusPreviewIsLaidOutAsTheMenuIs) {
    auto& controller = loadMainScreen();
    const auto& main = controller.screens->backing->mainScreen->node();
    const auto preview = SceneNode::create("Preview");
    preview->addComponent<menus::MenusPreview>()->templatePath = "templates/menus/main/main_screen";
    step(2);
    ASSERT_TRUE(preview->getComponent<menus::MenusPreview>()->shown());
    const auto& shown = *preview->getComponent<menus::MenusPreview>()->shown();
    for (const auto& [width, height] : windowShapes) {
        Screen::setWindowSize(width, height);
        step(2);
        EXPECT_LT(Vector2::distance(canvasSize(shown), canvasSize(main)), 1) << width << "x" << height;
    }
}

} // namespace
} // namespace flow
