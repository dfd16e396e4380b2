/*
 * Drives scenes frame by frame and checks callback order, handle lifetime, transforms, routines,
 * clocks and scene loading. Probes write the callbacks they get into the shared list `calls`, and
 * the routines write to it through `note`. takeCalls empties that list, so a check sees what came
 * since the last take. Time passes through step alone, and deferred work such as destroy or an
 * asynchronous load shows its result after a step.
 */
#include "platform/engine/support/engine_test.h"
#include "support/allocations.h"

namespace kestrum {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

std::vector<std::string> calls;

std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

struct Probe : SceneComponent {
    void note(const std::string& call) {
        // Recorded before the action runs, so the entry is there even when the action throws or
        // destroys the probe.
        calls.push_back(name() + " " + call);
        // A default Probe has an empty triggerCall, which matches none of the names passed here,
        // so its empty function is not called.
        if (call == triggerCall) triggered(*this);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onDiscard() override { note("discard"); }

    Probe() = default;
    Probe(std::string call, std::function<void(Probe&)> action) : triggerCall(std::move(call)), triggered(action) {}
    std::string triggerCall;
    std::function<void(Probe&)> triggered;
};

class SceneTest : public EngineTest {
protected:
    // The list is global and outlives a test; callbacks run while the previous engine was torn
    // down may have left entries.
    SceneTest() { calls.clear(); }

    static Handle<SceneNode> probed(std::string name, Handle<SceneNode> parent = nullptr) {
        const auto node = SceneNode::create(std::move(name), parent);
        node->addComponent<Probe>();
        return node;
    }
    // A plain component records nothing, so a test that uses it finds the routine's own notes
    // alone in `calls`.
    static Handle<SceneComponent> host() { return SceneNode::create()->addComponent<SceneComponent>(); }
};

TEST_F(SceneTest, CallbacksFollowTheEffectiveState) {
    const auto a = SceneNode::create("a");
    a->setActive(false);
    a->addComponent<Probe>();
    // b is active itself but sits under an inactive parent, so not even awake may come yet.
    const auto b = probed("b", a);
    EXPECT_THAT(takeCalls(), IsEmpty());

    a->setActive(true);
    EXPECT_THAT(takeCalls(), ElementsAre("a awake", "b awake", "a enable", "b enable"));
    step();
    EXPECT_THAT(takeCalls(), ElementsAre("a start", "b start", "a update", "b update", "a late", "b late"));
    a->setActive(false);
    EXPECT_THAT(takeCalls(), ElementsAre("a disable", "b disable"));
    // Only the parent held b back, so leaving it enables b at once, with no second awake.
    b->setParent(nullptr);
    EXPECT_THAT(takeCalls(), ElementsAre("b enable"));
}

TEST_F(SceneTest, DisablingWhileWakingSkipsEnable) {
    SceneNode::create("a")->addComponent<Probe>("awake", [](Probe& probe) { probe.setEnabled(false); });
    step();
    // No disable follows either, since the component was not enabled in the first place.
    EXPECT_THAT(takeCalls(), ElementsAre("a awake"));
}

TEST_F(SceneTest, DestructionIsDeferredAndKillsHandles) {
    const auto a = probed("a");
    const auto sleeper = SceneNode::create("b", a);
    sleeper->setActive(false);
    // Added under an inactive node, this probe does not wake; that is why it later gets discard
    // where a gets disable and destroy.
    sleeper->addComponent<Probe>();
    takeCalls();

    destroy(a);
    EXPECT_TRUE(a);
    step();
    EXPECT_THAT(takeCalls(), ElementsAre("a disable", "a destroy", "b discard"));
    // A new node after the removal would expose an old handle that resolves to whatever now
    // occupies its place.
    SceneNode::create("takes the slot");
    EXPECT_TRUE(a.isDestroyed() && sleeper.isDestroyed());
    EXPECT_THROW(a->name(), NullReferenceException);
    EXPECT_THROW(Handle<SceneNode>()->name(), NullReferenceException);
}

TEST_F(SceneTest, ADoomedComponentGetsNoSecondFixedTick) {
    SceneNode::create("a")->addComponent<Probe>("fixed", [](Probe& probe) { destroy(probe); });
    step(1, 0.1f);
    // One fixed and no update or late: once destruction is requested, just disable and destroy
    // still arrive, though the frame goes on.
    EXPECT_THAT(takeCalls(), ElementsAre("a awake", "a enable", "a start", "a fixed", "a disable", "a destroy"));
}

TEST_F(SceneTest, CallbacksMayDestroyTheirAncestorsOrThrow) {
    const auto parent = probed("parent");
    const auto child = SceneNode::create("child", parent);
    // Re-entrant case: the child's destroy callback removes the parent while the child is itself
    // being destroyed. The handle is captured by value because the action outlives this statement.
    child->addComponent<Probe>("destroy", [=](Probe&) { destroyImmediate(parent); });
    SceneNode::create("thrower")->addComponent<Probe>("update", [](Probe&) { fail("boom"); });
    destroyImmediate(child);
    EXPECT_FALSE(parent);
    step();
    // Taking the error is required, as the fixture fails a test that leaves one behind.
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("boom")));
    EXPECT_EQ(calls.back(), "thrower late");
}

TEST_F(SceneTest, ReparentingKeepsWorldOrLocalPlacement) {
    const auto mirror = SceneNode::create();
    mirror->transform().setLocalScale({-2, 2, 1});
    mirror->transform().setLocalPosition({10, 0});
    const auto node = SceneNode::create();
    auto& transform = node->transform();
    transform.setLocalPosition({4, 2});
    transform.setLocalEulerAngles({0, 0, 30});
    const auto tip = transform.transformPoint({1, 1});

    node->setParent(mirror);
    // The world position is kept, so the local one is solved for: x = (4 - 10) / -2 = 3 and y = 2
    // / 2 = 1.
    EXPECT_EQ(transform.localPosition(), Vector3(3, 1));
    EXPECT_EQ(transform.transformPoint({1, 1}), tip);
    // With false the local numbers stay and the world position changes: local (3, 1) without a
    // parent is world (3, 1).
    node->setParent(nullptr, false);
    EXPECT_EQ(transform.position(), Vector3(3, 1));
    // The new parent is a child of mirror, so accepting it would close a cycle.
    EXPECT_THROW(mirror->setParent(SceneNode::create("inner", mirror)), InvalidOperationException);
}

TEST_F(SceneTest, ATransformSubclassTakesOverTheHandle) {
    struct Pinned : Transform {};
    const auto node = SceneNode::create();
    const Handle<Transform> before = node->transform();
    before->setLocalPosition({1, 2});
    const auto pinned = node->addComponent<Pinned>();
    step();
    // The subclass replaces the built-in transform: the old handle refers to it, the position
    // carries over, and the node still has one component.
    EXPECT_EQ(before, pinned);
    EXPECT_EQ(pinned->position(), Vector3(1, 2));
    EXPECT_EQ(node->components().size(), 1u);
}

// The text is taken by value because the coroutine keeps its parameters across suspension, where a
// reference to a temporary would dangle.
Routine note(std::string text) {
    calls.push_back(format("{0}@{1}", text, Time::frameCount()));
    co_return;
}

Routine waitInTurn() {
    co_yield note("first");
    co_yield nextFrame;
    co_yield note("next");
    co_yield WaitForSeconds(0);
    co_yield note("zero");
    co_yield WaitForSeconds(0.5f);
    co_yield note("half");
    co_yield waitForEndOfFrame;
    co_yield note("end");
    co_yield waitForFixedUpdate;
    co_yield note("fixed");
}

TEST_F(SceneTest, RoutinesResumeWhenTheirWaitsEnd) {
    host()->startRoutine(waitInTurn());
    step(12, 0.1f);
    // A wait of 0 seconds still costs a frame. From frame 2, 0.5 seconds at 0.1 each end in frame
    // 7; the end of that frame follows in the same frame, and the next fixed tick comes in frame
    // 8.
    EXPECT_THAT(takeCalls(), ElementsAre("first@0", "next@1", "zero@2", "half@7", "end@7", "fixed@8"));
}

TEST_F(SceneTest, ARoutineStartedInUpdateWaitsForTheNextFrame) {
    SceneNode::create("a")->addComponent<Probe>("start", [](Probe& probe) { probe.startRoutine(waitInTurn()); });
    step(2, 0.001f);
    // A superset, because the probe's own callbacks are in the list too.
    EXPECT_THAT(takeCalls(), testing::IsSupersetOf({"first@1", "next@2"}));
}

// Each living routine holds one copy of the pointer, so its use count tells how many routines are
// left.
Routine forever(std::shared_ptr<int> steps) {
    for (;; ++*steps) co_yield nextFrame;
}

TEST_F(SceneTest, RoutinesEndWithTheirHostAndStepWithoutAllocating) {
    const auto steps = std::make_shared<int>();
    const auto destroyed = host(), deactivated = host(), disabled = host();
    for (const auto& component : {destroyed, deactivated, disabled}) component->startRoutine(forever(steps));
    destroy(destroyed);
    deactivated->node().setActive(false);
    disabled->setEnabled(false);
    step(2);
    EXPECT_EQ(*steps, 2);
    // One reference is the test's and one belongs to the disabled host: disabling a component
    // leaves its routine running, while destroying it or deactivating its node ends it.
    EXPECT_EQ(steps.use_count(), 2);
    // Counting starts after two frames, so allocations made while starting up are not included.
    const support::AllocationCounter allocations;
    step();
    EXPECT_EQ(allocations.count(), 0);
}

TEST_F(SceneTest, TimeScaleStopsOnlyScaledClocks) {
    Time::setTimeScale(0);
    step(2, 0.25f);
    EXPECT_EQ(Time::time(), 0);
    // 0.25 and 0.5 are exact in binary, so comparing for equality is sound.
    EXPECT_EQ(Time::unscaledTime(), 0.5f);
}

TEST_F(SceneTest, ScenesLoadHoldAndUnload) {
    SceneManager::define("scenes/level.yaml", [](Scene&) { probed("level"); });
    const auto old = SceneNode::create(), kept = SceneNode::create("kept");
    SceneNode::create("child", kept);
    dontDestroyOnLoad(kept);
    const auto loading = SceneManager::loadSceneAsync("level");
    loading->allowSceneActivation = false;
    step(2);
    EXPECT_EQ(loading->progress(), 0.9f);
    // No probe has woken, and the old scene stays until activation is allowed.
    EXPECT_TRUE(old && calls.empty());

    loading->allowSceneActivation = true;
    step();
    EXPECT_TRUE(loading->isDone() && kept && !old);
    EXPECT_EQ(SceneManager::activeScene()->buildIndex(), 0);
    EXPECT_EQ(findObjectOfType<Probe>()->node().id(), findNode("level"));

    SceneManager::unloadSceneAsync(SceneManager::findScene("scenes/level"));
    step();
    EXPECT_THAT(SceneManager::loadedScenes(), IsEmpty());
    // What outlives its scene is still found by its path.
    EXPECT_EQ(findNode("kept"), kept);
    EXPECT_EQ(findNode("kept/child"), kept->child(0).id());
    EXPECT_THROW(SceneManager::loadScene("nowhere"), ArgumentException);
}

TEST_F(SceneTest, ABuiltSceneIsFinishedAStepAFrameBeforeItIsActivated) {
    SceneManager::define("scenes/level.yaml", [](Scene&) { probed("level"); });
    const auto old = SceneNode::create();
    std::vector<std::string> steps;
    // The callbacks capture these locals by reference and run inside later step calls, so both
    // must live until loading is done.
    int left = 2;
    const auto loading = SceneManager::loadSceneAsync(
        "level",
        [&](AsyncOperation&) {
            steps.push_back("prepared");
            return true;
        },
        [&](Scene& scene) {
            // Built, not live yet: the old scene still runs.
            steps.push_back(format("finished {0}{1}", scene.name(), scene.isLoaded() ? " loaded" : ""));
            // Returning false asks for another call: left goes from 2 to 1, then to 0, which gives
            // the two "finished" entries.
            return --left == 0;
        });
    for (int frame = 0; frame < 4; ++frame) {
        step();
        EXPECT_FALSE(loading->isDone()) << "frame " << frame;
        EXPECT_TRUE(old) << "frame " << frame;
    }
    // The preparation, the build in a frame of its own, the two steps, the frame that holds after them.
    EXPECT_THAT(steps, testing::ElementsAre("prepared", "finished level", "finished level"));
    step();
    EXPECT_TRUE(loading->isDone() && !old);
    EXPECT_EQ(findObjectOfType<Probe>()->node().id(), findNode("level"));
}

} // namespace
} // namespace kestrum
