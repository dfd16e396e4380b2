/*
 * Checks how items and scenes are loaded over several frames and how failures are reported. A
 * SingleItemLoader follows its current loader and publishes Left while there is no item and Right
 * once it has arrived. Some tests load from files registered in memory and step frames, while the
 * priority test uses a hand-driven loader so that it can act between start and finish. Scene loads
 * end in a future whose failure is a value, not an exception.
 */
#include "platform/engine/render/components/sprite_renderer.h"
#include "toolkit/loading/loaders.h"
#include "toolkit/loading/scene_refs.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using Loaders = ToolkitTest;
using testing::ElementsAre;
using testing::HasSubstr;

TEST_F(Loaders, TheLatestLoaderDecidesTheItemAndAMissingOneKeepsLoading) {
    Resources::addFile("templates/crate", "SpriteRenderer:");
    const auto nameOf = [](const char* asset) -> LoaderPtr<std::string> {
        // The asset loader yields a node, and the mapping turns it into the node's name, so the
        // states heard below are plain text.
        return LoaderExts::map(std::make_shared<AssetLoader<SceneNode>>(asset, "templates", PathStr()),
                               [](Handle<SceneNode> node) { return node->name(); });
    };
    SingleItemLoader<std::string> item;
    item.itemState.subscribe(tracker, [&](const auto& state) {
        note(state.isRight() ? state.unsafeGetRight() : toText(state.unsafeGetLeft().value));
    });
    item.currentLoader.setValue(some(nameOf("crate")));
    step(3);
    item.currentLoader.setValue(some(nameOf("barrel")));
    step(3);
    // The first False is the idle state on subscribing. The crate then goes from loading to its
    // name, and the barrel leaves the state at loading because its failure publishes nothing
    // further.
    EXPECT_EQ(heard(), "False True crate True");
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("not found at: templates/barrel")));
    // A synchronous load has no loading state to stay in, so the missing asset throws.
    EXPECT_ANY_THROW(nameOf("barrel")->loadSync());
    EXPECT_TRUE(ResourceReference<Sprite>::load(PathStr("templates/crate")).isLeft());
}

/// A load that the test finishes by hand, with the priority that its request was given.
class ManualLoader final : public ILoader<std::string> {
public:
    // Never reports itself done, so an item can arrive through the promise alone. The priority
    // starts at -1, which shows whether the loader has set one.
    struct Request final : IAsyncOperation {
        int priority_ = -1;
        int priority() const override { return priority_; }
        void setPriority(int priority) override { priority_ = priority; }
        float progress() const override { return 0; }
        bool isDone() const override { return false; }
        Routine yieldInstruction() const override { return {}; }
    };

    explicit ManualLoader(std::string item) : item_(std::move(item)) {}

    std::string loadSync() const override { return item_; }
    // Each call hands out the same request and promise, so the test can watch the request and
    // finish the load from outside.
    Loading<std::string> loadASync() const override { return {request, Future<std::string>::async(promise)}; }
    std::string ToString() const override { return item_; }
    void finish() { promise.complete(item_); }

    const std::shared_ptr<Request> request = std::make_shared<Request>();
    // Mutable because loadASync is const and still has to pass on a promise that can be completed.
    mutable Promise<std::string> promise;

private:
    std::string item_;
};

TEST_F(Loaders, TheRequestRunsAtTheOwnersPriorityUntilItsItemArrivesOrIsNoLongerWanted) {
    SingleItemLoader<std::string> item;
    const auto first = std::make_shared<ManualLoader>("first"), second = std::make_shared<ManualLoader>("second");
    // Set before there is a loader, so the priority must be remembered and applied when the
    // request starts. The change to High below must reach a request already under way.
    item.priority.setValue(LoadPriority::Low);
    item.currentLoader.setValue(some(LoaderPtr<std::string>(first)));
    EXPECT_EQ(first->request->priority(), SingleItemLoader<std::string>::PRIORITY_LOW);
    item.priority.setValue(LoadPriority::High);
    EXPECT_EQ(first->request->priority(), SingleItemLoader<std::string>::PRIORITY_HIGH);

    item.currentLoader.setValue(some(LoaderPtr<std::string>(second)));
    EXPECT_EQ(first->request->priority(), SingleItemLoader<std::string>::PRIORITY_OFF) << "dropped, not cancelled";
    EXPECT_EQ(second->request->priority(), SingleItemLoader<std::string>::PRIORITY_HIGH);
    EXPECT_EQ(toText(item.itemState.value()), "Left(IsLoading(value: True))");
    // The replaced load still completes, and its item must not take the place of the one now
    // wanted.
    first->finish();
    EXPECT_EQ(toText(item.itemState.value()), "Left(IsLoading(value: True))") << "the old load no longer counts";

    second->finish();
    EXPECT_EQ(toText(item.itemState.value()), "Right(second)");
    EXPECT_EQ(second->request->priority(), SingleItemLoader<std::string>::PRIORITY_OFF);
    // A finished request is no longer tied to the owner, so a later change of priority leaves it
    // off.
    item.priority.setValue(LoadPriority::Low);
    EXPECT_EQ(second->request->priority(), SingleItemLoader<std::string>::PRIORITY_OFF) << "forgotten once loaded";

    // Without a loader the state returns to idle, and the item loaded before is dropped.
    item.currentLoader.setValue(None);
    EXPECT_EQ(toText(item.itemState.value()), "Left(IsLoading(value: False))");
}

TEST_F(Loaders, ABrokenSceneIsAnErrorValue) {
    Resources::addFile("scenes/broken", "children: {A: {NoSuchComponent: }}");
    const auto loaded = SceneWithObjectLoader::load<Transform>({"scenes/broken"});
    step(5);
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("NoSuchComponent")));
    // The failure is logged and also completes the future, so a caller waiting on it is not left
    // hanging.
    ASSERT_TRUE(loaded.isCompleted());
    EXPECT_TRUE(loaded.value().get().isLeft());
}

TEST_F(Loaders, ASceneIsLoadedAndSearchedForItsRootComponent) {
    Resources::addFile("scenes/yard", "children: {Empty: , Sign: {SpriteRenderer: }}");
    const auto sign = RuntimeSceneRefWithComponent<SpriteRenderer>{{"scenes/yard"}}.load();
    step(3);
    ASSERT_TRUE(sign.isCompleted());
    // The root Empty comes first but has no SpriteRenderer, so the search has to go on to the next
    // root.
    EXPECT_EQ(sign.value().get()->name(), "Sign");
    // For an unknown scene the future is already complete without a step, and the error text names
    // the path.
    EXPECT_THAT(SceneWithObjectLoader::load<SpriteRenderer>({"scenes/moon"}).value().get().unsafeGetLeft().s,
                testing::StartsWith("Error while loading scene 'ScenePath(path: scenes/moon)': "));
    // The scene name drops both the folder and the extension.
    EXPECT_EQ(ScenePath{"scenes/yard.scene"}.toSceneName(), SceneName{"yard"});
    EXPECT_EQ(toText(RuntimeSceneRefWithComponent<SpriteRenderer>{{"a/b"}}),
              "RuntimeSceneRefWithComponent(SpriteRenderer @ ScenePath(path: a/b))");
}

} // namespace
} // namespace vrk
