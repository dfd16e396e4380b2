/*
 * Builds nodes from parsed asset maps in two passes. The first walks the tree: `fill` sets a
 * node's own properties, attaches a component for each other key and then descends into the
 * children, while the components' fields are put aside unread. `finish` is the second pass, which
 * reads those fields when the nodes of the file exist and then tells the components that they are
 * loaded. It has to follow the last call that adds nodes.
 */
#include "platform/engine/content/tree_builder.h"

#include <algorithm>

#include "core/fields/codecs.h"
#include "platform/engine/content/object_types.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/layout/rect_keys.h"

namespace kestrum {
namespace {

bool isRemoved(const AssetNode& value) { return value.isScalar() && value.scalar() == "removed"; }

/// "AudioSource#music" is a second AudioSource, and "Star#2" a second child named Star.
std::string withoutLabel(const std::string& key) { return key.substr(0, key.find('#')); }

/// Lays each entry such as "Body/Arm" over the child "Body", as an override of its child "Arm".
std::vector<AssetEntry> withPathsFolded(const AssetNode& children) {
    std::vector<AssetEntry> folded;
    for (const auto& entry : children.entries()) {
        const size_t slash = entry.name().find('/');
        if (slash == std::string::npos) {
            folded.push_back(entry);
            continue;
        }
        // Splits off the first step only: "Body/Arm/Hand" lays "Arm/Hand" over the children of
        // "Body", and `addChildren` folds that in turn when it gets there.
        const auto first = entry.name().substr(0, slash);
        const auto target = std::ranges::find(folded, first, &AssetEntry::name);
        // Only entries already folded are searched, so the child has to stand earlier in the map
        // than a path that leads into it.
        if (target == folded.end()) entry.value.fail(format("there is no child '{0}' to override", first));
        const auto inner =
            entry.value.withEntries({{entry.key.withScalar(entry.name().substr(slash + 1)), entry.value}});
        target->value =
            target->value.overriddenBy(entry.value.withEntries({{entry.key.withScalar("children"), inner}}));
    }
    return folded;
}

bool applyProperty(SceneNode& node, const std::string& key, const AssetNode& value) {
    auto& transform = node.transform();
    if (key == "name") {
        node.setName(value.scalar());
    } else if (key == "active") {
        node.setActive(readAsset<bool>(value));
    } else if (key == "layer") {
        node.setLayer(readLayer(value));
    } else if (key == "tag") {
        node.setTag(value.scalar());
    } else if (key == "position") {
        transform.setLocalPosition(readAsset<Vector3>(value));
    } else if (key == "rotation") {
        transform.setLocalRotation(readAsset<Quaternion>(value));
    } else if (key == "scale") {
        auto scale = Vector3::one;
        readInto(scale, value);
        transform.setLocalScale(scale);
    } else {
        // Tells `fill` that the key must name a component.
        return false;
    }
    return true;
}

} // namespace

void TreeBuilder::addRoots(Scene& scene, const AssetNode& file) {
    for (const auto& entry : file.entries()) {
        if (entry.name() != "children") entry.value.fail("a scene has only 'children'");
        addChildren(scene, nullptr, entry.value);
    }
}

void TreeBuilder::fill(SceneNode& node, const AssetNode& description) {
    for (const auto& entry : description.entries()) {
        if (entry.name() == "children" || RectKeys::isKey(entry.name())) continue;
        if (!applyProperty(node, entry.name(), entry.value)) addComponent(node, entry);
    }
    RectKeys::apply(node, description);
    // Children come after the node's own components, which puts parents before children in
    // `unread_` and so in the order of `finish`.
    if (const auto* children = description.find("children")) addChildren(node.scene(), &node, *children);
}

void TreeBuilder::addChildren(Scene& scene, SceneNode* parent, const AssetNode& children) {
    for (const auto& entry : withPathsFolded(children)) {
        if (isRemoved(entry.value)) continue;
        auto name = withoutLabel(entry.name());
        fill(parent ? *SceneNode::create(std::move(name), parent) : *SceneNode::createIn(scene, std::move(name)),
             entry.value);
    }
}

void TreeBuilder::addComponent(SceneNode& node, const AssetEntry& entry) {
    const auto name = withoutLabel(entry.name());
    const auto* type = ObjectTypes::find(name);
    if (!type || !type->isComponent)
        entry.key.fail(format("'{0}' is no node property and no registered component", name));
    // Comes after the type check, so an unknown component name fails even where its value is
    // "removed".
    if (isRemoved(entry.value)) return;
    auto& component = static_cast<SceneComponent&>(*type->create());
    node.attach(component);
    const auto* enabled = entry.value.find("enabled");
    if (enabled) component.setEnabled(readAsset<bool>(*enabled));
    // `enabled` was applied just above and is taken out here, so the type's reader doesn't meet it
    // among the fields.
    unread_.push_back({component, type, enabled ? entry.value.without("enabled") : entry.value});
}

void TreeBuilder::finish() {
    NodeScope scope;
    // A copy, so that the local `scope` isn't added to the shared context, which outlives this
    // call.
    auto context = Resources::fieldContext();
    context.add(scope);
    for (const auto& [component, type, fields] : unread_) {
        scope.node = &component->node();
        type->read(*component, fields, context);
    }
    // A separate loop, so that the fields of all components are read before the first one is told.
    for (const auto& unread : unread_) unread.component->onLoaded();
    unread_.clear();
}

} // namespace kestrum
