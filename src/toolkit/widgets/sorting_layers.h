#pragma once

#include "platform/engine/content/asset.h"
#include "platform/engine/render/components/renderer.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "toolkit/base.h"

namespace vrk {

/// A named pair of sorting layer and order in it, shared between the nodes that draw there.
class SortingLayerReference final : public Asset {
    SortingLayer sortingLayer_;
    std::int32_t orderInLayer_ = 0;

public:
    QEL_FIELDS(storedAs(sortingLayer_, "_sortingLayer"), storedAs(orderInLayer_, "_orderInLayer"))

    SortingLayerReference() = default;
    SortingLayerReference(SortingLayer layer, std::int32_t orderInLayer)
        : sortingLayer_(layer), orderInLayer_(orderInLayer) {}

    SortingLayer sortingLayer() const { return sortingLayer_; }
    std::int32_t orderInLayer() const { return orderInLayer_; }

    /// Sets the layer, then the order, of a canvas, a renderer or a sorting group.
    void applyTo(Sortable& target) const;
    /// The order right-aligned in four characters, a colon and the name: "   7: Back".
    std::string label() const;
};

/// Gives the canvas or renderer on its node the layer and order of a reference when it wakes, or of an override.
class SortingLayerSetter : public SceneComponent {
public:
    struct SortingLayerAndOrder {
        std::int32_t layerId = 0;
        std::int32_t order = 0;
        QEL_RECORD(SortingLayerAndOrder, layerId, order)
    };

    Handle<SortingLayerReference> sortingLayer;
    QEL_FIELDS(sortingLayer)

    Handle<SortingLayerReference> selector() const { return sortingLayer; }
    void setSelector(Handle<SortingLayerReference> reference) { sortingLayer = reference; }
    Option<Handle<SortingLayerReference>> sortingLayerOverride() const { return sortingLayerOverride_; }
    /// Applies it at once, and again in place of `selector` if the node has yet to wake.
    void setSortingLayerOverride(Handle<SortingLayerReference> reference);

    /// Logs an error when the reference or the target is missing.
    virtual void apply(Handle<SortingLayerReference> reference) = 0;
    virtual SortingLayerAndOrder extract() const = 0;
    /// Only the editor records anything.
    virtual void recordEditorChanges() = 0;

    /// The references of a folder, by layer and then by order, for choosing `selector`.
    static std::vector<Handle<SortingLayerReference>> all(std::string_view folder);

protected:
    void awake() override;
    void applyTo(Handle<SortingLayerReference> reference, Handle<Sortable> target, std::string_view targetKind);

private:
    Option<Handle<SortingLayerReference>> sortingLayerOverride_;
};

class CanvasSortingLayer final : public SortingLayerSetter {
public:
    void apply(Handle<SortingLayerReference> reference) override;
    SortingLayerAndOrder extract() const override;
    void recordEditorChanges() override {}
};

class RendererSortingLayer final : public SortingLayerSetter {
public:
    void apply(Handle<SortingLayerReference> reference) override;
    SortingLayerAndOrder extract() const override;
    void recordEditorChanges() override {}
};

/// Marks the sorting fields of the node's renderer for the editor; nothing in the game.
class ExposeRendererSortingLayerFields final : public SceneComponent {};

} // namespace vrk
