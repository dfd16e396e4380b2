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
    EXPECT_EQ(heard(), "False True crate True");
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("not found at: templates/barrel")));
    EXPECT_ANY_THROW(nameOf("barrel")->loadSync());
    EXPECT_TRUE(ResourceReference<Sprite>::load(PathStr("templates/crate")).isLeft());
}

TEST_F(Loaders, ABrokenSceneIsAnErrorValue) {
    Resources::addFile("scenes/broken", "children: {A: {NoSuchComponent: }}");
    const auto loaded = SceneWithObjectLoader::load<Transform>({"scenes/broken"});
    step(5);
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("NoSuchComponent")));
    ASSERT_TRUE(loaded.isCompleted());
    EXPECT_TRUE(loaded.value().get().isLeft());
}

TEST_F(Loaders, ASceneIsLoadedAndSearchedForItsRootComponent) {
    Resources::addFile("scenes/yard", "children: {Empty: , Sign: {SpriteRenderer: }}");
    const auto sign = RuntimeSceneRefWithComponent<SpriteRenderer>{{"scenes/yard"}}.load();
    step(3);
    ASSERT_TRUE(sign.isCompleted());
    EXPECT_EQ(sign.value().get()->name(), "Sign");
    EXPECT_THAT(SceneWithObjectLoader::load<SpriteRenderer>({"scenes/moon"}).value().get().unsafeGetLeft().s,
                HasSubstr("Error while loading scene"));
}

} // namespace
} // namespace vrk
