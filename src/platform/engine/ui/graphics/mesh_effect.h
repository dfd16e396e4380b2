#pragma once

#include "platform/engine/ui/graphics/graphic.h"

namespace kestrum {

/// Rewrites the mesh of the graphic on its node after each rebuild, in component order.
class MeshEffect : public UIBehaviour {
public:
    virtual void modifyMesh(MeshBuilder& mesh) = 0;

    Handle<Graphic> graphic() const { return getComponent<Graphic>(); }
    /// Call it after changing a setting of the effect.
    void refresh();

protected:
    void onEnable() override { refresh(); }
    void onDisable() override { refresh(); }
};

/// Implemented by components that swap the material of the graphic on their node.
class MaterialModifier {
public:
    /// `base` is null for the plain material.
    virtual Handle<Material> modifyMaterial(Handle<Material> base) = 0;

protected:
    ~MaterialModifier() = default;
};

/// A copy of the graphic behind it, in one colour. Texts have a cheaper and smoother one of their own.
class Shadow : public MeshEffect {
    Color color_{0, 0, 0, 0.5f};
    Vector2 distance_{2, -2};

public:
    QEL_FIELDS(color_, distance_)

    Color effectColor() const { return color_; }
    void setEffectColor(Color color);
    Vector2 effectDistance() const { return distance_; }
    void setEffectDistance(Vector2 distance);

    void modifyMesh(MeshBuilder& mesh) override;

protected:
    void addCopiesBehind(MeshBuilder& mesh, std::initializer_list<Vector2> offsets) const;
};

/// A shadow towards each of the four corners.
class Outline final : public Shadow {
public:
    void modifyMesh(MeshBuilder& mesh) override;
};

} // namespace kestrum
