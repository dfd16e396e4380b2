/*
 * Supplies what editing tools ask for: the link from a clone to its template, a cloner's settings,
 * and the palette entries of a texture importer.
 */
#include "toolkit/components/editor_aids.h"

#include "core/math/color_exts.h"
#include "core/values/rng.h"
#include "toolkit/nodes/node_exts.h"

namespace vrk {

void TemplateConnectionExposer::expose(Handle<SceneNode> instance, Handle<SceneNode> source) {
    const auto exposer = instance->addComponent<TemplateConnectionExposer>();
    exposer->instance = instance;
    exposer->template_ = source;
}

Option<ObjectCloner::EditorData> ObjectCloner::editorData() const {
    if (!template_) return None;
    return some(EditorData{template_, sourceTransform_ ? sourceTransform_ : Handle(&template_->transform())});
}

// The draw starts at 1, so 0 is not a default seed. The field is stored, so a loaded value can
// replace it.
TextureToSceneNodeImporter::TextureToSceneNodeImporter()
    : randomSeed(Rng::now().nextUIntInRangeT(1, UINT32_MAX).second) {}

std::vector<Handle<SceneNode>> TextureToSceneNodeImporter::Data::sceneNodes() const {
    std::vector nodes = otherObjects;
    // The main node goes first, even when it is null, so the list has at least one entry.
    nodes.insert(nodes.begin(), sceneNode);
    return nodes;
}

std::string TextureToSceneNodeImporter::Data::ToString() const {
    std::string names = SceneNodeExts::nameOrNull(sceneNode);
    for (const auto& other : otherObjects) names += "," + SceneNodeExts::nameOrNull(other);
    return format("#{0} -> {1}", ColorExts::toHex(color), names);
}

} // namespace vrk
