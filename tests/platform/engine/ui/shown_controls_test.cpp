#include "platform/engine/ui/tools/shown_controls.h"

#include "platform/engine/support/engine_test.h"
#include "platform/engine/ui/controls/selectable.h"
#include "platform/engine/ui/graphics/canvas_group.h"

namespace kestrum {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Positions are pixels of the 1280 by 720 screen; the window is as large.
class ShownControlsTest : public EngineTest {
protected:
    void load(const std::string& yaml) {
        root = spawn("Canvas:\n" + yaml);
        step();
    }
    /// "name x y width height text" of each control, the name without the root's, then "highlighted" and where a press
    /// reaches it when that is not its centre.
    std::vector<std::string> listed() const {
        std::vector<std::string> lines;
        const HighlightTest isGlow = [](const SceneNode& node) { return node.name() == "Glow"; };
        for (const auto& control : shownControls(isGlow)) {
            const bool atCentre = control.pressX == control.rect.centreX() && control.pressY == control.rect.centreY();
            lines.push_back(format("{0} {1} {2} {3} {4} {5}{6}{7}", control.path.substr(control.path.find('/') + 1),
                                   control.rect.x, control.rect.y, control.rect.width, control.rect.height,
                                   control.text, control.highlighted ? " highlighted" : "",
                                   atCentre ? "" : format(" pressed at {0},{1}", control.pressX, control.pressY)));
        }
        return lines;
    }

    Handle<SceneNode> root;
};

TEST_F(ShownControlsTest, ListsWhatAPressAtItsCentreReaches) {
    load(R"(children:
  Open: {anchor: Left, pivot: Center, position: [150, 0], size: 200, HitArea: , Button: , children: {Label: {Text: {text: OPEN}}}}
  Covered: {anchor: Right, size: 200, HitArea: , Button: }
  Cover: {anchor: Right, size: 300, HitArea: }
  Off: {anchor: Bottom, size: 100, HitArea: , Button: }
  Away: {anchor: Left, pivot: Center, position: [-300, 0], size: 100, HitArea: , Button: }
  Faded: {anchor: TopEdge, size: [0, 50], CanvasGroup: {interactable: false}, children: {Inside: {size: 40, HitArea: , Button: }}}
  Hidden: {active: false, size: 100, HitArea: , Button: }
  Plain: {size: 50, Image: })");
    root->find("Off")->getComponent<Button>()->setInteractable(false);
    EXPECT_THAT(listed(), ElementsAre("Open 50 260 200 200 OPEN"));

    // Uncovered and in use again, they come; a group that allows interaction lets its controls through.
    root->find("Cover")->setActive(false);
    root->find("Off")->getComponent<Button>()->setInteractable(true);
    step();
    EXPECT_THAT(listed(), ElementsAre("Open 50 260 200 200 OPEN", "Covered 1080 260 200 200 ", "Off 590 620 100 100 "));
}

TEST_F(ShownControlsTest, AHighlightStandsForTheControlBeneathOrForItselfOverNone) {
    load(R"(children:
  Tab: {anchor: Left, pivot: Center, position: [100, 0], size: 100, HitArea: , Button: , children: {Glow: {children: {Zone: {size: 120, HitArea: , Button: }}}}}
  Spare: {anchor: Right, pivot: Center, position: [-100, 0], size: 80, Image: , children: {Glow: {children: {Zone: {size: 90, HitArea: , Button: }}}}})");
    EXPECT_THAT(listed(),
                ElementsAre("Tab 50 310 100 100  highlighted", "Spare/Glow/Zone 1135 315 90 90  highlighted"));

    root->find("Tab/Glow")->setActive(false);
    step();
    EXPECT_THAT(listed(), ElementsAre("Tab 50 310 100 100 ", "Spare/Glow/Zone 1135 315 90 90  highlighted"));
}

TEST_F(ShownControlsTest, AHighlightOverAControlUnderAPopupIsThatControlsAlone) {
    // The highlight draws above the popup, whose shade and button lie under its zone too: a press beside the zone
    // still reaches them.
    load(R"(children:
  Tile: {size: 200, HitArea: , Button: , children: {Glow: {Canvas: {overrideSorting: true, sortingOrder: 5}, children: {Zone: {HitArea: , Button: }}}}}
  Popup: {children: {Shade: {HitArea: , Button: }, Send: {size: [300, 100], HitArea: , Button: }}})");
    EXPECT_THAT(listed(),
                ElementsAre("Tile 540 260 200 200  highlighted", "Popup/Shade 0 0 1280 720  pressed at 160,90",
                            "Popup/Send 490 310 300 100  pressed at 528,323"));
}

TEST_F(ShownControlsTest, AnOverlayBehindAPanelIsReachedBesideIt) {
    load(R"(children:
  Overlay: {HitArea: , Button: }
  Panel: {size: 600, Image: , children: {Close: {anchor: TopRight, size: 40, HitArea: , Button: }}})");
    EXPECT_THAT(listed(), ElementsAre("Overlay 0 0 1280 720  pressed at 160,90", "Panel/Close 900 60 40 40 "));
}

TEST_F(ShownControlsTest, PathsAreFoundByTheirEndAtASlash) {
    load("children: {Shop: {children: {Close: {size: 10}}}, MyClose: {size: 10}}");
    EXPECT_EQ(findActiveByPath("Shop/Close"), root->find("Shop/Close"));
    EXPECT_EQ(findActiveByPath("MyClose"), root->find("MyClose"));
    EXPECT_FALSE(findActiveByPath("yClose"));
    root->find("Shop")->setActive(false);
    EXPECT_FALSE(findActiveByPath("Shop/Close"));
    EXPECT_THAT(shownTexts(), IsEmpty());
}

// A label's drawn alpha is its colour's times that of each group above it, so a label that a group fades out is listed
// as drawn at 0.
TEST_F(ShownControlsTest, ALabelsAlphaIsItsColoursTimesItsGroups) {
    load(R"(children:
  Card: {size: 200, CanvasGroup: {alpha: 0.5}, children: {Count: {size: 100, CanvasGroup: {}, Text: {text: "3", color: ffffff80}}}}
  Plain: {anchor: Left, pivot: Left, size: 100, Text: {text: "250"}})");
    const auto alphaOf = [](std::string_view name) {
        for (const auto& text : shownTexts())
            if (text.path.ends_with(name)) return text.alpha;
        return -1.f;
    };
    EXPECT_FLOAT_EQ(alphaOf("Plain"), 1);
    EXPECT_NEAR(alphaOf("Card/Count"), 0.5f * 128 / 255, 1e-3);
    root->find("Card/Count")->getComponent<CanvasGroup>()->setAlpha(0);
    EXPECT_FLOAT_EQ(alphaOf("Card/Count"), 0) << "faded out, still listed";
}

} // namespace
} // namespace kestrum
