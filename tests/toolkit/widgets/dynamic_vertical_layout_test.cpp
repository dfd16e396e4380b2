/*
 * Checks a vertical list that packs elements into rows by width and keeps views only for the rows
 * inside its mask. The fixture spawns a scroll view 200 wide and 100 high with a Rows container;
 * each test hands elements to a Layout::Init, moves the container or resizes the mask, and reads
 * positions, heights and view counts. The test's own elements and views share one Counts, so
 * creations and disposals can be compared.
 */
#include "toolkit/widgets/dynamic_vertical_layout.h"

#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using Layout = DynamicVerticalLayout;

struct Counts {
    int made = 0, disposed = 0;
};

class RowView final : public Layout::IElementView {
public:
    RowView(Handle<SceneNode> node, Counts& counts) : node_(node), counts_(counts) {}
    RectTransform& rectTransform() override { return RectTransform::ensureOn(*node_); }
    // Only this call removes the node and counts the disposal; releasing the last pointer to a
    // view does neither, so the layout must call it explicitly.
    void Dispose() override {
        ++counts_.disposed;
        destroyImmediate(node_);
    }

private:
    Handle<SceneNode> node_;
    Counts& counts_;
};

class Row final : public Layout::IElementWithViewData {
public:
    // Width is a share of the container, 1 being a full row. The counts are held by reference and
    // must outlive the element and its views.
    Row(float height, float width, Counts& counts) : height_(height), width_(width), counts_(counts) {}
    float height() const override { return height_; }
    Percentage width() const override { return width_; }
    Layout::ViewPtr createItem(Transform& parent) const override {
        ++counts_.made;
        return std::make_shared<RowView>(SceneNode::create("Row", parent.node()), counts_);
    }

private:
    float height_;
    Percentage width_;
    Counts& counts_;
};

class DynamicVerticalLayouts : public ToolkitTest {
protected:
    DynamicVerticalLayouts() {
        // With elasticity and inertia off, the scroll view does not carry on or spring back from a
        // position set by scrollTo.
        list = spawn(R"(
Canvas:
children:
  List:
    anchor: BottomLeft
    size: [200, 100]
    HitArea:
    RectClip:
    ScrollView: {content: Rows, elastic: false, inertia: false}
    DynamicVerticalLayout: {scrollRect: ., container: Rows, maskRect: .}
    children: {Rows: {anchor: TopEdge, size: [0, 0]}})")
                   ->find("List");
        layout = list->getComponent<Layout>();
    }

    Layout::ElementPtr row(float height, float width = 1) { return std::make_shared<Row>(height, width, counts); }
    std::vector<Layout::ElementPtr> rows(int count, float height) {
        std::vector<Layout::ElementPtr> all;
        for (int i = 0; i < count; ++i) all.push_back(row(height));
        return all;
    }
    // The two options fail separately: the outer one is empty for an element outside the window,
    // the inner one for a visible element that has no view.
    static Vector2 placeOf(const Layout::Init& init, const Layout::ElementPtr& element) {
        return init.get(element).getOrThrow("not visible").getOrThrow("no view")->rectTransform().anchoredPosition();
    }
    // A positive y moves the content up and so shows later rows; the step lets the layout react to
    // the new position.
    void scrollTo(float y) {
        RectTransform::of(*list->find("Rows"))->setAnchoredPosition({0, y});
        step();
    }

    Handle<SceneNode> list;
    Handle<Layout> layout;
    Counts counts;
};

TEST_F(DynamicVerticalLayouts, HalfWidthsShareARowAndAThirdGoesBelowTheTaller) {
    const auto a = row(50, 0.5f), b = row(30, 0.5f), c = row(20, 0.5f);
    const Layout::Init init(layout, {a, b, c});
    // Positions are centres measured from the container's top left corner. Half of 200 is 100, so
    // a is centred at 50 and b at 150. c starts below the taller a, at 50, and its centre is 50 +
    // 10 = 60 down.
    EXPECT_EQ(placeOf(init, a), Vector2(50, -25));
    EXPECT_EQ(placeOf(init, b), Vector2(150, -15));
    EXPECT_EQ(placeOf(init, c), Vector2(50, -60));
    EXPECT_EQ(init.containerHeight().value(), 70);
    EXPECT_EQ(RectTransform::of(*list->find("Rows"))->rect().height, 70);
}

TEST_F(DynamicVerticalLayouts, TheLatestCanComeFirst) {
    const auto first = row(40), last = row(40);
    const Layout::Init init(layout, {first, last}, true);
    EXPECT_EQ(placeOf(init, last).y, -20);
    EXPECT_EQ(placeOf(init, first).y, -60);
}

TEST_F(DynamicVerticalLayouts, ASpacerTakesRoomWithoutAView) {
    const auto spacer = std::make_shared<Layout::EmptyElement>(30, Percentage(1));
    const auto after = row(20);
    const Layout::Init init(layout, {spacer, after});
    // The spacer is visible, so the outer option is filled, and only the inner one is empty.
    EXPECT_EQ(init.get(spacer), some(Option<Layout::ViewPtr>()));
    EXPECT_EQ(placeOf(init, after).y, -40);
    EXPECT_EQ(init.containerHeight().value(), 50);
    EXPECT_EQ(init.viewCount(), 1);
}

TEST_F(DynamicVerticalLayouts, OnlyRowsInTheWindowHaveViewsAndTouchingDoesNotCount) {
    const auto all = rows(6, 50);
    const Layout::Init init(layout, all);
    EXPECT_EQ(init.viewCount(), 2);
    EXPECT_TRUE(init.get(all[2]).isNone());
    // Built once at height 0, then again from scratch at the height found.
    EXPECT_EQ(counts.made, 4);
    EXPECT_EQ(counts.disposed, 2);

    // The window now covers 120 to 220, which cuts rows 2 and 4 and holds row 3 whole: two views
    // go and three come.
    scrollTo(120);
    EXPECT_TRUE(init.get(all[1]).isNone());
    EXPECT_EQ(init.viewCount(), 3);
    EXPECT_EQ(counts.disposed, 2 + 2);
    EXPECT_EQ(counts.made, 4 + 3);
    scrollTo(0);
    EXPECT_TRUE(init.get(all[0]).isSome());
    EXPECT_EQ(counts.made, 4 + 3 + 2);
    EXPECT_EQ(counts.disposed, 2 + 2 + 3);
    // Rows 1 and 4 touch the window's edges.
    scrollTo(100);
    EXPECT_TRUE(init.get(all[1]).isNone());
    EXPECT_TRUE(init.get(all[4]).isNone());
    EXPECT_EQ(init.viewCount(), 2);
}

TEST_F(DynamicVerticalLayouts, AResizedMaskShowsTheNewlyVisibleRowsAtOnce) {
    const auto all = rows(6, 50);
    const Layout::Init init(layout, all);
    // No step follows, so the layout must react to the size change itself. Row 4 starts at 200 and
    // only touches the new edge.
    RectTransform::of(*list)->setSizeDelta({200, 200});
    EXPECT_EQ(init.viewCount(), 4);
    EXPECT_TRUE(init.get(all[3]).isSome());
}

TEST_F(DynamicVerticalLayouts, ClearingTheDataDisposesEveryViewAndDisposingStopsIt) {
    auto init = std::make_unique<Layout::Init>(layout, rows(3, 30));
    init->appendDataIntoLayoutData(row(5), true);
    EXPECT_EQ(init->containerHeight().value(), 95);
    init->clearLayoutData();
    EXPECT_EQ(init->containerHeight().value(), 0);
    EXPECT_EQ(init->viewCount(), 0);
    EXPECT_EQ(counts.disposed, counts.made);

    init->appendDataIntoLayoutData(row(30), true);
    EXPECT_EQ(init->viewCount(), 1);
    init.reset();
    EXPECT_EQ(counts.disposed, counts.made);
    // Moving the container after the Init is gone must not reach it any more.
    scrollTo(10);
}

TEST_F(DynamicVerticalLayouts, ViewsStayFewForAHundredThousandRows) {
    for (const int count : {100, 100'000}) {
        const Layout::Init init(layout, rows(count, 20));
        EXPECT_EQ(init.viewCount(), 5) << count;
        scrollTo(static_cast<float>(count) * 10);
        // A window of 100 over rows of 20 meets at most six, when it cuts one at each end.
        EXPECT_LE(init.viewCount(), 6) << count;
        // Both rounds share the same container, so the next one has to start from the top again.
        scrollTo(0);
    }
}

TEST_F(DynamicVerticalLayouts, AMissingPartIsReportedOnce) {
    const auto bare = spawn("DynamicVerticalLayout: ")->getComponent<Layout>();
    // Three elements are passed, yet the missing parts give one error and no views.
    const Layout::Init init(bare, rows(3, 10));
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("needs its scroll view")));
    EXPECT_EQ(init.viewCount(), 0);
}

} // namespace
} // namespace vrk
