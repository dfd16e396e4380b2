#include "toolkit/widgets/sorting_layers.h"

#include "platform/engine/content/resources.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

class SortingLayers : public ToolkitTest {
protected:
    SortingLayers() {
        SortingLayer::define("Back", -5);
        SortingLayer::define("Front", 5);
        Resources::addFile("layers/front.yaml", "type: SortingLayerReference\n_sortingLayer: Front\n_orderInLayer: 3");
        Resources::addFile("layers/back_top.yaml",
                           "type: SortingLayerReference\n_sortingLayer: Back\n_orderInLayer: 7");
        Resources::addFile("layers/back.yaml", "type: SortingLayerReference\n_sortingLayer: Back\n_orderInLayer: -1");
    }
};

TEST_F(SortingLayers, AReferenceIsAppliedOnWakingUnlessOverridden) {
    const auto plain = spawn("{SpriteRenderer: , RendererSortingLayer: {sortingLayer: layers/front}}");
    const auto renderer = plain->getComponent<SpriteRenderer>();
    EXPECT_EQ(renderer->sortingLayer.value, 5);
    EXPECT_EQ(renderer->sortingOrder, 3);

    const auto sleeping =
        spawn("{active: false, SpriteRenderer: , RendererSortingLayer: {sortingLayer: layers/front}}");
    const auto setter = sleeping->getComponent<RendererSortingLayer>();
    setter->setSortingLayerOverride(Resources::require<SortingLayerReference>("layers/back"));
    sleeping->setActive(true);
    EXPECT_EQ(setter->extract(), (SortingLayerSetter::SortingLayerAndOrder{-5, -1}));
}

TEST_F(SortingLayers, ACanvasTakesItsLayerToo) {
    const auto node = spawn("{Canvas: , CanvasSortingLayer: {sortingLayer: layers/back_top}}");
    EXPECT_EQ(node->getComponent<CanvasSortingLayer>()->extract(), (SortingLayerSetter::SortingLayerAndOrder{-5, 7}));
}

TEST_F(SortingLayers, ReferencesAreListedByLayerAndOrderWithTheirLabels) {
    // Listed first by name, last by order.
    Resources::addFile("layers/aback.yaml", "type: SortingLayerReference\n_sortingLayer: Back\n_orderInLayer: 8");
    std::vector<std::string> labels;
    for (const auto& reference : SortingLayerSetter::all("layers")) labels.push_back(reference->label());
    EXPECT_THAT(labels, testing::ElementsAre("  -1: back", "   7: back_top", "   8: aback", "   3: front"));
}

TEST_F(SortingLayers, AMissingReferenceOrTargetIsReported) {
    spawn("{SpriteRenderer: , RendererSortingLayer: }");
    spawn("CanvasSortingLayer: {sortingLayer: layers/front}");
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("has no sorting layer reference"),
                                                   testing::HasSubstr("finds no canvas on its node")));
}

} // namespace
} // namespace vrk
