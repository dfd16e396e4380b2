/*
 * Turns what a file writes for a reference into an object id. Null gives an empty id, a map or
 * list is built on the spot, and a scalar reads as a path with an optional class and ordinal, as
 * in `Crane/Hook:Rope#2`. The path names an asset file or else a node, sought outwards from the
 * node that holds the field; `pickOnNode` then chooses the node or one of its components.
 */
#include "core/fields/field_ref.h"
#include "platform/engine/content/object_types.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/content/tree_builder.h"
#include "platform/engine/scene/scene.h"

namespace kestrum {
namespace {

using Nodes = std::vector<SceneNode*>;

/// The match nearest to the top of these subtrees; two that are equally near are an error.
Handle<SceneNode> searchLevels(Nodes level, std::string_view path, const AssetNode& field) {
    // Only the first name is searched for; the rest must lie right below the match. For
    // `Arm/Hand`, each node called `Arm` is asked for `/Hand`.
    const auto name = path.substr(0, path.find('/'));
    // Goes through the whole level before answering, to notice a second match. A match further
    // down is never reached and so is no conflict.
    while (!level.empty()) {
        Handle<SceneNode> match;
        Nodes next;
        for (auto* node : level) {
            const auto found = node->name() == name ? node->find(path.substr(name.size())) : nullptr;
            if (found && match) field.fail(format("'{0}' may be {1} or {2}", path, match->path(), found->path()));
            if (found) match = found;
            next.insert(next.end(), node->childPointers().begin(), node->childPointers().end());
        }
        if (match) return match;
        level = std::move(next);
    }
    return nullptr;
}

/// Looks below `start`, then below each of its ancestors in turn, and last through the whole file.
Handle<SceneNode> searchOutwards(SceneNode& start, std::string_view path, const AssetNode& field) {
    // An empty or dotted path is relative to `start`, with no search.
    if (path.empty() || path.starts_with('.')) return start.find(path);
    for (Handle<SceneNode> scope = start; scope; scope = scope->parent()) {
        const auto children = scope->childPointers();
        if (const auto found = searchLevels({children.begin(), children.end()}, path, field)) return found;
    }
    // The loop looked only below each scope, so a root itself can first match here. A template is
    // searched from its own root, because other templates are roots of the same scene.
    const auto roots = start.scene().rootPointers();
    return searchLevels(start.isTemplate() ? Nodes{&start.root()} : Nodes(roots.begin(), roots.end()), path, field);
}

// With no class given, the node itself is taken if it fits. Otherwise components are counted in
// order: `Rope#2` is the second `Rope` that fits the kind, `#2` the second component of any class
// that does, and no number means the first. An ordinal of 0 matches nothing and ends in the error.
ObjectId pickOnNode(SceneNode& node, std::string_view className, ObjectKind kind, const AssetNode& field) {
    if (className.empty() && kind.matches(node)) return node.id();
    const size_t mark = className.find('#');
    const auto wanted = className.substr(0, mark);
    int ordinal = mark == className.npos ? 1 : std::atoi(std::string(className.substr(mark + 1)).c_str());
    for (auto* component : node.components()) {
        const auto* type = ObjectTypes::find(typeid(*component));
        const bool named = wanted.empty() || (type && type->name == wanted);
        if (named && kind.matches(*component) && --ordinal == 0) return component->id();
    }
    field.fail(
        format("'{0}' has no {1}", node.path(), className.empty() ? toText(*kind.type) : std::string(className)));
}

} // namespace

void ObjectId::resolve(const AssetNode& node, const FieldContext& context, ObjectKind kind) {
    if (!node.isScalar()) {
        *this = node.isNull() ? ObjectId() : Resources::build(node, kind, context);
        return;
    }
    const std::string_view text = node.scalar();
    const size_t colon = text.find(':');
    const auto path = text.substr(0, colon);
    const auto className = colon == text.npos ? std::string_view() : text.substr(colon + 1);
    const auto* scope = context.find<NodeScope>();

    // A path needs a slash to name a file, and an existing file goes before a node with the same
    // path. With a class, the file must be a template, whose root node is searched for the
    // component.
    if (!path.starts_with('.') && path.find('/') != path.npos && Resources::exists(path)) {
        *this = className.empty() ? Resources::load(path, kind)
                                  : pickOnNode(*Resources::require<SceneNode>(path), className, kind, node);
        if (isNull()) node.fail(format("'{0}' is not a {1}", path, *kind.type));
        return;
    }
    // A field read outside a node has no scope, so it can name only files.
    const auto target = scope ? searchOutwards(*scope->node, path, node) : nullptr;
    if (!target) node.fail(format("there is no node or asset '{0}'", path));
    *this = pickOnNode(*target, className, kind, node);
}

} // namespace kestrum
