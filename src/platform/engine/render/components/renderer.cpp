/*
 * Finds the group that a sortable belongs to and gives renderers their own materials. A shared
 * epoch dates each cached group: enabling or disabling a group raises it, and a sortable searches
 * its ancestors again when next asked.
 */
#include "platform/engine/render/components/renderer.h"

#include "platform/engine/loop/time.h"
#include "platform/engine/render/painter.h"

namespace kestrum {
namespace {

uint32_t currentGroupEpoch = 1;
uint32_t lastSequence = 0;

} // namespace

void Sortable::onEnable() { sequence_ = ++lastSequence; }
void Sortable::regroupAll() { ++currentGroupEpoch; }

SortingGroup* Sortable::group() {
    // A null result is cached too. Epochs start at 1, so a field reset to 0 forces a search.
    if (std::exchange(groupEpoch_, currentGroupEpoch) == currentGroupEpoch) return group_.get();
    group_ = nullptr;
    // A group starts at its parent, or it would find itself.
    const bool isGroup = isInstance<SortingGroup>(*this);
    for (auto scope = isGroup ? node().parent() : node(); scope && !group_; scope = scope->parent()) {
        const auto found = scope->getComponent<SortingGroup>();
        if (found && found->isActiveAndEnabled()) group_ = found;
    }
    return group_.get();
}

void SortingGroup::onEnable() {
    Sortable::onEnable();
    regroupAll();
}

Handle<Material> Renderer::material() {
    // Assigning another `sharedMaterial` makes the next call copy that one.
    if (!ownMaterial_ || sharedMaterial != ownMaterial_) {
        ownMaterial_ = Material::copyOf(sharedMaterial);
        sharedMaterial = ownMaterial_;
    }
    return sharedMaterial;
}

bool Renderer::isSeenBy(const Painter& painter, const Bounds& bounds) const {
    return painter.projection().sees(bounds);
}
// In frame 0 the initial -2 is below -1, so nothing counts as seen yet.
bool Renderer::isVisible() const { return lastSeenFrame_ >= Time::frameCount() - 1; }

void Renderer::onEnable() {
    Sortable::onEnable();
    EnabledList<Renderer>::add(*this);
}

void Renderer::onDisable() { EnabledList<Renderer>::remove(*this); }

} // namespace kestrum
