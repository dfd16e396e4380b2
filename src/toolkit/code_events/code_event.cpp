#include "toolkit/code_events/code_event.h"

#include "platform/engine/content/object_types.h"
#include "platform/engine/content/tree_builder.h"
#include "reactive/log/log.h"

namespace vrk {
namespace {

struct Definition {
    std::string name;
    ObjectKind kind;
    KestrumEventActions::Call call;
};

std::vector<Definition>& definitions() {
    static auto& all = *new std::vector<Definition>;
    return all;
}

/// This node first, then the rest of its subtree depth first.
void collectSubtree(SceneNode& node, std::vector<SceneNode*>& nodes) {
    nodes.push_back(&node);
    for (auto* child : node.childPointers()) collectSubtree(*child, nodes);
}

/// Reads "." at `node` into the reference: the node itself when it fits, else its first component that does.
bool tryTake(const Field& field, SceneNode& node) {
    NodeScope scope{&node};
    try {
        field.value.read(AssetNode::parse("."), FieldContext::of(scope));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

/// The object itself, or else the first component of a node that has the action.
std::pair<Object*, const KestrumEventActions::Call*> actionOf(const KestrumEvent::Call& call) {
    Object* target = call.target.object();
    if (!target) return {nullptr, nullptr};
    if (const auto* action = KestrumEventActions::find(*target, call.action)) return {target, action};
    if (auto* node = dynamic_cast<SceneNode*>(target)) {
        for (auto* component : node->components()) {
            if (const auto* action = KestrumEventActions::find(*component, call.action)) return {component, action};
        }
    }
    fail<ArgumentException>("{0} has no action '{1}'", call.target, call.action);
}

} // namespace

void KestrumEvent::Call::afterRead() const { actionOf(*this); }

void KestrumEvent::invoke() const {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto [target, action] = actionOf(calls[i]);
        if (target) (*action)(*target);
    }
}

void KestrumEventActions::defineFor(std::string name, ObjectKind kind, Call call) {
    auto& all = definitions();
    // Registration runs again after a reset.
    std::erase_if(all, [&](const Definition& old) { return old.name == name && *old.kind.type == *kind.type; });
    all.push_back({std::move(name), kind, std::move(call)});
}

const KestrumEventActions::Call* KestrumEventActions::find(Object& target, std::string_view name) {
    const auto& all = definitions();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->name == name && it->kind.matches(target)) return &it->call;
    }
    return nullptr;
}

void CodeEventBase::Reset() {
    VRKComponentSceneComponent::Reset();
    setDefaultValuesForReferences();
}

void CodeEventBase::setDefaultValuesForReferences() {
    std::vector<SceneNode*> subtree;
    collectSubtree(node(), subtree);
    for (const Field& field : fieldsOf(*this)) {
        if (field.value.kind() != FieldKind::Reference || field.value.type() == typeid(Handle<Object>)) continue;
        if (field.value.type() == typeid(Handle<SceneNode>)) {
            tryTake(field, node());
            continue;
        }
        bool found = false;
        for (const bool activeOnly : {true, false}) {
            for (auto* candidate : subtree) {
                if (activeOnly && !candidate->activeInHierarchy()) continue;
                if ((found = tryTake(field, *candidate))) break;
            }
            if (found) break;
        }
    }
}

void CodeEventExts::invoke(std::span<const Handle<CodeEvent>> events) {
    // By index, since an event may fire this very array again.
    for (std::size_t i = 0; i < events.size(); ++i) {
        try {
            events[i]->onEvent();
        } catch (...) {
            Log::d().error(std::current_exception());
        }
    }
}

void CodeEventExts::invoke(std::span<const Handle<CodeEventSceneNode>> events, Handle<SceneNode> sceneNode) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        try {
            events[i]->onEvent(sceneNode);
        } catch (...) {
            Log::d().error(std::current_exception());
        }
    }
}

} // namespace vrk
