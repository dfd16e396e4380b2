#pragma once

#include "core/math/color.h"
#include "platform/engine/render/assets/texture.h"
#include "platform/engine/scene/node.h"
#include "toolkit/base.h"

// What editing tools read or call; none of it changes how the game runs.
namespace vrk {

/// Says which template a node was cloned from.
class TemplateConnectionExposer final : public SceneComponent {
public:
    Handle<SceneNode> instance, template_;
    QEL_FIELDS(instance, template_)

    static void expose(Handle<SceneNode> instance, Handle<SceneNode> source);
};

/// A note for whoever edits the scene; it carries nothing into the running game.
class CommentComponent final : public SceneComponent {};

namespace CommentComponentExts {
/// Leaves a note on `node` for the editor; the running game keeps none.
inline void addCommentComponent(SceneNode&, std::string_view) {}
inline void addCommentComponent(const SceneComponent&, std::string_view) {}
} // namespace CommentComponentExts

class ObjectCloner final : public SceneComponent {
public:
    enum class LockedAxis { X, Y, Z };
    QEL_NESTED_ENUM_NAMES(LockedAxis, X, Y, Z)

    struct EditorData {
        Handle<SceneNode> template_;
        Handle<Transform> sourceTransform;
    };

private:
    Handle<Transform> parent_;
    Handle<SceneNode> template_;
    Handle<Transform> sourceTransform_;
    LockedAxis lockedAxis_ = LockedAxis::Z;

public:
    QEL_FIELDS(storedAs(parent_, "_parent"), storedAs(template_, "_template"),
               storedAs(sourceTransform_, "_sourceTransform"), storedAs(lockedAxis_, "_lockedAxis"))

    Option<Handle<Transform>> parent() const { return parent_ ? some(parent_) : None; }
    LockedAxis lockedAxis() const { return lockedAxis_; }
    /// None without a template, whose own transform is the default source.
    Option<EditorData> editorData() const;
};

/// The settings of a tool that places a template for each pixel of a picture.
class TextureToSceneNodeImporter final : public Asset {
public:
    struct Data {
        Color32 color;
        Handle<SceneNode> sceneNode;
        std::vector<Handle<SceneNode>> otherObjects;
        QEL_FIELDS(color, sceneNode, otherObjects)

        std::vector<Handle<SceneNode>> sceneNodes() const;
        std::string ToString() const;
    };

    TextureToSceneNodeImporter();

    Handle<Texture> texture;
    Vector3 startPoint;
    Vector2 spacing;
    std::vector<Data> pallete;
    std::vector<Color32> ignoredColors;
    std::string holderSceneNodeName = "Generated from Texture";
    std::uint64_t randomSeed;
    QEL_FIELDS(texture, startPoint, spacing, pallete, ignoredColors, holderSceneNodeName, randomSeed)
};

} // namespace vrk
