/*
 * Checks how YAML assets, templates and scenes become live objects: references resolved, clones
 * remapped, overrides applied and faults reported. The fixture registers two types and adds
 * in-memory files that refer to one another in circles, and the tests then load, instantiate or
 * extend them. Immediate calls throw or return null, while loads spread over frames leave their
 * errors to be collected with takeErrors() after stepping.
 */
#include "core/math/curve.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/support/engine_test.h"

namespace kestrum {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

struct Recipe : Asset {
    int cost = 1;
    // data/a and data/b name each other here, so loading has to cope with a cycle.
    Handle<Recipe> next;
    Handle<SceneNode> product;
    QEL_FIELDS(cost, next, product)
};

struct Lamp : SceneComponent {
    Color color;
    AnimationCurve flicker;
    Handle<Lamp> partner;
    std::vector<Handle<SceneNode>> targets;
    Handle<Recipe> recipe;
    QEL_FIELDS(color, flicker, partner, targets, recipe)

    void awake() override { partnerWhenWaking = partner; }
    // Left out of QEL_FIELDS, so no file sets it. It records what awake() saw, which shows whether
    // references were in place by then.
    Handle<Lamp> partnerWhenWaking;
};

class ContentTest : public EngineTest {
protected:
    // The template names data/a, and data/a names the template as its product: a second cycle,
    // this one between an asset and a node. Paths start at the component's node: "." is the root
    // itself, and "../.." climbs from Bulb over Arm back to the root.
    ContentTest() {
        registerObjectTypes<Recipe, Lamp>();
        Resources::addFile("data/a", "{type: Recipe, cost: 5, next: data/b, product: templates/post}");
        Resources::addFile("data/b", "{type: Recipe, next: data/a}");
        Resources::addFile("templates/post", R"(
Lamp: {color: ff0000, flicker: [[0, 0], [2, 1]], partner: Bulb, targets: [., Arm/Bulb], recipe: data/a}
children:
  Arm:
    position: [1, 2]
    children:
      Bulb: {Lamp: {partner: ../..}}
)");
    }
};

TEST_F(ContentTest, ClonesRemapInnerReferencesAndKeepOuterOnes) {
    const auto original = Resources::require<Lamp>("templates/post");
    // A template stays asleep; waking is for its clones.
    EXPECT_FALSE(original->isAwake());
    const auto lamp = instantiate(original);
    const auto bulb = lamp->node().find("Arm/Bulb");

    EXPECT_EQ(lamp->color, Color::red);
    // Halfway between the keys (0, 0) and (2, 1).
    EXPECT_FLOAT_EQ(lamp->flicker.evaluate(1), 0.5f);
    EXPECT_EQ(lamp->partnerWhenWaking, bulb->getComponent<Lamp>());
    EXPECT_EQ(lamp->partner->partner, lamp);
    EXPECT_THAT(lamp->targets, testing::ElementsAre(Handle<SceneNode>(lamp->node()), bulb));
    EXPECT_EQ(lamp->recipe->next->next, lamp->recipe);
    // The recipe is an asset and is shared, not cloned, so its product is still the template's
    // node and not the new clone.
    EXPECT_EQ(lamp->recipe->product, original->node().id());

    // Clones Bulb alone. Its partner sits on the root, outside what is cloned, so the reference
    // stays with the existing lamp instead of being remapped.
    const auto second = instantiate(lamp->partner, bulb);
    EXPECT_EQ(second->partner, lamp);
    EXPECT_EQ(second->node().childCount(), 0);
    // Arm's offset is the one offset on the way down; Bulb and its clone add none.
    EXPECT_EQ(second->transform().position(), Vector3(1, 2));
}

TEST_F(ContentTest, ScenesIncludeTemplatesWithOverrides) {
    // Right changes some fields and inherits the others, adds a second Lamp under a label, and
    // reaches a nested node by the path Arm/Bulb. "Lamp#2" picks the second Lamp on the node,
    // which is the added one.
    Resources::addFile("scenes/street", R"(
children:
  Left: {extends: templates/post}
  Right:
    extends: templates/post
    Lamp: {enabled: false, recipe: {cost: 9}}
    Lamp#spare:
    children:
      Arm/Bulb: {scale: [2, 3], Lamp: {color: blue, partner: "Right:Lamp#2"}}
  Bare: {extends: templates/post, Lamp: removed, children: {Arm: removed}}
)");
    SceneManager::loadSceneNow("street");
    const auto right = findNode("Right")->getComponents<Lamp>();
    EXPECT_EQ(right[0]->color, Color::red);
    EXPECT_FALSE(right[0]->enabled());
    EXPECT_EQ(right[0]->recipe->cost, 9);
    EXPECT_EQ(right[0]->partner->color, Color::blue);
    EXPECT_EQ(right[0]->partner->partner, right[1]);
    // Two numbers set x and y and leave z at 1.
    EXPECT_EQ(right[0]->partner->transform().localScale(), Vector3(2, 3, 1));
    EXPECT_EQ(findNode("Left")->getComponent<Lamp>()->partner->node().path(), "Left/Arm/Bulb");
    EXPECT_FALSE(findNode("Bare")->getComponentInChildren<Lamp>());
}

TEST_F(ContentTest, FaultsNameFileLineAndField) {
    // Each text holds one fault, paired with a part of the message it must give. In the last, two
    // nodes called X make the name ambiguous.
    const std::pair<const char*, const char*> cases[] = {
        {"Lump: {}", "no registered component"},
        {"Lamp: {colour: red}", "colour"},
        {"Lamp: {color: 12}", "Lamp.color"},
        {"Lamp: {partner: Nobody}", "no node or asset 'Nobody'"},
        {"Lamp: {recipe: templates/post}", "is not a"},
        {"layer: Sky", "a layer"},
        {"{Lamp: {targets: [X]}, children: {A: {children: {X: ~}}, B: {children: {X: ~}}}}", "may be"},
    };
    for (const auto& [yaml, problem] : cases) {
        EXPECT_THAT([&] { spawn(format("\n{0}", yaml)); },
                    ThrowsMessage<AssetException>(testing::AllOf(HasSubstr("Root.yaml:2"), HasSubstr(problem))));
    }
}

/// The template roots made so far, by name.
std::vector<std::string> templatesMade() {
    std::vector<std::string> names;
    for (const auto& root : SceneManager::templateScene().rootNodes()) names.push_back(root->name());
    return names;
}

TEST_F(ContentTest, AStepwiseLoadMakesWhatTheSceneNamesOneAFrameAndBuildsInAFrameOfItsOwn) {
    Resources::addFile("templates/first", "Lamp: {color: blue}");
    Resources::addFile("templates/second", "Lamp: {color: ff0000}");
    Resources::addFile("scenes/square", R"(
children:
  Post: {extends: templates/post}
  One: {Lamp: {partner: templates/first, recipe: data/a}}
  Two: {Lamp: {partner: templates/second}, children: {Again: {Lamp: {partner: templates/first}}}}
  Three: {Lamp: {partner: Two/Again}}
)");
    // Neither what a node extends, nor a YAML asset whose class the field decides, nor a path of nodes.
    EXPECT_THAT(Resources::referencesOf("scenes/square"), testing::ElementsAre("templates/first", "templates/second"));
    // Counted as a baseline, so the numbers below cover just what this load makes.
    const auto before = templatesMade().size();

    // With no time to spare, one a frame, the first with the file's own parse.
    const auto loading = SceneManager::loadSceneAsync("square", Resources::referencesInSteps("square", 0));
    // Holds the finished build back, so the frames before activation can be looked at.
    loading->allowSceneActivation = false;
    std::vector<std::size_t> made;
    std::vector<float> progress;
    for (int frame = 0; frame < 3; ++frame) {
        step();
        made.push_back(templatesMade().size() - before);
        progress.push_back(loading->progress());
    }
    // The build makes the rest: the template that the recipe asset names.
    EXPECT_THAT(made, testing::ElementsAre(1, 2, 3));
    // Below a held build's 0.9 until the build, which has a frame of its own.
    EXPECT_LT(progress[1], 0.9f);
    EXPECT_FLOAT_EQ(progress[2], 0.9f);
    // Built but held: the scene can't be found until activation is allowed.
    EXPECT_FALSE(SceneManager::findScene("square"));

    loading->allowSceneActivation = true;
    step();
    ASSERT_TRUE(loading->isDone());
    // The build took the templates made ahead, and made them no second time.
    EXPECT_EQ(findNode("One")->getComponent<Lamp>()->partner, Resources::load<Lamp>("templates/first"));
    EXPECT_EQ(findNode("Two")->getComponent<Lamp>()->partner->color, Color::red);
    // Two nodes name this template, yet there is one of it.
    EXPECT_EQ(std::ranges::count(templatesMade(), "first"), 1);
    EXPECT_THAT(takeErrors(), testing::IsEmpty());
}

TEST_F(ContentTest, AStepwiseLoadLeavesABrokenReferenceForTheBuildToReport) {
    Resources::addFile("templates/cracked", "Lump: {}");
    Resources::addFile("scenes/cracked", "children: {A: {Lamp: {partner: templates/cracked}}}");
    // Lives in the scene loaded now, so it outlasts the step only if the failed load leaves that
    // scene alone.
    const auto node = SceneNode::create();
    const auto loading = SceneManager::loadSceneAsync("cracked", Resources::referencesInSteps("cracked", 1));
    step(4);
    EXPECT_TRUE(loading->isDone());
    EXPECT_TRUE(node);
    // Exactly one error: making the template ahead fails without a report, and the build's attempt
    // gives it.
    EXPECT_THAT(takeErrors(), testing::ElementsAre(HasSubstr("templates/cracked.yaml:1")));
}

TEST_F(ContentTest, ABrokenSceneLeavesTheLoadedOne) {
    Resources::addFile("scenes/broken", "children: {A: {Lump: {}}}");
    const auto node = SceneNode::create();
    // Nothing is thrown here: the load happens in the next step, and its failure lands in the
    // error list.
    SceneManager::loadScene("broken");
    step();
    EXPECT_TRUE(node);
    EXPECT_THAT(takeErrors(), testing::ElementsAre(HasSubstr("scenes/broken.yaml:1")));
}

TEST_F(ContentTest, ResourcesAreNullWhenMissingMistypedOrOutside) {
    EXPECT_FALSE(Resources::load<Recipe>("data/none"));
    // The file exists but holds a Recipe, so asking for another type gives null.
    EXPECT_FALSE(Resources::load<SceneNode>("data/a"));
    const auto request = Resources::loadAsync<Recipe>("data/a");
    step();
    EXPECT_EQ(request->asset.as<Recipe>()->cost, 5);

    // Mounts the game's asset folder, so the two paths below, one relative and one from the
    // folder's full path, try to climb out of it.
    mountGameAssets();
    EXPECT_FALSE(Resources::load<TextAsset>("../CMakeLists"));
    EXPECT_FALSE(Resources::load<TextAsset>(Resources::findAssetsFolder() + "/../CMakeLists"));
}

} // namespace
} // namespace kestrum
