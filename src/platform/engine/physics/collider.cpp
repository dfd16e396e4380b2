/*
 * Finds overlapping pairs of enabled boxes and tells handlers when an overlap begins.
 * reportOverlaps compares what each collider meets now with what it met in the last pass, and
 * calls handlers only after all pairs are gathered, so that one that enables or disables colliders
 * does not change the list being walked.
 */
#include "platform/engine/physics/collider.h"

#include <algorithm>

#include "platform/engine/physics/contacts.h"
#include "platform/engine/render/projection.h"
#include "platform/engine/system/debug.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {

Bounds Collider::bounds() const { return transformBounds(transform().localToWorld(), {offset, size}); }

void Collider::onDisable() {
    EnabledList<Collider>::remove(*this);
    overlapping_.clear();
}

bool Collider::meets(const Collider& other) const {
    return &node() != &other.node() && (isTrigger || other.isTrigger) && bounds().intersects(other.bounds());
}

void Collider::reportOverlaps() {
    std::vector<std::pair<Handle<Collider>, Handle<Collider>>> begun;
    for (auto* own : EnabledList<Collider>::all()) {
        const auto before = std::exchange(own->overlapping_, {});
        for (const Handle<Collider> other : EnabledList<Collider>::all()) {
            if (!own->meets(*other)) continue;
            own->overlapping_.push_back(other);
            // A pair turns up once from each side, so the handlers on both nodes are told.
            if (std::ranges::count(before, other) == 0) begun.emplace_back(own, other);
        }
    }
    for (const auto& pair : begun) {
        // An earlier handler may have destroyed either collider, so both handles are tested just
        // before use.
        if (!pair.first) continue;
        forEachEnabled<ContactHandler>(pair.first->node(), [&](ContactHandler& handler) {
            if (pair.second) Debug::guarded([&] { handler.onTriggerEnter(*pair.second); }, pair.first);
        });
    }
}

} // namespace kestrum
