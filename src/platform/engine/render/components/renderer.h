#pragma once

#include "core/math/rect.h"
#include "platform/engine/render/assets/material.h"
#include "platform/engine/scene/enabled_list.h"
#include "platform/engine/scene/node.h"

namespace kestrum {

class Painter;
class SortingGroup;

/// Something with a place in the draw order: by sorting layer, then by order, then from far to near, and last by the
/// order of enabling. A subclass that overrides these callbacks calls them too.
class Sortable : public SceneComponent {
public:
    SortingLayer sortingLayer;
    int sortingOrder = 0;
    QEL_FIELDS(sortingLayer, sortingOrder)

    /// The nearest enabled group around it, or null.
    SortingGroup* group();

protected:
    void onEnable() override;
    void onTransformParentChanged() override { groupEpoch_ = 0; }
    /// Makes everything look for its group again.
    static void regroupAll();

private:
    friend class DrawOrder;
    Handle<SortingGroup> group_;
    uint32_t groupEpoch_ = 0;
    uint32_t sequence_ = 0;
};

/// Draws the renderers of its subtree as one: their layers and orders count only among themselves.
class SortingGroup final : public Sortable {
private:
    friend class DrawOrder;
    void onEnable() override;
    void onDisable() override { regroupAll(); }

    /// The last sort that it took part in.
    uint64_t sortStamp_ = 0;
};

/// The base of everything that cameras draw; a subclass gives `bounds` and `draw`.
class Renderer : public Sortable {
public:
    /// May be null, and may be shared with other renderers.
    Handle<Material> sharedMaterial;
    /// Values for developer tools; drawing does not read them.
    ShaderProperties propertyBlock;
    QEL_DERIVED_FIELDS(Sortable, storedAs(sharedMaterial, "material"))

    /// A material that only this renderer uses, copied from the shared one on first use.
    Handle<Material> material();

    /// In the world. It decides what is culled, and its centre gives the distance.
    virtual Bounds bounds() = 0;
    virtual void draw(Painter& painter) = 0;
    /// Whether a camera whose mask has its layer shows it; by default, when its bounds are in view.
    virtual bool isSeenBy(const Painter& painter, const Bounds& bounds) const;
    /// A camera saw it in this frame or the last.
    bool isVisible() const;

    /// While `owner` exists, cameras leave the drawing to it: a canvas draws the renderers inside it in its own order.
    void setDrawnBy(Handle<Object> owner) { owner_ = owner; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class Camera;
    friend class EnabledList<Renderer>;
    Owned<Material> ownMaterial_;
    Handle<Object> owner_;
    int listIndex_ = -1;
    int lastSeenFrame_ = -2;
};

} // namespace kestrum
