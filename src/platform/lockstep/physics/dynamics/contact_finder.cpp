#include "platform/lockstep/physics/dynamics/contact_finder.h"

#include <algorithm>

#include "platform/lockstep/physics/dynamics/key_sort.h"
#include "platform/lockstep/physics/dynamics/seams.h"

namespace lockstep {

ContactFinder::ContactFinder(const DynamicScene& scene, size_t expectedContacts)
    : scene_(scene), shapes_(scene.slots().size()) {
    candidates_.reserve(shapes_.size());
    leftToRight_.reserve(shapes_.size());
    sortingLeftToRight_.reserve(shapes_.size());
    pairs_.reserve(expectedContacts);
    sortingPairs_.reserve(expectedContacts);
    touches_.reserve(expectedContacts);
}

void ContactFinder::find() {
    placeBodies();
    pairCandidates();
    touches_.clear();
    const StaticIndex& statics = scene_.statics();
    auto pair = pairs_.begin();
    Touch touch;
    for (const Candidate& body : candidates_) {
        for (; pair != pairs_.end() && pair->first == body.slot; ++pair) {
            std::tie(touch.slotA, touch.slotB) = *pair;
            if (collide(shapes_[touch.slotA], shapes_[touch.slotB], touchingDistance, touch.manifold))
                touches_.push_back(touch);
        }
        touchStatics(body, statics);
    }
}

void ContactFinder::placeBodies() {
    candidates_.clear();
    for (const int i : scene_.liveSlots()) {
        const BodySlot& slot = scene_.slots()[i];
        const DynamicBody& body = *slot.body;
        if (!scene_.isActive(slot) || !shapes_[i].place(body.shape, *slot.transform)) continue;
        candidates_.push_back({shapes_[i].bounds.grown(touchingDistance), layerBit(body.layer),
                               scene_.settings().layersTouching(body.layer), i, body.isKinematic()});
    }
}

void ContactFinder::pairCandidates() {
    leftToRight_.clear();
    for (size_t i = 0; i < candidates_.size(); ++i) leftToRight_.emplace_back(candidates_[i].bounds.min.x.raw, i);
    // Added in the order of their index, so that ties keep it.
    sortByKey(leftToRight_, sortingLeftToRight_, [](const auto& entry) { return orderedKey(entry.first); });

    pairs_.clear();
    for (auto left = leftToRight_.begin(); left != leftToRight_.end(); ++left) {
        const Candidate& a = candidates_[left->second];
        for (auto right = left + 1; right != leftToRight_.end() && right->first <= a.bounds.max.x.raw; ++right) {
            const Candidate& b = candidates_[right->second];
            if (!a.bounds.overlaps(b.bounds) || !(a.touches & b.layer) || (a.isKinematic && b.isKinematic)) continue;
            pairs_.emplace_back(std::minmax(a.slot, b.slot));
        }
    }
    const uint64_t slots = shapes_.size();
    sortByKey(pairs_, sortingPairs_, [slots](const std::pair<int, int>& pair) {
        return static_cast<uint64_t>(pair.first) * slots + static_cast<uint64_t>(pair.second);
    });
}

void ContactFinder::touchStatics(const Candidate& body, const StaticIndex& statics) {
    const PlacedShape& shape = shapes_[body.slot];
    const size_t firstTouch = touches_.size();
    statics.forEachIn(body.bounds, body.touches, [&](const StaticIndex::Collider& collider) {
        Touch touch{.slotA = body.slot, .collider = &collider};
        if (collide(shape, collider.shape, touchingDistance, touch.manifold)) touches_.push_back(touch);
    });
    smoothSeams(shape, firstTouch);
}

void ContactFinder::smoothSeams(const PlacedShape& body, size_t firstTouch) {
    for (size_t i = firstTouch; i < touches_.size(); ++i) {
        Touch& own = touches_[i];
        for (size_t j = firstTouch; j < touches_.size() && own.hiddenBy == Touch::none; ++j) {
            const Touch& other = touches_[j];
            if (i == j || other.collider->data->isTrigger || own.collider->data->isTrigger) continue;
            if (smoothSeam(body, {own.collider->shape, own.manifold}, {other.collider->shape, other.reported()},
                           own.smoothed)) {
                own.hiddenBy = static_cast<int>(j);
            }
        }
    }
}

} // namespace lockstep
