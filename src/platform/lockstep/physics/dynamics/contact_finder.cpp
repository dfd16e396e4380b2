/*
 * Finds what touches in a step, in a fixed order: by body, first its pairs with later bodies, then
 * its map colliders. Bodies are placed, swept from left to right into pairs whose bounds overlap,
 * and the pairs are sorted by slot before the exact test runs on each. The buffers are reused from
 * step to step, but only the last left-to-right order carries meaning over, and it affects speed,
 * not results.
 */
#include "platform/lockstep/physics/dynamics/contact_finder.h"

#include <algorithm>

#include "platform/lockstep/physics/dynamics/key_sort.h"
#include "platform/lockstep/physics/dynamics/seams.h"

namespace lockstep {

// `candidateOf_` takes its size from `shapes_`, which must therefore stay declared before it.
ContactFinder::ContactFinder(const DynamicScene& scene, size_t expectedContacts)
    : scene_(scene), shapes_(scene.slots().size()), candidateOf_(shapes_.size(), Touch::none) {
    candidates_.reserve(shapes_.size());
    leftToRight_.reserve(shapes_.size());
    sortingLeftToRight_.reserve(shapes_.size());
    listed_.reserve(shapes_.size());
    lastLeftToRight_.reserve(shapes_.size());
    pairStarts_.reserve(shapes_.size() + 1);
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
    // Set up once, since setting up a touch took as long as finding that a pair is apart.
    Touch withBody;
    Touch withStatic;
    for (const Candidate& body : candidates_) {
        // Pairs are sorted by their first slot and candidates are in slot order, so one iterator
        // that only moves forward meets every pair at its body's turn.
        for (; pair != pairs_.end() && pair->first == body.slot; ++pair) {
            std::tie(withBody.slotA, withBody.slotB) = *pair;
            if (collide(shapes_[withBody.slotA], shapes_[withBody.slotB], touchingDistance, withBody.manifold))
                touches_.push_back(withBody);
        }
        touchStatics(body, statics, withStatic);
    }
}

void ContactFinder::placeBodies() {
    candidates_.clear();
    for (const int i : scene_.liveSlots()) {
        const BodySlot& slot = scene_.slots()[i];
        const DynamicBody& body = *slot.body;
        // A slot skipped here keeps the shape of an earlier step, so `foundAt` is current only for
        // bodies that became candidates.
        if (!scene_.isActive(slot) || !shapes_[i].place(body.shape, *slot.transform)) continue;
        // The margin lets bodies that are apart by less than the touching distance pass the bounds
        // tests that come before `collide`.
        candidates_.push_back({shapes_[i].bounds.grown(touchingDistance), layerBit(body.layer),
                               scene_.settings().layersTouching(body.layer), i, body.isKinematic()});
    }
}

void ContactFinder::sortLeftToRight() {
    // Read through pointers: the checked subscripts cost as much as the sort.
    const Candidate* const candidates = candidates_.data();
    const size_t count = candidates_.size();
    int* const candidateOf = candidateOf_.data();
    for (size_t i = 0; i < count; ++i) candidateOf[candidates[i].slot] = static_cast<int>(i);
    // Those of the last order that are still candidates, in that order, then the others by index.
    leftToRight_.clear();
    listed_.assign(count, false);
    char* const listed = listed_.data();
    for (const int slot : lastLeftToRight_) {
        const auto index = static_cast<size_t>(candidateOf[slot]);
        // Entries of `candidateOf_` are not cleared, so the slot is checked as well. If slot 7
        // once had index 2 and index 2 now belongs to slot 9, slot 7 is dropped; `none` becomes a
        // huge index and fails the first test.
        if (index >= count || candidates[index].slot != slot) continue;
        leftToRight_.emplace_back(candidates[index].bounds.min.x.raw, index);
        listed[index] = true;
    }
    for (size_t i = 0; leftToRight_.size() < count; ++i) {
        if (!listed[i]) leftToRight_.emplace_back(candidates[i].bounds.min.x.raw, i);
    }

    // By edge, then by index as a stable sort from index order gives. Where the order has changed much, as after a
    // rewind, counting is quicker.
    std::pair<int64_t, size_t>* const order = leftToRight_.data();
    // Insertion costs one move for each place an entry shifts, so this allows eight per candidate
    // on average before giving up.
    const size_t mostMoves = 8 * count;
    size_t moves = 0;
    for (size_t i = 1; i < count && moves <= mostMoves; ++i) {
        const auto [edge, index] = order[i];
        size_t j = i;
        // The index breaks ties because the starting order depends on the last step. Without it,
        // equal edges could come out differently from the same positions.
        for (; j > 0 && (order[j - 1].first > edge || (order[j - 1].first == edge && order[j - 1].second > index)); --j)
            order[j] = order[j - 1];
        order[j] = {edge, index};
        moves += i - j;
    }
    if (moves > mostMoves) {
        // Starts again from index order: the sort is stable, so ties end by index just as
        // insertion leaves them.
        for (size_t i = 0; i < count; ++i) order[i] = {candidates[i].bounds.min.x.raw, i};
        // The vectors may swap storage here, so `order` must not be used afterwards.
        sortByKey(leftToRight_, sortingLeftToRight_, [](const auto& entry) { return orderedKey(entry.first); });
    }

    // Slots are kept rather than indexes, since a body's index shifts when candidates before it
    // come or go.
    lastLeftToRight_.clear();
    for (const auto& [edge, index] : leftToRight_) lastLeftToRight_.push_back(candidates[index].slot);
}

void ContactFinder::pairCandidates() {
    sortLeftToRight();
    pairs_.clear();
    for (auto left = leftToRight_.begin(); left != leftToRight_.end(); ++left) {
        const Candidate& a = candidates_[left->second];
        // Left edges ascend, so the first one beyond A's right edge ends the search. If A spans 0
        // to 4, left edges at 3 and 4 are looked at and one at 5 stops it.
        for (auto right = left + 1; right != leftToRight_.end() && right->first <= a.bounds.max.x.raw; ++right) {
            const Candidate& b = candidates_[right->second];
            if (!a.bounds.overlaps(b.bounds) || !(a.touches & b.layer) || (a.isKinematic && b.isKinematic)) continue;
            // `std::minmax` returns references to its two temporaries, which live just until this
            // statement has copied them.
            pairs_.emplace_back(std::minmax(static_cast<int>(left->second), static_cast<int>(right->second)));
        }
    }
    sortPairs();
}

// Candidates are in slot order, so their indexes sort the pairs as their slots do: by the first, counted into place,
// and then by the second within each first, which leaves a few to move.
void ContactFinder::sortPairs() {
    pairStarts_.assign(candidates_.size() + 1, 0);
    // Counted one place further on, so that the running sum gives each candidate's start. Firsts
    // 0, 2, 0 among three candidates count as 0, 2, 0, 1 and sum to 0, 2, 2, 3.
    for (const auto& [first, second] : pairs_) ++pairStarts_[first + 1];
    for (size_t i = 1; i < pairStarts_.size(); ++i) pairStarts_[i] += pairStarts_[i - 1];
    sortingPairs_.resize(pairs_.size());
    for (const auto& pair : pairs_) sortingPairs_[pairStarts_[pair.first]++] = pair;
    pairs_.swap(sortingPairs_);

    // The firsts are already in order, so no pair moves out of its first's group.
    for (size_t i = 1; i < pairs_.size(); ++i) {
        const std::pair<int, int> pair = pairs_[i];
        size_t j = i;
        for (; j > 0 && pair < pairs_[j - 1]; --j) pairs_[j] = pairs_[j - 1];
        pairs_[j] = pair;
    }
    // Slots replace indexes only now, because the counting above is sized by candidates. Both
    // ascend together, so the order holds.
    for (auto& [first, second] : pairs_) {
        first = candidates_[first].slot;
        second = candidates_[second].slot;
    }
}

void ContactFinder::touchStatics(const Candidate& body, const StaticIndex& statics, Touch& touch) {
    const PlacedShape& shape = shapes_[body.slot];
    const size_t firstTouch = touches_.size();
    touch.slotA = body.slot;
    // The touch keeps a pointer into the index, and `touches_` takes a copy of the whole touch, so
    // the next collider can overwrite it.
    statics.forEachIn(body.bounds, body.touches, [&](const StaticIndex::Collider& collider) {
        touch.collider = &collider;
        if (collide(shape, collider.shape, touchingDistance, touch.manifold)) touches_.push_back(touch);
    });
    // A seam takes two.
    if (touches_.size() > firstTouch + 1) smoothSeams(shape, firstTouch);
}

void ContactFinder::smoothSeams(const PlacedShape& body, size_t firstTouch) {
    for (size_t i = firstTouch; i < touches_.size(); ++i) {
        Touch& own = touches_[i];
        // The first neighbour that hides the face settles it, and the search stops there.
        for (size_t j = firstTouch; j < touches_.size() && own.hiddenBy == Touch::none; ++j) {
            const Touch& other = touches_[j];
            if (i == j || other.collider->data->isTrigger || own.collider->data->isTrigger) continue;
            // Takes the neighbour as already smoothed. If it was turned to follow this touch, its
            // normal now equals this one's and `smoothSeam` refuses, so two such faces do not hide
            // each other.
            if (smoothSeam(body, {own.collider->shape, own.manifold}, {other.collider->shape, other.reported()},
                           own.smoothed)) {
                // An index stays valid when `touches_` grows for later bodies, where a pointer
                // might not.
                own.hiddenBy = static_cast<int>(j);
            }
        }
    }
}

} // namespace lockstep
