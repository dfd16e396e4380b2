/*
 * Implements helpers that walk, place and copy attributes between nodes and transforms. They keep
 * no state and act directly on the objects passed in. Recursive ones visit a node before its
 * children, and the setters with optional axes share `with` to fill in what the caller left out.
 */
#include "toolkit/nodes/node_exts.h"

#include "platform/engine/render/components/renderer.h"
#include "toolkit/storage/path_str.h"

namespace vrk {
namespace {

// An absent axis keeps its value: (1, 2, 3) with only y given as 5 becomes (1, 5, 3).
Vector3 with(Vector3 v, Option<float> x, Option<float> y, Option<float> z) {
    return {x.getOrElse(v.x), y.getOrElse(v.y), z.getOrElse(v.z)};
}

} // namespace

void SceneNodeExts::doRecursively(SceneNode& node, const std::function<void(SceneNode&)>& action) {
    action(node);
    // The child count is read anew each round, so children appended by the action are visited as
    // well. The action must not detach the node it gets, because the next sibling would slide into
    // its index and be skipped.
    for (int index = 0; index < node.transform().childCount(); ++index)
        doRecursively(node.transform().child(index).node(), action);
}

void SceneNodeExts::setLayerRecursively(SceneNode& node, int layer) {
    doRecursively(node, [layer](SceneNode& each) { each.setLayer(layer); });
}

void SceneNodeExts::changeAlpha(const SceneNode& node, float alpha) {
    for (const Handle<Renderer> renderer : node.getComponentsInChildren<Renderer>()) {
        // Only alpha is replaced, so each material keeps its own red, green and blue.
        const Color color = renderer->material()->color();
        renderer->material()->setColor({color.r, color.g, color.b, alpha});
    }
}

void SceneNodeExts::replaceWith(SceneNode& node, SceneNode& replacement) {
    // Read while the node still holds its place among its siblings; it is needed after the node's
    // destruction is requested.
    const int index = node.siblingIndex();
    replacement.setParent(node.parent());
    // Set after the parent, so that changing the parent cannot shift the world position and
    // rotation. The scale is copied as a local value, which fits because both nodes have the same
    // parent.
    replacement.transform().setPosition(node.transform().position());
    replacement.transform().setRotation(node.transform().rotation());
    replacement.transform().setLocalScale(node.transform().localScale());
    destroy(Handle<SceneNode>(node));
    replacement.setSiblingIndex(index);
}

void SceneNodeExts::SetActive(std::span<const Handle<SceneNode>> nodes, bool active) {
    for (const Handle<SceneNode> node : nodes) node->setActive(active);
}

// Absent options leave the copy as it is. Activation comes last, so a copy activated here is
// already in place.
void ComponentExts::ClonePlacement::applyTo(SceneNode& copy) const {
    if (position) copy.transform().setPosition(position.get());
    if (rotation) copy.transform().setRotation(rotation.get());
    if (siblingIndex) copy.setSiblingIndex(siblingIndex.get());
    if (setActive) copy.setActive(setActive.get());
}

std::string TransformExts::debugPath(const Transform& transform) {
    // Recurses up to the root, and each name adds a slash, so a child `B` of root `A` gives
    // `A/B/`.
    return (transform.parent() ? debugPath(*transform.parent()) : "") + transform.name() + "/";
}

void TransformExts::positionBetween(Transform& transform, Vector3 start, Vector3 end, float width) {
    const Vector3 span = end - start;
    transform.setPosition(start + span / 2);
    transform.setUp(span);
    // Half the length as y scale suits a mesh two units tall along its y axis. From (0, 0, 0) to
    // (0, 4, 0) the centre is (0, 2, 0) and the y scale 2, so such a mesh reaches both ends.
    transform.setLocalScale({width, span.magnitude() / 2, width});
}

void TransformExts::setPosition(Transform& transform, Option<float> x, Option<float> y, Option<float> z) {
    transform.setPosition(with(transform.position(), x, y, z));
}

void TransformExts::setScale(Transform& transform, Option<float> x, Option<float> y, Option<float> z) {
    transform.setLocalScale(with(transform.localScale(), x, y, z));
}

std::vector<Handle<Transform>> TransformExts::children(const Transform& transform) {
    std::vector<Handle<Transform>> all;
    for (int index = 0; index < transform.childCount(); ++index) all.emplace_back(transform.child(index));
    return all;
}

std::vector<Handle<Transform>> TransformExts::andAllChildrenRecursive(const Transform& transform) {
    return transform.getComponentsInChildren<Transform>(true);
}

void TransformExts::resetLocalScalePosition(Transform& transform) {
    transform.setLocalScale({1, 1, 1});
    transform.setLocalPosition({});
}

void TransformExts::resetLocalAll(Transform& transform) {
    resetLocalScalePosition(transform);
    transform.setLocalRotation({});
}

std::vector<std::string> SceneUtils::getAllSceneNamesInBuild() {
    std::vector<std::string> names = SceneManager::buildScenePaths();
    // Folders are dropped, so scenes with the same file name in different folders give equal
    // names. The order stays that of the build's paths.
    for (std::string& name : names) name = PathStr(name).basename().withoutExtension();
    return names;
}

} // namespace vrk
