#include "toolkit/nodes/event_exts.h"
#include "toolkit/nodes/graphic_exts.h"
#include "toolkit/nodes/kestrum_bind.h"
#include "toolkit/nodes/timeline_exts.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using Nodes = ToolkitTest;
using testing::ElementsAre;
using testing::HasSubstr;

TEST_F(Nodes, ASceneIsSearchedRootByRootAlsoInInactiveNodes) {
    Resources::addFile("scenes/searched", R"(
children:
  A: {SpriteRenderer: , children: {Hidden: {active: false, SpriteRenderer: }}}
  B: {SpriteRenderer: })");
    const auto scene = SceneManager::loadSceneNow("searched");
    const auto names = [](const std::vector<Handle<SpriteRenderer>>& found) {
        std::vector<std::string> all;
        for (const auto& renderer : found) all.push_back(renderer->node().name());
        return all;
    };
    EXPECT_THAT(names(SceneNodeExts::findObjectsOfTypeAll<SpriteRenderer>(*scene)), ElementsAre("A", "Hidden", "B"));
    EXPECT_THAT(names(SceneNodeExts::findObjectsOfTypeAll<SpriteRenderer>(*scene, false)), ElementsAre("A", "B"));

    const auto a = scene->rootNodes()[0];
    a->setActive(false);
    EXPECT_TRUE(SceneNodeExts::GetComponentInChildrenOption<SpriteRenderer>(*a).isSome());
    EXPECT_TRUE(SceneNodeExts::getComponentInChildren<SpriteRenderer>(*a, false).isNone());
    ComponentExts::destroyComponent(*a->getComponent<SpriteRenderer>());
    step();
    EXPECT_TRUE(a);
    EXPECT_FALSE(a->getComponent<SpriteRenderer>());
}

TEST_F(Nodes, APoolHandsBackItsNewestItemAndReportsADestroyedOne) {
    using Pool = SceneNodePool<Handle<SpriteRenderer>>;
    const auto make = [&] { return spawn("SpriteRenderer:")->getComponent<SpriteRenderer>(); };
    const auto pool = Pool::a(Pool::Init::withReparenting("sparks", make, {}, [&](const auto&) { note("sleep"); }), 1);
    const auto first = pool->borrow(), second = pool->borrow();
    second->transform().setLocalPosition({1, 2, 3});
    pool->release(second);
    EXPECT_FALSE(second->node().activeSelf());
    EXPECT_EQ(second->node().parent()->name(), "SceneNodePool: sparks");
    EXPECT_EQ(pool->BorrowDisposable()->value(), second);
    EXPECT_EQ(second->transform().localPosition(), Vector3());

    destroy(first);
    step();
    EXPECT_ANY_THROW(pool->release(first));
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("is destroyed in SceneNodePool 'sparks'!")));
}

TEST_F(Nodes, ABoundListShowsItsElementsInOrderAndLetsGoWithItsTracker) {
    const Handle<SceneNode> list = spawn("children: {Row: {SpriteRenderer: }}");
    const auto shown = [&] {
        std::string names;
        for (const auto row : list->getComponentsInChildren<SpriteRenderer>()) names += row->name();
        return names;
    };
    const RxRef<std::string> letters("abc");
    KestrumBind::bindEnumerable("rows", list->getComponentInChildren<SpriteRenderer>(), letters, tracker,
                                [&](Handle<SpriteRenderer> row, char letter) {
                                    row->setName({letter});
                                    return Subscription::a([this, letter] { note(std::string{letter}); });
                                });
    EXPECT_EQ(shown(), "abc");
    letters.setValue("xy");
    EXPECT_EQ(shown(), "xy");
    EXPECT_EQ(list->transform().childCount(), 4);
    tracker.Dispose();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(heard(), "a b c x y");
}

TEST_F(Nodes, PooledAndBoundViewsFollowTheirScenes) {
    Resources::addFile("scenes/shop", R"(
children:
  Shelf: {children: {Item: {SpriteRenderer: }}}
  Crate: {SpriteRenderer: })");
    Resources::addFile("scenes/street", "children: {Lamp: }");
    const auto shop = SceneManager::loadSceneNow("shop");
    const auto shelf = shop->rootNodes()[0];
    const RxRef<std::vector<int>> prices(std::vector{5, 7});
    KestrumBind::bindEnumerable("items", shelf->getComponentInChildren<SpriteRenderer>(), prices, tracker,
                                [](Handle<SpriteRenderer> item, int price) {
                                    item->setName(toText(price));
                                    return Subscription::empty();
                                });
    EXPECT_EQ(shelf->transform().childCount(), 3) << "the template and two items";

    using Pool = SceneNodePool<Handle<SpriteRenderer>>;
    const auto crate = shop->rootNodes()[1]->getComponent<SpriteRenderer>();
    const auto pool = Pool::a(Pool::Init::noReparenting("crates", [crate] { return instantiate(crate); }));
    const auto kept = pool->borrow();
    pool->release(kept);

    SceneManager::loadSceneNow("street");
    step();
    EXPECT_FALSE(shelf) << "the bound items went with their scene";
    EXPECT_TRUE(kept) << "a pooled item outlives the scene that it came from";
    EXPECT_EQ(pool->borrow(), kept);
    tracker.Dispose();
}

TEST_F(Nodes, ASubscriptionMayOutliveItsSignal) {
    auto signal = std::make_unique<Signal<int>>();
    const RxVal<int> last = KestrumEventExts::toRxVal(*signal, tracker, 0);
    signal->emit(3);
    EXPECT_EQ(last.value(), 3);
    signal.reset();
    tracker.Dispose();
}

TEST_F(Nodes, ATimelineRoutineEndsWithTheTimelineOrItsCancellation) {
    const auto player =
        spawn("TimelinePlayer: {asset: {tracks: [{x: [[0, 0], [1, 10]]}]}}")->getComponent<TimelinePlayer>();
    const FrameRoutinePtr whole = ASync::StartFrameRoutine(TimelinePlayerExts::play(player));
    step(3, 0.25f);
    EXPECT_FALSE(whole->finished());
    step(1, 0.25f);
    EXPECT_TRUE(whole->finished());

    EXPECT_TRUE(ASync::StartFrameRoutine(TimelinePlayerExts::playWithCancel(
                                             player, player->asset, [] { return false; }, true))
                    ->finished());
    step();
    EXPECT_EQ(player->transform().localPosition().x, 10);
    player->setEnabled(false);
    EXPECT_TRUE(ASync::StartFrameRoutine(TimelinePlayerExts::play(player))->finished());
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("ensure the director is active and enabled.")));
}

TEST_F(Nodes, ANewTextureKeepsTheSpritesWidthAndGetsNoNeedlessMipmaps) {
    const Handle<Texture> small = create<Texture>(10, 10), large = create<Texture>(40, 40);
    const Handle<Sprite> before = create<Sprite>(small, Rect(0, 0, 10, 10), Vector2(0, 1), 5.f);
    EXPECT_EQ(SpriteExts::withTexture(before, large)->localRect(), before->localRect());
    EXPECT_EQ(Texture2DExts::newWithSameAttrs(*large)->mipmapCount(), 1);
}

} // namespace
} // namespace vrk
