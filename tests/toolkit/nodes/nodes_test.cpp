#include "reactive/streams/subject.h"
#include "toolkit/async/async.h"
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

/// The names of the sprites below `list`, in their order, as one text.
std::string namesBelow(const Handle<SceneNode>& list) {
    std::string names;
    for (const auto& row : list->getComponentsInChildren<SpriteRenderer>()) names += row->name();
    return names;
}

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
    const RxRef<std::string> letters("abc");
    KestrumBind::bindEnumerable("rows", list->getComponentInChildren<SpriteRenderer>(), letters, tracker,
                                [&](Handle<SpriteRenderer> row, char letter) {
                                    row->setName({letter});
                                    return Subscription::a([this, letter] { note(std::string{letter}); });
                                });
    EXPECT_EQ(namesBelow(list), "abc");
    letters.setValue("xy");
    EXPECT_EQ(namesBelow(list), "xy");
    EXPECT_EQ(list->transform().childCount(), 4);
    tracker.Dispose();
    EXPECT_EQ(namesBelow(list), "");
    EXPECT_EQ(heard(), "a b c x y");
}

// Without `orderMatters` the views keep their places among their siblings, and the pool hands out the newest first.
TEST_F(Nodes, ABoundListOrdersItsViewsOnlyWhenAskedAndReportsEachListShown) {
    using Pool = SceneNodePool<Handle<SpriteRenderer>>;
    for (const bool orderMatters : {true, false}) {
        const Handle<SceneNode> list = spawn("children: {Row: {active: false, SpriteRenderer: }}");
        const auto row = list->getComponentInChildren<SpriteRenderer>(true);
        const auto pool = Pool::a(Pool::Init::noReparenting(
            "rows", [row] { return ComponentExts::clone(row, {.parent = row->node().parent()}); }));
        std::vector<std::string> updates;
        DisposableTracker binding;
        const RxRef<std::string> letters("abc");
        KestrumBind::bindEnumerable<SpriteRenderer>(
            pool, letters, binding,
            [](Handle<SpriteRenderer> view, char letter) {
                view->setName({letter});
                return Subscription::empty();
            },
            orderMatters,
            [&](const KestrumBind::Entries<SpriteRenderer>& entries) {
                std::string shown;
                for (const auto& entry : entries) shown += entry.instance->name();
                updates.push_back(shown);
            });
        letters.setValue("xy");
        EXPECT_EQ(namesBelow(list), orderMatters ? "xy" : "yx") << orderMatters;
        letters.setValue("");
        EXPECT_THAT(updates, ElementsAre("abc", "xy", "")) << orderMatters;
        binding.Dispose();
    }
}

// A view destroyed by someone else is not handed back, but what its setup gave is still disposed. A setup that fails
// ends its list there and the binding's listening, and leaves the view that it was given out of the binding.
TEST_F(Nodes, ABoundListSkipsADestroyedViewAndStopsAtAFailingSetup) {
    const Handle<SceneNode> list = spawn("children: {Row: {SpriteRenderer: }}");
    const RxRef<std::string> letters("ab");
    KestrumBind::bindEnumerable("rows", list->getComponentInChildren<SpriteRenderer>(), letters, tracker,
                                [&](Handle<SpriteRenderer> row, char letter) {
                                    row->setName({letter});
                                    if (letter == '!') throw std::runtime_error("no row for it");
                                    return Subscription::a([this, letter] { note(std::string{letter}); });
                                });
    destroy(list->getComponentsInChildren<SpriteRenderer>()[0]);
    step();
    ASSERT_EQ(namesBelow(list), "b");

    letters.setValue("cd!e");
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Exception on event")));
    EXPECT_EQ(heard(), "a b");
    EXPECT_EQ(namesBelow(list), "cd!");
    letters.setValue("f");
    EXPECT_EQ(namesBelow(list), "cd!") << "it listens no more";
    tracker.Dispose();
    EXPECT_EQ(heard(), "c d");
    EXPECT_EQ(namesBelow(list), "!");
}

// Each event's routine runs until the next event starts another, or until the binding ends.
TEST_F(Nodes, ABoundRoutineRunsUntilTheNextEventOrTheEndOfItsBinding) {
    const Subject<std::string> events;
    const SubscriptionPtr binding = KestrumBind::bind(events, tracker, [this](const std::string& name) {
        return ASync::EveryFrame([this, name] {
            note(name);
            return true;
        });
    });
    events.push("a");
    step();
    events.push("b");
    step(2);
    EXPECT_EQ(heard(), "a a b b b");
    binding->unsubscribe();
    step();
    EXPECT_EQ(heard(), "");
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

TEST_F(Nodes, ASignalsTrackedListenersAreRegisteredUnderTheExtensionAndAStreamSharesOneListener) {
    const std::string site =
        CallerData{"subscribe", "Assets/Vendor/VRKLib/core/Extensions/KestrumEventExts", 0}.asString();
    Signal<int> signal;
    DisposableTracker listeners;
    const auto direct = KestrumEventExts::subscribe(signal, listeners, [&](int event) { note("a" + toText(event)); });
    const RxVal<int> last = KestrumEventExts::toRxVal(signal, listeners, 0);
    ASSERT_EQ(listeners.count(), 2);
    for (const auto& tracked : listeners.trackedDisposables()) EXPECT_EQ(tracked.asString(), site);
    signal.emit(1);
    direct->unsubscribe();
    direct->unsubscribe();
    signal.emit(2);
    EXPECT_EQ(last.value(), 2);
    listeners.Dispose();
    EXPECT_TRUE(signal.empty()) << "disposing the tracker removes its listeners";
    EXPECT_EQ(heard(), "a1");

    const auto stream = KestrumEventExts::toObservable(signal);
    EXPECT_TRUE(signal.empty()) << "none while nobody listens";
    const auto first = listen(stream, "x");
    const auto second = listen(stream, "y");
    signal.emit(3);
    first->unsubscribe();
    EXPECT_FALSE(signal.empty());
    second->unsubscribe();
    EXPECT_TRUE(signal.empty());
    signal.emit(4);
    EXPECT_EQ(heard(), "x3 y3");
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
