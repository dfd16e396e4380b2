#pragma once

#include "core/collections/dictionary.h"
#include "core/pools/disposable.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/transform.h"
#include "reactive/log/log.h"
#include "toolkit/base.h"

namespace vrk {

/// Keeps released nodes, inactive, for the next borrower. `A` is a handle of a node or a component, or anything with
/// a mapping to its node. Borrowed items are not recorded.
template <class A>
class SceneNodePool {
public:
    using Action = std::function<void(const A&)>;
    using ToSceneNode = std::function<SceneNode&(const A&)>;

    struct Init {
        std::string name;
        std::function<A()> create;
        /// After an item is activated, and before it is deactivated.
        Action wakeUp, sleep;
        bool dontDestroyOnLoad = true;
        /// When present, released items go under a root that is made here; a null handle is the top of the scene.
        Option<Handle<SceneNode>> parent;

        static Init withReparenting(std::string name, std::function<A()> create, Action wakeUp = {}, Action sleep = {},
                                    bool dontDestroyOnLoad = true, Handle<SceneNode> parent = nullptr) {
            return {std::move(name),  std::move(create), std::move(wakeUp),
                    std::move(sleep), dontDestroyOnLoad, some(parent)};
        }
        static Init noReparenting(std::string name, std::function<A()> create, Action wakeUp = {}, Action sleep = {},
                                  bool dontDestroyOnLoad = true) {
            return {std::move(name), std::move(create), std::move(wakeUp), std::move(sleep), dontDestroyOnLoad, None};
        }
    };

    /// For handles of nodes and components.
    static std::shared_ptr<SceneNodePool> a(Init init, int initialSize = 0) {
        const auto toSceneNode = [name = init.name](const A& item) -> SceneNode& {
            if constexpr (std::is_same_v<A, Handle<SceneNode>>) {
                return *item;
            } else {
                if (!item)
                    Log::d().error(format("Component {0} is destroyed in {1} '{2}'!",
                                          typeid(std::remove_reference_t<decltype(*item)>), "SceneNodePool", name));
                return item->node();
            }
        };
        return std::make_shared<SceneNodePool>(std::move(init), toSceneNode, initialSize);
    }

    SceneNodePool(Init init, ToSceneNode toSceneNode, int initialSize = 0)
        : init_(std::move(init)), toSceneNode_(std::move(toSceneNode)) {
        if (init_.parent) {
            root_ = SceneNode::create(format("{0}: {1}", "SceneNodePool", init_.name));
            root_->setParent(init_.parent.get(), false);
            keepAcrossScenes(*root_);
        }
        for (int made = 0; made < initialSize; ++made) release(createAndInit());
    }

    /// At its parent's origin, unrotated and active.
    A borrow() {
        const A item = values_.empty() ? createAndInit() : takeLast();
        SceneNode& node = toSceneNode_(item);
        node.transform().setLocalPosition({});
        node.transform().setRotation({});
        node.setActive(true);
        if (init_.wakeUp) init_.wakeUp(item);
        return item;
    }

    void release(const A& item) {
        if (init_.sleep) init_.sleep(item);
        SceneNode& node = toSceneNode_(item);
        if (root_) node.setParent(root_, false);
        node.setActive(false);
        values_.push_back(item);
    }

    /// The pool must outlive the result.
    std::shared_ptr<IDisposable<A>> BorrowDisposable() {
        return Disposable<>::pooled(borrow(), [this](const A& item) { release(item); });
    }

    /// Passes the free items, newest first, to `disposeFn`, and destroys the root.
    void dispose(const Action& disposeFn) {
        while (!values_.empty()) disposeFn(takeLast());
        if (root_) destroy(root_);
    }

private:
    A createAndInit() {
        const A item = init_.create();
        keepAcrossScenes(toSceneNode_(item));
        return item;
    }

    void keepAcrossScenes(SceneNode& node) const {
        if (init_.dontDestroyOnLoad && !node.parent()) dontDestroyOnLoad(node);
    }

    A takeLast() {
        const A item = values_.back();
        values_.pop_back();
        return item;
    }

    Init init_;
    ToSceneNode toSceneNode_;
    Handle<SceneNode> root_;
    std::vector<A> values_;
};

template <class A>
using SceneNodePoolPtr = std::shared_ptr<SceneNodePool<A>>;

/// A pool for each key, made when it is first asked for.
template <class K, class A>
class DictionarySceneNodePool {
public:
    explicit DictionarySceneNodePool(std::function<SceneNodePoolPtr<A>(const K&)> createPool)
        : createPool_(std::move(createPool)) {}

    SceneNodePool<A>& get(const K& key) {
        if (!dictionary_.find(key)) dictionary_.add(key, createPool_(key));
        return *dictionary_.at(key);
    }

    void dispose(const typename SceneNodePool<A>::Action& disposeFn) {
        for (auto& [key, pool] : dictionary_) pool->dispose(disposeFn);
    }

private:
    Dictionary<K, SceneNodePoolPtr<A>> dictionary_;
    std::function<SceneNodePoolPtr<A>(const K&)> createPool_;
};

} // namespace vrk
