/*
 * Turns changes of component and node flags into callbacks, and runs the frame passes. `reconcile`
 * is the gate for a single component: it wakes it once, then enables or disables it to match its
 * flags. Tree changes arrive through `refreshActivity` and destruction through `end`, and both
 * work by way of `reconcile`. Enabled components sit in one shared list that the passes walk by
 * index; disabling only blanks an entry, so callbacks may enable and disable freely, while
 * `compact` has to wait until no pass is running.
 */
#include "platform/engine/scene/lifecycle.h"

#include "platform/engine/loop/routine_runner.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/debug.h"

namespace kestrum {
namespace {

/// The enabled components in the order they were enabled, which is the order of their frame callbacks.
struct RunningList {
    struct Entry {
        /// Null once disabled.
        SceneComponent* component;
        /// A copy of the component's unused callbacks, so that a pass need not touch those it skips.
        uint8_t unused;
    };
    std::vector<Entry> entries;
    // Handles, since a component may be gone before its `start` is due. One that is disabled and
    // enabled again before then is listed twice, and `ensureStarted` ignores the second entry.
    std::vector<Handle<SceneComponent>> unstarted;
    size_t gaps = 0;
};

RunningList& running() {
    static auto& instance = *new RunningList;
    return instance;
}

template <class Call>
void guard(SceneComponent& component, Call call) {
    Debug::guarded(call, component.id());
}

/// By index, since a callback may add components.
template <class Call>
void forEachComponent(SceneNode& node, Call call) {
    for (size_t i = 0; i < node.components().size(); ++i) {
        auto& component = *node.components()[i];
        guard(component, [&] { call(component); });
    }
}

} // namespace

void Lifecycle::wake(SceneComponent& component) {
    if (component.awake_ || component.ended_ || !component.node_->activeInHierarchy_) return;
    // Set before the callback, so that a nested `reconcile` cannot run `awake` a second time.
    component.awake_ = true;
    // Held back so that enabling itself while waking does not run `onEnable` inside `awake`.
    component.runningIndex_ = -2;
    guard(component, [&] { component.awake(); });
    // From here on `reconcile` may enable it. It reads the flags after `wake` returns, so an
    // `awake` that disables its own component prevents `onEnable`.
    component.runningIndex_ = -1;
}

void Lifecycle::enable(SceneComponent& component) {
    auto& list = running();
    component.running_ = true;
    component.runningIndex_ = static_cast<int>(list.entries.size());
    list.entries.push_back({&component, component.unused_});
    if (!component.started_) list.unstarted.push_back(component);
    // Comes last because `onEnable` may disable the component again, and `disable` needs the index
    // set above.
    guard(component, [&] { component.onEnable(); });
}

void Lifecycle::disable(SceneComponent& component) {
    // Blanked, not erased: erasing would shift the later entries, whose components store their
    // index and over which a pass may be running.
    running().entries[component.runningIndex_].component = nullptr;
    ++running().gaps;
    component.running_ = false;
    component.runningIndex_ = -1;
    guard(component, [&] { component.onDisable(); });
}

void Lifecycle::reconcile(SceneComponent& component) {
    wake(component);
    const bool shouldRun = component.enabled_ && !component.ended_ && component.node_->activeInHierarchy_;
    if (component.running_ && !shouldRun) return disable(component);
    if (shouldRun && component.runningIndex_ == -1) enable(component);
}

// Runs no callbacks: it only updates flags, parents before children since each child reads its
// parent's, and collects the components to treat afterwards.
void Lifecycle::spreadActivity(SceneNode& node, std::vector<SceneComponent*>& affected) {
    const bool active = node.activeSelf_ && (node.parent_ ? node.parent_->activeInHierarchy_ : node.scene_->isLive_);
    // Activity below depends on this flag, so the subtree can be left out. Switching on a node
    // under an inactive parent ends here.
    if (active == node.activeInHierarchy_) return;
    node.activeInHierarchy_ = active;
    for (auto* component : node.components_) {
        // A plain transform has no callbacks.
        if (component != node.transform_ || component->routineCount_ > 0 || typeid(*component) != typeid(Transform)) {
            affected.push_back(component);
        }
    }
    for (auto* child : node.children_) spreadActivity(*child, affected);
}

void Lifecycle::refreshActivity(std::span<SceneNode* const> nodes) {
    std::vector<SceneComponent*> affected;
    for (auto* node : nodes) spreadActivity(*node, affected);
    // The whole batch wakes before any of it is enabled, so an `onEnable` can count on the `awake`
    // of the others. The second loop reads the flags anew, because a callback may have changed
    // them.
    for (auto* component : affected) {
        if (!component->node_->activeInHierarchy_) RoutineRunner::stopAll(*component);
        wake(*component);
    }
    for (auto* component : affected) reconcile(*component);
}

void Lifecycle::refreshActivity(SceneNode& node) {
    SceneNode* const nodes[] = {&node};
    refreshActivity(nodes);
}

void Lifecycle::end(const std::vector<SceneComponent*>& components) {
    std::vector<SceneComponent*> ending;
    for (auto* component : components) {
        // Marks the whole batch before the first callback and drops duplicates, so a callback that
        // destroys another member does not make that one's `onDestroy` run twice.
        if (!std::exchange(component->ended_, true)) ending.push_back(component);
    }
    // With `ended_` set this can neither wake nor enable, only disable.
    for (auto* component : ending) reconcile(*component);
    for (auto* component : ending) {
        guard(*component, [&] { component->awake_ ? component->onDestroy() : component->onDiscard(); });
        RoutineRunner::stopAll(*component);
    }
}

void Lifecycle::endSubtree(SceneNode& node) {
    // Repeated, because the callbacks may add components or children.
    const ComponentQuery unended{[](SceneComponent& component) { return !component.ended_; },
                                 ComponentQuery::Scope::Children};
    const auto append = [](void* list, ObjectId handle) {
        static_cast<std::vector<SceneComponent*>*>(list)->push_back(static_cast<SceneComponent*>(handle.object()));
        return true;
    };
    std::vector<SceneComponent*> components;
    // Each round marks what it found as ended, so the next one sees only what the callbacks added.
    do {
        components.clear();
        unended.run(node, append, &components);
        end(components);
    } while (!components.empty());
}

void Lifecycle::ensureStarted(SceneComponent& component) {
    // A component skipped here because it is disabled is not lost: `enable` lists it again while
    // `started_` is false.
    if (component.started_ || !component.running_ || component.isDoomed()) return;
    component.started_ = true;
    guard(component, [&] { component.start(); });
}

void Lifecycle::startPending() {
    auto& unstarted = running().unstarted;
    // The size is read each time, so a component enabled by another's `start` is started in this
    // same loop.
    for (size_t i = 0; i < unstarted.size(); ++i) {
        if (auto* component = unstarted[i].get()) ensureStarted(*component);
    }
    unstarted.clear();
}

template <class Call>
void Lifecycle::forEachRunning(uint8_t callback, Call call) {
    startPending();
    auto& entries = running().entries;
    // What is enabled during the pass joins the next one.
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        auto* component = entries[i].component;
        if (!component || (entries[i].unused & callback) || component->isDoomed()) continue;
        guard(*component, [&] { call(*component); });
        // The call may have changed `unused_`; the fresh copy lets later passes skip accordingly.
        entries[i].unused = component->unused_;
    }
}

void Lifecycle::fixedUpdate() {
    forEachRunning(SceneComponent::FixedUpdate, [](SceneComponent& c) { c.fixedUpdate(); });
}

void Lifecycle::update() {
    forEachRunning(SceneComponent::Update, [](SceneComponent& c) { c.update(); });
}

void Lifecycle::lateUpdate() {
    forEachRunning(SceneComponent::LateUpdate, [](SceneComponent& c) { c.lateUpdate(); });
}

void Lifecycle::gui() {
    forEachRunning(SceneComponent::Gui, [](SceneComponent& c) { c.onGUI(); });
}

void Lifecycle::renderObject(Camera& camera) {
    forEachRunning(SceneComponent::RenderObject, [&](SceneComponent& c) { c.onRenderObject(camera); });
}

void Lifecycle::applicationPause(bool paused) {
    // A mask of 0 matches no bit of `unused`, so no component is skipped for an unused callback.
    forEachRunning(0, [&](SceneComponent& c) { c.onApplicationPause(paused); });
}

void Lifecycle::applicationQuit() {
    forEachRunning(0, [](SceneComponent& c) { c.onApplicationQuit(); });
}

void Lifecycle::parentChanged(SceneNode& node) {
    forEachComponent(node, [](SceneComponent& c) { c.onTransformParentChanged(); });
    for (size_t i = 0; i < node.children_.size(); ++i) parentChanged(*node.children_[i]);
}

void Lifecycle::childrenChanged(SceneNode& node) {
    forEachComponent(node, [](SceneComponent& c) { c.onTransformChildrenChanged(); });
}

void Lifecycle::rectDimensionsChanged(SceneNode& node) {
    forEachComponent(node, [](SceneComponent& c) { c.onRectTransformDimensionsChange(); });
}

void Lifecycle::willRenderObject(SceneNode& node, Camera& camera) {
    forEachComponent(node, [&](SceneComponent& c) {
        // This walks the node's own list, which also holds disabled components, so the state is
        // tested here. The hierarchy notifications above reach disabled ones too.
        if (c.running_ && !c.isDoomed()) c.onWillRenderObject(camera);
    });
}

void Lifecycle::postRender(SceneNode& cameraNode) {
    forEachComponent(cameraNode, [](SceneComponent& c) {
        if (c.running_ && !c.isDoomed()) c.onPostRender();
    });
}

void Lifecycle::compact(bool always) {
    auto& list = running();
    // With 24 entries, 3 gaps are enough (3 * 8 = 24); with 25 they are not.
    if (list.gaps == 0 || (!always && list.gaps * 8 < list.entries.size())) return;
    list.gaps = 0;
    std::erase_if(list.entries, [](const RunningList::Entry& entry) { return !entry.component; });
    // Erasing keeps the order but moves entries, and `disable` finds its entry by this index.
    for (size_t i = 0; i < list.entries.size(); ++i) list.entries[i].component->runningIndex_ = static_cast<int>(i);
}

} // namespace kestrum
