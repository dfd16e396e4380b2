/*
 * Checks the text that the inspector makes of a scene, first through its static functions on a
 * scene built by hand, then through a window instantiated from its template. The window keeps
 * showing the text it read last until its button or its timer makes it read the scene again.
 */
#include "platform/engine/ui/tools/runtime_inspector.h"

#include "platform/engine/support/engine_test.h"

namespace kestrum {
namespace {

using testing::HasSubstr;
using testing::Not;

class RuntimeInspectorTest : public EngineTest {
protected:
    RuntimeInspectorTest() { mountGameAssets(); }
};

TEST_F(RuntimeInspectorTest, ListsTheActiveScenesTreeDepthFirstWithEachNodesOwnFlag) {
    const auto scene = SceneManager::createScene("inspected");
    SceneManager::setActiveScene(scene);
    const auto menu = SceneNode::createIn(*scene, "Menu");
    const auto shop = SceneNode::create("Shop", menu);
    (void)SceneNode::create("<b>Offer</b>", shop);
    (void)SceneNode::create("Bar", menu);
    (void)SceneNode::createIn(*scene, "Camera");
    // This clears Shop's own flag alone: Offer below it keeps its [x] and is greyed instead. The
    // noparse tags make the markup in Offer's name show as typed.
    shop->setActive(false);

    EXPECT_EQ(RuntimeInspector::describe(*scene),
              "[x] <noparse>Menu</noparse>\n"
              "  [ ] <noparse>Shop</noparse>\n"
              "    <color=#8a90a0>[x] <noparse><b>Offer</b></noparse></color>\n"
              "  [x] <noparse>Bar</noparse>\n"
              "[x] <noparse>Camera</noparse>");
    EXPECT_EQ(RuntimeInspector::captionOf(scene.get()), "inspected: 5 nodes");
    EXPECT_EQ(RuntimeInspector::captionOf(nullptr), "No active scene");
}

TEST_F(RuntimeInspectorTest, TheWindowReadsTheTreeAgainOnItsButtonAndTwiceASecond) {
    const auto inspector = instantiate(Resources::require<RuntimeInspector>(RuntimeInspector::TEMPLATE_PATH));
    step();
    EXPECT_THAT(inspector->tree->text(), HasSubstr("[x] <noparse>Runtime Inspector Template</noparse>"));

    (void)SceneNode::create("Late");
    step();
    // One frame is too short for the timer, so the old text must still stand here; otherwise the
    // button check below would prove nothing.
    EXPECT_THAT(inspector->tree->text(), Not(HasSubstr("Late")));
    inspector->refreshButton->onClick.emit();
    EXPECT_THAT(inspector->tree->text(), HasSubstr("[x] <noparse>Late</noparse>"));
    // The count takes in the inspector's own nodes as well as Late, so adding a node to the
    // template changes it.
    EXPECT_THAT(inspector->caption->text(), HasSubstr("Untitled: 9 nodes"));

    (void)SceneNode::create("Later");
    step(30);
    EXPECT_THAT(inspector->tree->text(), HasSubstr("Later"));
}

} // namespace
} // namespace kestrum
