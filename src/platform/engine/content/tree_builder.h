#pragma once

#include "core/fields/field_ref.h"
#include "platform/engine/scene/node.h"

namespace kestrum {

struct ObjectType;

/// Makes the nodes that a scene or template file describes. The nodes must be asleep: in a template or in a scene that
/// is being built. Fields are read last, so that they may name any node of the file.
class TreeBuilder {
public:
    /// Adds the `children` of a scene file as roots.
    void addRoots(Scene& scene, const AssetNode& file);
    /// Gives `node` the properties, components and children of `description`.
    void fill(SceneNode& node, const AssetNode& description);
    /// Reads the fields of all components, then tells them, parents first.
    void finish();

private:
    struct Unread {
        Handle<SceneComponent> component;
        const ObjectType* type;
        AssetNode fields;
    };

    void addChildren(Scene& scene, SceneNode* parent, const AssetNode& children);
    void addComponent(SceneNode& node, const AssetEntry& entry);

    std::vector<Unread> unread_;
};

/// The node whose fields are being read, from which names are searched. It is found in the `FieldContext`.
struct NodeScope {
    SceneNode* node;
};

} // namespace kestrum
