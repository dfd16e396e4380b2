/*
 * Copies a shared layer and order onto the canvas or renderer of a node. `awake` and
 * `setSortingLayerOverride` both go through the subclass's `apply`, which finds its kind of
 * component and calls the common `applyTo`. That one logs what is missing or lets the reference
 * write to the target.
 */
#include "toolkit/widgets/sorting_layers.h"

#include "platform/engine/content/resources.h"
#include "platform/engine/system/debug.h"

namespace vrk {

void SortingLayerReference::applyTo(Sortable& target) const {
    target.sortingLayer = sortingLayer_;
    target.sortingOrder = orderInLayer_;
}

std::string SortingLayerReference::label() const {
    auto order = toText(orderInLayer_);
    // Pads short orders only: -12 gains one space, while 12345 keeps its five characters.
    if (order.size() < 4) order.insert(0, 4 - order.size(), ' ');
    return order + ": " + name();
}

void SortingLayerSetter::awake() { apply(sortingLayerOverride_.getOrElse(sortingLayer)); }

void SortingLayerSetter::setSortingLayerOverride(Handle<SortingLayerReference> reference) {
    // Kept as well as applied, so that a later `awake` doesn't put `sortingLayer` back. A null
    // reference is stored as an override too and leads to the logged error.
    sortingLayerOverride_ = some(reference);
    apply(reference);
}

void SortingLayerSetter::applyTo(Handle<SortingLayerReference> reference, Handle<Sortable> target,
                                 std::string_view targetKind) {
    if (!reference) {
        Debug::logError(
            format("{0} on \"{1}\" has no sorting layer reference.", shortTypeName(typeid(*this)), node().name()),
            Handle<SceneComponent>(this));
    } else if (!target) {
        Debug::logError(
            format("{0} on \"{1}\" finds no {2} on its node.", shortTypeName(typeid(*this)), node().name(), targetKind),
            Handle<SceneComponent>(this));
    } else {
        reference->applyTo(*target);
    }
}

std::vector<Handle<SortingLayerReference>> SortingLayerSetter::all(std::string_view folder) {
    auto found = Resources::loadAll<SortingLayerReference>(folder);
    // References with equal layer and order keep the sequence in which they were loaded.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::pair(a->sortingLayer(), a->orderInLayer()) < std::pair(b->sortingLayer(), b->orderInLayer());
    });
    return found;
}

void CanvasSortingLayer::apply(Handle<SortingLayerReference> reference) {
    applyTo(reference, getComponent<Canvas>(), "canvas");
}

SortingLayerSetter::SortingLayerAndOrder CanvasSortingLayer::extract() const {
    const auto canvas = getComponent<Canvas>();
    // Without a canvas the result is layer 0 and order 0, which a canvas can also have.
    return canvas ? SortingLayerAndOrder{canvas->sortingLayer.value, canvas->sortingOrder} : SortingLayerAndOrder{};
}

void RendererSortingLayer::apply(Handle<SortingLayerReference> reference) {
    applyTo(reference, getComponent<Renderer>(), "renderer");
}

SortingLayerSetter::SortingLayerAndOrder RendererSortingLayer::extract() const {
    const auto renderer = getComponent<Renderer>();
    return renderer ? SortingLayerAndOrder{renderer->sortingLayer.value, renderer->sortingOrder}
                    : SortingLayerAndOrder{};
}

} // namespace vrk
