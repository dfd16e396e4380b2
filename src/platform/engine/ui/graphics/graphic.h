#pragma once

#include "platform/engine/ui/graphics/canvas_group.h"
#include "platform/engine/ui/graphics/mesh_builder.h"
#include "platform/engine/ui/layout/layout.h"

namespace kestrum {

class Material;
class Painter;
class Texture;

/// Implemented by components that decide which points of their node's rectangle take the pointer. It holds for the
/// descendants too, unless the component is a graphic.
class HitFilter {
public:
    virtual bool acceptsHit(Vector2 screenPoint, Handle<Camera> camera) = 0;

protected:
    ~HitFilter() = default;
};

/// What a rectangle shows; one for each node. It keeps its mesh, which is rebuilt before drawing once marked dirty.
class Graphic : public RectPart<Graphic, &RectTransform::Parts::graphic, LayoutBehaviour> {
    Color color_ = Color::white;
    Handle<Material> material_;
    bool raycastTarget_ = true;

public:
    QEL_FIELDS(color_, material_, raycastTarget_)

    Color color() const { return color_; }
    void setColor(Color color);
    /// Multiplies the finished mesh; a control's feedback goes here and leaves `color` to its owner.
    Color tint() const { return tint_; }
    void setTint(Color tint);
    /// Whether it takes the pointer, even when transparent.
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool target) { raycastTarget_ = target; }

    /// Null for the plain one.
    virtual Handle<Material> material() const { return material_; }
    void setMaterial(Handle<Material> material);
    /// After the node's material modifiers.
    Handle<Material> materialForRendering() const;
    /// The mesh's `uv` runs over the sprite, else over the texture; with neither it is plain colour.
    virtual Handle<Sprite> mainSprite() const { return nullptr; }
    virtual Handle<Texture> mainTexture() const { return nullptr; }

    /// The nearest enabled canvas above it, or null.
    Handle<Canvas> canvas() const;
    /// 100 without a canvas.
    float referencePixelsPerUnit() const;
    /// Meshes are filtered, not snapped to pixels, so this is the rectangle itself.
    Rect pixelAdjustedRect() const { return rectTransform().rect(); }

    void setVerticesDirty() { verticesDirty_ = true; }
    void setMaterialDirty() { materialDirty_ = true; }
    void setAllDirty();
    /// Brings the material and the mesh up to date; the canvas does so for what it shows.
    void rebuild();
    const MeshBuilder& mesh();
    /// The box around the mesh as last built.
    Rect meshBounds() const { return bounds_; }
    virtual void paint(Painter& painter);

protected:
    /// Fills the empty mesh, in local space; by default with the rectangle in its colour.
    virtual void populateMesh(MeshBuilder& mesh);
    /// After the mesh effects and the tint.
    virtual void finishMesh(MeshBuilder&) {}
    /// For a mesh that depends on something that can't mark it dirty.
    virtual bool isMeshStale() const { return false; }
    virtual void updateMaterial() { drawnMaterial_ = materialForRendering(); }

    void onEnable() override;
    void onRectTransformDimensionsChange() override { setVerticesDirty(); }
    void onTransformParentChanged() override { setVerticesDirty(); }

    /// Stores the value and marks the mesh when it differs.
    template <class T>
    bool change(T& field, const T& value) {
        if (field == value) return false;
        field = value;
        setVerticesDirty();
        return true;
    }

    MeshBuilder mesh_;
    Handle<Material> drawnMaterial_;

private:
    void rebuildMesh();

    Color tint_ = Color::white;
    Rect bounds_;
    bool verticesDirty_ = true, materialDirty_ = true;
};

/// Draws nothing and takes the pointer.
class HitArea : public Graphic {
protected:
    void populateMesh(MeshBuilder&) override {}
};

} // namespace kestrum
