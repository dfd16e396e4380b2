/*
 * Exercises the helpers for nodes, pools, bound views, signals, timelines, sprites and styles on
 * small scenes built from text. Callbacks leave words with note(), and heard() gives back those
 * since it was last asked, so the order of wakes, sleeps and disposals can be compared as one
 * string. Destruction takes effect in a later frame, which is why a step() stands between
 * destroying something and checking that it is gone. Errors that a test provokes are collected
 * with takeErrors().
 */
#include "core/support/thrown.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/ui/graphics/mesh_effect.h"
#include "reactive/streams/subject.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/event_exts.h"
#include "toolkit/nodes/graphic_exts.h"
#include "toolkit/nodes/kestrum_bind.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/nodes/timeline_exts.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using Nodes = ToolkitTest;
using testing::ElementsAre;
using testing::HasSubstr;

/// The names of the sprites below `list`, in their order, as one text.
std::string namesBelow(const Handle<SceneNode>& list) {
    std::string names;
    // Inactive nodes are not visited, so neither a hidden template nor a view that went back to
    // its pool adds its name.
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
    // Hidden comes before B because a root's whole subtree is searched before the next root.
    // Inactive nodes are included unless false is passed.
    EXPECT_THAT(names(SceneNodeExts::findObjectsOfTypeAll<SpriteRenderer>(*scene)), ElementsAre("A", "Hidden", "B"));
    EXPECT_THAT(names(SceneNodeExts::findObjectsOfTypeAll<SpriteRenderer>(*scene, false)), ElementsAre("A", "B"));

    const auto a = scene->rootNodes()[0];
    a->setActive(false);
    // With A itself inactive, the default search still finds its renderer, while the search
    // limited to active nodes finds nothing.
    EXPECT_TRUE(SceneNodeExts::GetComponentInChildrenOption<SpriteRenderer>(*a).isSome());
    EXPECT_TRUE(SceneNodeExts::getComponentInChildren<SpriteRenderer>(*a, false).isNone());
    ComponentExts::destroyComponent(*a->getComponent<SpriteRenderer>());
    // The component disappears with the next frame, and the node that carried it must stay.
    step();
    EXPECT_TRUE(a);
    EXPECT_FALSE(a->getComponent<SpriteRenderer>());
    // A has lost its renderer, but Hidden below it still has one. A search that went deeper would
    // return Hidden instead of B.
    EXPECT_EQ(SceneExts::findComponentOnRootSceneNodes<SpriteRenderer>(*scene).rightOrThrow()->node().name(), "B")
        << "only the roots are searched";
    EXPECT_EQ(SceneExts::findComponentOnRootSceneNodes<Image>(*scene).leftOrThrow().s,
              format("Couldn't find {0} in scene '{1}' root game objects", typeid(Image), scene->path()));

    SceneManager::define("scenes/levels/cave.yaml", [](Scene&) {});
    // The listed name is the file name without its folders and extension.
    EXPECT_THAT(SceneUtils::getAllSceneNamesInBuild(), testing::Contains("cave"));
}

TEST_F(Nodes, APoolHandsBackItsNewestItemAndReportsADestroyedOne) {
    using Pool = SceneNodePool<Handle<SpriteRenderer>>;
    const auto make = [&] { return spawn("SpriteRenderer:")->getComponent<SpriteRenderer>(); };
    // The trailing 1 is the number of items made in advance. The second borrow therefore finds the
    // pool empty and has to make another.
    const auto pool = Pool::a(Pool::Init::withReparenting("sparks", make, {}, [&](const auto&) { note("sleep"); }), 1);
    const auto first = pool->borrow(), second = pool->borrow();
    // This position is left on the item on purpose: the next borrow has to clear it.
    second->transform().setLocalPosition({1, 2, 3});
    pool->release(second);
    EXPECT_FALSE(second->node().activeSelf());
    // With reparenting, a free item hangs below a root node named after the pool.
    EXPECT_EQ(second->node().parent()->name(), "SceneNodePool: sparks");
    EXPECT_EQ(pool->BorrowDisposable()->value(), second);
    EXPECT_EQ(second->transform().localPosition(), Vector3());

    destroy(first);
    step();
    // Taking back a destroyed item would let a later borrower receive a dead handle, so release
    // throws as well as logging the pool's name.
    EXPECT_ANY_THROW(pool->release(first));
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("is destroyed in SceneNodePool 'sparks'!")));
}

TEST_F(Nodes, APoolLendsAWokenUnrotatedItemAndItsDisposalTakesTheRootAlong) {
    using Pool = SceneNodePool<Handle<SceneNode>>;
    int made = 0;
    // The comma expression counts the call and then returns the new node, so `made` tells a reused
    // item from a new one.
    const auto create = [&] { return ++made, SceneNode::create("Dot"); };
    const auto pool = Pool::a(Pool::Init::withReparenting(
        "dots", create, [&](const auto&) { note("wake"); }, [&](const auto&) { note("sleep"); }));
    // The item goes straight back, so the next borrow wakes the same one: three notes, but a
    // single creation.
    pool->release(pool->borrow());
    const auto item = pool->borrow();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(heard(), "wake sleep wake");
    // The rotation belongs to this borrower, and the next one must get the item unrotated.
    item->transform().setEulerAngles({0, 0, 90});
    pool->release(item);
    EXPECT_EQ(pool->borrow(), item);
    EXPECT_TRUE(item->transform().rotation() == Quaternion::identity);
    pool->release(item);
    // The root is fetched while the item still hangs below it, as both are checked after the
    // disposal.
    const Handle<SceneNode> root = item->parent();
    pool->dispose([&](const Handle<SceneNode>&) { note("disposed"); });
    step();
    // The notes follow the calls above: release, borrow, release, and then the pool's disposal
    // with its callback for the free item.
    EXPECT_EQ(heard(), "sleep wake sleep disposed");
    EXPECT_FALSE(root);
    EXPECT_FALSE(item) << "a free item goes with the root";

    int pools = 0;
    // The function makes the pool for a key that is asked for the first time. Later requests must
    // return that same pool, hence the comparison of addresses.
    DictionarySceneNodePool<int, Handle<SceneNode>> byKey(
        [&](int) { return ++pools, Pool::a(Pool::Init::noReparenting("keyed", create), 2); });
    EXPECT_EQ(&byKey.get(1), &byKey.get(1));
    EXPECT_EQ(pools, 1);
    // One node came from the first pool and two from the keyed pool, although nothing was borrowed
    // from the latter.
    EXPECT_EQ(made, 3) << "a pool makes its first items at once";
}

TEST_F(Nodes, ABoundListShowsItsElementsInOrderAndLetsGoWithItsTracker) {
    const Handle<SceneNode> list = spawn("children: {Row: {SpriteRenderer: }}");
    const RxRef<std::string> letters("abc");
    // The function runs once for each element shown. It fills the view and returns a subscription
    // that ends when the view is given up, which here notes the letter.
    KestrumBind::bindEnumerable("rows", list->getComponentInChildren<SpriteRenderer>(), letters, tracker,
                                [&](Handle<SpriteRenderer> row, char letter) {
                                    row->setName({letter});
                                    return Subscription::a([this, letter] { note(std::string{letter}); });
                                });
    EXPECT_EQ(namesBelow(list), "abc");
    letters.setValue("xy");
    EXPECT_EQ(namesBelow(list), "xy");
    // The template and the three views made for "abc" are all still there. "xy" needs two of the
    // views, and the third waits for reuse.
    EXPECT_EQ(list->transform().childCount(), 4);
    tracker.Dispose();
    EXPECT_EQ(namesBelow(list), "");
    // The first three letters were noted when "xy" replaced the list, the other two when the
    // tracker was disposed.
    EXPECT_EQ(heard(), "a b c x y");
}

// Without `orderMatters` the views keep their places among their siblings, and the pool hands out the newest first.
TEST_F(Nodes, ABoundListOrdersItsViewsOnlyWhenAskedAndReportsEachListShown) {
    using Pool = SceneNodePool<Handle<SpriteRenderer>>;
    for (const bool orderMatters : {true, false}) {
        const Handle<SceneNode> list = spawn("children: {Row: {active: false, SpriteRenderer: }}");
        // The template is inactive, so the search must be told to include inactive nodes. Being
        // inactive also keeps it out of namesBelow.
        const auto row = list->getComponentInChildren<SpriteRenderer>(true);
        // Clones are put beside the template and, without reparenting, stay there when released.
        // Their sibling order therefore outlives a round through the pool, which the unordered
        // case relies on.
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
        // The views of a, b and c went back in that order, so x gets the third sibling and y the
        // second. Read by sibling that is "yx", unless the binding sorts them.
        EXPECT_EQ(namesBelow(list), orderMatters ? "xy" : "yx") << orderMatters;
        letters.setValue("");
        EXPECT_THAT(updates, ElementsAre("abc", "xy", "")) << orderMatters;
        // The binding ends while the pool, the letters and the captured `updates` still exist.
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
                                    // The name is set before the throw, so the failed view can be
                                    // recognised later by its "!".
                                    row->setName({letter});
                                    if (letter == '!') throw std::runtime_error("no row for it");
                                    return Subscription::a([this, letter] { note(std::string{letter}); });
                                });
    // The first view, named a, is destroyed behind the binding's back.
    destroy(list->getComponentsInChildren<SpriteRenderer>()[0]);
    step();
    ASSERT_EQ(namesBelow(list), "b");

    // c and d are set up, the setup for ! throws, and e is never reached.
    letters.setValue("cd!e");
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Exception on event")));
    // The destroyed view's subscription was disposed along with that of b, so both letters appear.
    EXPECT_EQ(heard(), "a b");
    EXPECT_EQ(namesBelow(list), "cd!");
    letters.setValue("f");
    EXPECT_EQ(namesBelow(list), "cd!") << "it listens no more";
    // The binding gives back the two views it holds, c and d. The view named ! was never entered,
    // so it stays active and nothing disposes it.
    tracker.Dispose();
    EXPECT_EQ(heard(), "c d");
    EXPECT_EQ(namesBelow(list), "!");
}

// Each event's routine runs until the next event starts another, or until the binding ends.
TEST_F(Nodes, ABoundRoutineRunsUntilTheNextEventOrTheEndOfItsBinding) {
    const Subject<std::string> events;
    const SubscriptionPtr binding = KestrumBind::bind(events, tracker, [this](const std::string& name) {
        // Returning true keeps the routine going for another frame, so it can end only from
        // outside.
        return ASync::EveryFrame([this, name] {
            note(name);
            return true;
        });
    });
    events.push("a");
    step();
    events.push("b");
    step(2);
    // A routine runs once at the push and once per frame: a at its push and one step, then b at
    // its push and two steps. No a follows b's push.
    EXPECT_EQ(heard(), "a a b b b");
    // Ending the binding must also stop the routine that is still running, not just the listening
    // for events.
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
    // The scene is loaded by its short name, although the text was added under a path below
    // scenes/.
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
    // The factory clones a template that lives in the shop scene, so it can make items only as
    // long as that scene is loaded.
    const auto pool = Pool::a(Pool::Init::noReparenting("crates", [crate] { return instantiate(crate); }));
    const auto kept = pool->borrow();
    pool->release(kept);

    // Loading the street replaces the shop and destroys its nodes, with the template and the bound
    // views among them.
    SceneManager::loadSceneNow("street");
    step();
    EXPECT_FALSE(shelf) << "the bound items went with their scene";
    EXPECT_TRUE(kept) << "a pooled item outlives the scene that it came from";
    // The free item is handed out without calling the factory, whose template is gone by now.
    EXPECT_EQ(pool->borrow(), kept);
    // The binding is ended after its views were destroyed with their scene, and it has to cope
    // with that.
    tracker.Dispose();
}

TEST_F(Nodes, ASubscriptionMayOutliveItsSignal) {
    // Held by pointer so that the signal can be destroyed before the tracker that still holds a
    // subscription to it.
    auto signal = std::make_unique<Signal<int>>();
    const RxVal<int> last = KestrumEventExts::toRxVal(*signal, tracker, 0);
    signal->emit(3);
    EXPECT_EQ(last.value(), 3);
    signal.reset();
    // The subscription is ended after its signal is gone, so it must not reach into the signal any
    // more.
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
    // Unsubscribing twice must be harmless and must not remove the other listener, which still
    // receives the 2.
    direct->unsubscribe();
    direct->unsubscribe();
    signal.emit(2);
    EXPECT_EQ(last.value(), 2);
    listeners.Dispose();
    EXPECT_TRUE(signal.empty()) << "disposing the tracker removes its listeners";
    EXPECT_EQ(heard(), "a1");

    // The stream listens to the signal from its first subscriber on. It adds one listener however
    // many subscribe, and drops it when the last one leaves.
    const auto stream = KestrumEventExts::toObservable(signal);
    EXPECT_TRUE(signal.empty()) << "none while nobody listens";
    const auto first = listen(stream, "x");
    const auto second = listen(stream, "y");
    signal.emit(3);
    first->unsubscribe();
    // The second subscriber still needs the shared listener.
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
    // The track lasts one second, so 0.75 s leaves the routine running and the fourth quarter ends
    // it.
    step(3, 0.25f);
    EXPECT_FALSE(whole->finished());
    step(1, 0.25f);
    EXPECT_TRUE(whole->finished());

    // The function answers false at the first question, so the routine is finished as soon as it
    // is started, with no frame in between.
    EXPECT_TRUE(ASync::StartFrameRoutine(TimelinePlayerExts::playWithCancel(
                                             player, player->asset, [] { return false; }, true))
                    ->finished());
    step();
    EXPECT_EQ(player->transform().localPosition().x, 10);
    // A disabled player would never reach its end. The routine therefore finishes at once and logs
    // an error instead of waiting.
    player->setEnabled(false);
    EXPECT_TRUE(ASync::StartFrameRoutine(TimelinePlayerExts::play(player))->finished());
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("ensure the director is active and enabled.")));
}

TEST_F(Nodes, ATimelineShownAtItsStartStaysThereAndAnInactiveOneIsWokenOnlyToPlay) {
    const auto player =
        spawn("TimelinePlayer: {asset: {tracks: [{x: [[0, 0], [1, 10]]}]}}")->getComponent<TimelinePlayer>();
    // The player counts as playing, yet half a second of frames must not move it from the first
    // key, where x is 0. Run normally, the track would have moved x by then.
    TimelinePlayerExts::setInitial(*player, player->asset, true);
    step(2, 0.25f);
    EXPECT_EQ(player->transform().localPosition().x, 0);
    EXPECT_TRUE(TimelinePlayerExts::isPlaying(*player));

    player->node().setActive(false);
    // With the node inactive and false passed, the jump is not carried out and the time stays at
    // 0.
    TimelinePlayerExts::jumpToEnd(*player, false);
    EXPECT_EQ(player->time(), 0);
    // Passing true here lets the call activate the node. It still reports that it found the player
    // inactive.
    TimelinePlayerExts::playSimple(*player, player->asset, true);
    EXPECT_TRUE(player->isActiveAndEnabled());
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Wanted to play")));
    step(2, 0.25f);
    EXPECT_GT(player->transform().localPosition().x, 0);
}

// Rotations are left out; a renderer without a sprite is skipped.
TEST_F(Nodes, SpriteBoundsCoverEachScaledSpriteAroundItsPivot) {
    const Handle<Texture> wide = create<Texture>(100, 50), square = create<Texture>(100, 100);
    const auto first = spawn("{position: [3, 4, 0], scale: [2, 1, 1], SpriteRenderer: }");
    const auto second = spawn("{position: [10, 10, 0], scale: [2, 1, 1], SpriteRenderer: }");
    const auto bare = spawn("SpriteRenderer: ");
    first->getComponent<SpriteRenderer>()->sprite = create<Sprite>(wide, Rect(0, 0, 100, 50), Vector2(.5f, .5f), 100.f);
    const std::vector renderers{first->getComponent<SpriteRenderer>(), bare->getComponent<SpriteRenderer>()};
    // 100 by 50 pixels at 100 per unit are 1 by 0.5 units, and the scale doubles the width to 2.
    // The pivot is the centre, so around (3, 4) that spans 2 to 4 and 3.75 to 4.25.
    EXPECT_EQ(SpriteRendererUtils::calculateSpriteBounds(renderers), some(Rect(2, 3.75f, 2, .5f)));
    second->getComponent<SpriteRenderer>()->sprite = create<Sprite>(square, Rect(0, 0, 100, 100), Vector2(), 100.f);
    const std::vector all{renderers[0], renderers[1], second->getComponent<SpriteRenderer>()};
    // The second sprite has its pivot in the corner and covers (10, 10) to (12, 11). Together they
    // reach from 2 to 12 and from 3.75 to 11, which is 10 by 7.25.
    EXPECT_EQ(SpriteRendererUtils::calculateSpriteBounds(all), some(Rect(2, 3.75f, 10, 7.25f)));
    // Without any sprite there are no bounds, rather than a rectangle of size zero.
    EXPECT_TRUE(SpriteRendererUtils::calculateSpriteBounds(std::vector{renderers[1]}).isNone());
}

TEST_F(Nodes, ANodesRoutineRunsEveryFrameUntilItsStepSaysNoOrItIsStopped) {
    const auto node = SceneNode::create("Ticking");
    int plain = 0, counted = 0;
    // A step that returns nothing runs until the routine is stopped. One that returns a bool, like
    // the next, ends itself with false: here in its second run, as 2 < 2 is false.
    const auto forever = SceneNodeExts::everyFrame(*node, [&] { ++plain; });
    SceneNodeExts::everyFrame(*node, [&] { return ++counted < 2; });
    step(3);
    const int beforeStop = plain;
    forever->stop();
    step(2);
    // At least three, so that it does not matter whether the routine also runs once when it
    // starts.
    EXPECT_GE(beforeStop, 3);
    EXPECT_EQ(plain, beforeStop);
    EXPECT_EQ(counted, 2);

    const auto gone = SceneNode::create("Gone");
    destroy(gone);
    step();
    // For a destroyed object the function must not be called, and the result is the empty value of
    // its return type, here a null pointer.
    EXPECT_EQ(KestrumObjectExts::optInvoke(gone, [](Handle<SceneNode>) -> SceneNode* { fail("not asked"); }), nullptr);
}

TEST_F(Nodes, ANewTextureKeepsTheSpritesWidthAndGetsNoNeedlessMipmaps) {
    const Handle<Texture> small = create<Texture>(10, 10), large = create<Texture>(40, 40);
    const Handle<Sprite> before = create<Sprite>(small, Rect(0, 0, 10, 10), Vector2(0, 1), 5.f);
    // The old sprite is 10 / 5 = 2 units wide. For 40 pixels to be as wide, the new one needs 20
    // pixels per unit.
    EXPECT_EQ(SpriteExts::withTexture(before, large)->localRect(), before->localRect());
    EXPECT_EQ(Texture2DExts::newWithSameAttrs(*large)->mipmapCount(), 1);
}

std::vector<std::string> namesOf(const std::vector<Handle<Transform>>& transforms) {
    std::vector<std::string> names;
    for (const auto& transform : transforms) names.push_back(transform->name());
    return names;
}

TEST_F(Nodes, HierarchyWalksVisitParentsBeforeChildrenAndAReplacementTakesTheNodesPlace) {
    const auto root = spawn(R"(
SpriteRenderer:
children:
  A: {SpriteRenderer: , children: {A1: }}
  B: {position: [1, 2, 0], scale: [2, 3, 1]}
  C: )");
    root->setName("R");
    std::vector<std::string> visited;
    // A node comes before its children, and a child's whole subtree before its next sibling, so A1
    // precedes B.
    SceneNodeExts::doRecursively(*root, [&](SceneNode& node) { visited.push_back(node.name()); });
    EXPECT_THAT(visited, ElementsAre("R", "A", "A1", "B", "C"));
    EXPECT_THAT(namesOf(TransformExts::andAllChildrenRecursive(root->transform())),
                ElementsAre("R", "A", "A1", "B", "C"));
    EXPECT_THAT(namesOf(TransformExts::children(root->transform())), ElementsAre("A", "B", "C"));
    const auto a = root->find("A"), a1 = root->find("A/A1");
    SceneNodeExts::setLayerRecursively(*root, 5);
    EXPECT_EQ(a1->layer(), 5);
    EXPECT_EQ(TransformExts::debugPath(a1->transform()), "R/A/A1/");

    // With false the search skips the node itself, so A's own renderer is passed over and R's is
    // found.
    EXPECT_EQ(SceneNodeExts::getComponentInParents<SpriteRenderer>(*a, false).get()->node().name(), "R");
    EXPECT_EQ(SceneNodeExts::getComponentInParents<SpriteRenderer>(*a).get()->node().name(), "A");
    EXPECT_EQ(SceneNodeExts::GetComponentSafeE<SpriteRenderer>(*root->find("C")).leftOrThrow().s,
              format("Can't find component {0} on '{1}'", typeid(SpriteRenderer), *root->find("C")));

    const auto b = root->find("B");
    // The replacement starts as a separate node with default values, so its place, position and
    // scale below can only come from B.
    const auto replacement = SceneNode::create("B2");
    SceneNodeExts::replaceWith(*b, *replacement);
    step();
    // The handle to the destroyed node can still be asked for a name and gives "none".
    EXPECT_EQ(SceneNodeExts::nameOrNull(b), "none");
    // B2 stands between A and C: the sibling index is taken over, and the node is not simply added
    // at the end.
    EXPECT_THAT(namesOf(TransformExts::children(root->transform())), ElementsAre("A", "B2", "C"));
    EXPECT_EQ(replacement->transform().position(), Vector3(1, 2, 0));
    EXPECT_EQ(replacement->transform().localScale(), Vector3(2, 3, 1));
}

/// Takes its name from the data that it is cloned with.
class Labelled final : public SceneComponent {
public:
    void setup(const std::string& label) { node().setName(label); }
};

TEST_F(Nodes, EditsAndClonesApplyOnlyWhatTheyAreGiven) {
    // The type has to be registered before spawn can find it by its name in the text.
    registerObjectTypes<Labelled>();
    const auto node = spawn("{position: [1, 2, 3], scale: [4, 5, 6], Labelled: }");
    auto& transform = node->transform();
    // None leaves a coordinate as it is, and so does an argument that is left out, so only y
    // changes here.
    TransformExts::setPosition(transform, None, some(7.f));
    TransformExts::setScale(transform, None, None, some(8.f));
    EXPECT_EQ(transform.position(), Vector3(1, 7, 3));
    EXPECT_EQ(transform.localScale(), Vector3(4, 5, 8));
    // The node is put halfway between the points and stretched along y by half their distance, 4 /
    // 2 = 2. The .5 becomes its scale in x and z.
    TransformExts::positionBetween(transform, {0, 0, 0}, {0, 4, 0}, .5f);
    EXPECT_EQ(transform.position(), Vector3(0, 2, 0));
    EXPECT_EQ(transform.localScale(), Vector3(.5f, 2, .5f));
    transform.setLocalEulerAngles({0, 0, 30});
    // The scale and position are still those from the stretch, so this call has a change to undo
    // in all three parts.
    TransformExts::resetLocalAll(transform);
    EXPECT_EQ(transform.localRotation(), Quaternion());
    EXPECT_EQ(transform.localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(transform.localPosition(), Vector3());

    const auto labelled = node->getComponent<Labelled>();
    // The extra argument is passed to the copy's setup, which renames the copy's node. The
    // original keeps its own name.
    const auto copy = ComponentExts::clone(labelled, std::string("copy"), {.setActive = some(false)});
    EXPECT_EQ(copy->node().name(), "copy");
    EXPECT_FALSE(copy->node().activeSelf());
    EXPECT_FALSE(ComponentExts::setActiveGO(*labelled, false));
    EXPECT_FALSE(node->activeSelf());
    SceneNodeExts::SetActive(std::vector{node, Handle<SceneNode>(copy->node())}, true);
    EXPECT_TRUE(copy->node().activeSelf());

    EXPECT_EQ(THROWN(IllegalStateException, KestrumObjectExts::assertIsSet(Handle<SceneNode>(), "camera")),
              "camera is not set to an object!");
}

TEST_F(Nodes, ASpriteOverANewTextureKeepsItsPivotAndTexturesAreFilledAndInverted) {
    const Handle<Texture> small = create<Texture>(10, 20), large = create<Texture>(40, 40);
    const Handle<Sprite> before = create<Sprite>(small, Rect(0, 0, 10, 20), Vector2(.2f, .75f), 5.f);
    const Handle<Sprite> after = SpriteExts::withTexture(before, large);
    EXPECT_EQ(after->rect(), Rect(0, 0, 40, 40));
    // The pivot is kept as a fraction, (.2, .75), and not in pixels: on a 40 by 40 texture that is
    // (8, 30).
    EXPECT_EQ(after->pivot(), Vector2(8, 30));
    EXPECT_EQ(Texture2DExts::toSprite(large)->pivot(), Vector2(20, 20));

    // Colour channels become one minus their value, while alpha is carried over unchanged.
    EXPECT_THAT(Texture2DExts::inverted({Color(.2f, .4f, 1, .25f)}), ElementsAre(Color(.8f, .6f, 0, .25f)));
    const Handle<Texture> tiny = create<Texture>(2, 1);
    Texture2DExts::fill(*tiny, Color::red);
    EXPECT_THAT(tiny->getPixels(), ElementsAre(Color::red, Color::red));
    const std::vector pixels{Color::blue, Color::green};
    // The 2 by 1 texture takes exactly two pixels, so the list given must have that length.
    EXPECT_EQ(Texture2DExts::newWithSameAttrs(*tiny, pixels)->getPixels(), pixels);
}

/// Records the colours that a style gives it.
class TwoColourGradient final : public SceneComponent, public StyledGradient {
public:
    void setColors(Color32 top, Color32 bottom) override { colours = {top, bottom}; }
    // Empty until a style is applied; then the top colour stands first and the bottom one second.
    std::vector<Color32> colours;
};

TEST_F(Nodes, AStyleAndAnAlphaColourOnlyWhatTheyName) {
    registerObjectTypes<TwoColourGradient>();
    const auto node = spawn("{Image: , Shadow: , TwoColourGradient: }");
    const auto image = node->getComponent<Image>();
    const auto gradient = node->getComponent<TwoColourGradient>();
    // Red serves both as the graphic's colour and as the top of the gradient. Blue is the
    // gradient's bottom and green the shadow.
    GraphicStyle style{Color::red, true, Color::blue, Color::green};
    style.applyStyle(Handle<Graphic>(image));
    EXPECT_EQ(image->color(), Color::red);
    EXPECT_EQ(node->getComponent<Shadow>()->effectColor(), Color::green);
    EXPECT_THAT(gradient->colours, ElementsAre(Color32(Color::red), Color32(Color::blue)));
    // Switching the flag off disables the gradient component on the node instead of giving it new
    // colours.
    style.gradient = false;
    style.applyStyle(Handle<Graphic>(image));
    EXPECT_FALSE(gradient->enabled());

    // For a graphic a negative alpha means that the colour is left alone.
    GraphicExts::applyAlpha(*image, -1);
    EXPECT_EQ(image->color(), Color::red);
    GraphicExts::applyAlpha(*image, .5f);
    EXPECT_EQ(image->color(), Color(1, 0, 0, .5f));

    const auto sprite = spawn("SpriteRenderer: ");
    SceneNodeExts::changeAlpha(*sprite, -1);
    // This helper has no such rule: a negative alpha is written to the sprite's material as it is.
    EXPECT_EQ(sprite->getComponent<SpriteRenderer>()->material()->color().a, -1);
}

} // namespace
} // namespace vrk
