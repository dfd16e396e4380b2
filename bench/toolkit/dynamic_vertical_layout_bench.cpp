/*
 * Times one scroll step of a virtual list with 100 rows and with 100,000, so the two results show
 * whether the cost grows with the row count. A BenchRow holds no scene state and makes a BenchView
 * when the layout asks for one, and the view owns a scene node until it is disposed. The counters
 * report how many views were alive beside the time.
 */
#include <benchmark/benchmark.h>

#include "platform/engine/content/resources.h"
#include "platform/engine/engine.h"
#include "platform/engine/loop/frame_loop.h"
#include "toolkit/init_runtime.h"
#include "toolkit/registration.h"
#include "toolkit/widgets/dynamic_vertical_layout.h"

namespace vrk {
namespace {

using Layout = DynamicVerticalLayout;

class BenchView final : public Layout::IElementView {
public:
    explicit BenchView(Handle<SceneNode> node) : node_(node) {}
    RectTransform& rectTransform() override { return RectTransform::ensureOn(*node_); }
    // Destroys the node at once, so the handle must not be used after this.
    void Dispose() override { destroyImmediate(node_); }

private:
    Handle<SceneNode> node_;
};

class BenchRow final : public Layout::IElementWithViewData {
public:
    float height() const override { return 20; }
    Percentage width() const override { return Percentage(1); }
    Layout::ViewPtr createItem(Transform& parent) const override {
        return std::make_shared<BenchView>(SceneNode::create("Row", parent.node()));
    }
};

/// One scroll step of a list 100 units high of rows 20 high: the views stay those of the visible rows.
void scrollingAVirtualList(benchmark::State& state) {
    FrameLoop::reset();
    registerEngineTypes();
    initRuntime();
    registerToolkitTypes();
    Resources::addFile("templates/bench/list/Root", R"(
Canvas:
children:
  List:
    anchor: BottomLeft
    size: [200, 100]
    ScrollView: {content: Rows, elastic: false, inertia: false}
    DynamicVerticalLayout: {scrollRect: ., container: Rows, maskRect: .}
    children: {Rows: {anchor: TopEdge, size: [0, 0]}})");
    const auto list = instantiate(Resources::require<SceneNode>("templates/bench/list/Root"))->find("List");
    const auto rowCount = static_cast<int>(state.range(0));
    std::vector<Layout::ElementPtr> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) rows.push_back(std::make_shared<BenchRow>());
    Layout::Init init(list->getComponent<Layout>(), std::move(rows));
    auto& content = *RectTransform::of(*list->find("Rows"));

    int mostViews = 0;
    float y = 0;
    for (auto _ : state) {
        // Steps of 7 do not divide the row height of 20, so some steps bring in a new row and
        // others only shift the same ones. With 100 rows, y climbs to 1806, the first step past
        // 1800, and then returns to 0, which also times a jump across the whole list.
        y = y > static_cast<float>(rowCount) * 20 - 200 ? 0 : y + 7;
        content.setAnchoredPosition({0, y});
        init.updateLayout();
        mostViews = std::max(mostViews, init.viewCount());
    }
    state.counters["rows"] = rowCount;
    state.counters["most views"] = mostViews;
    state.counters["views now"] = init.viewCount();
    init.Dispose();
    FrameLoop::reset();
}
BENCHMARK(scrollingAVirtualList)->Arg(100)->Arg(100'000);

} // namespace
} // namespace vrk
