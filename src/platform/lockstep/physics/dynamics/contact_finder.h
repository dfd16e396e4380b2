#pragma once

#include "platform/lockstep/physics/collision/manifold.h"
#include "platform/lockstep/physics/collision/static_index.h"
#include "platform/lockstep/physics/scene.h"

namespace lockstep {

/// The physics' own half of a `Contact`.
struct Touch {
    static constexpr int none = -1;

    int slotA = none;
    int slotB = none;
    /// Where B is not a body.
    const StaticIndex::Collider* collider = nullptr;
    Manifold manifold;
    /// At a seam, the touch of the collider that hides this one's face. Unless that is ignored, `smoothed` holds.
    int hiddenBy = none;
    Manifold smoothed;

    const Manifold& reported() const { return hiddenBy == none ? manifold : smoothed; }
};

/// Finds the pairs of a scene that touch, in the order in which they are reported.
class ContactFinder {
public:
    ContactFinder(const DynamicScene& scene, size_t expectedContacts);

    void find();

    std::span<const Touch> touches() const { return touches_; }
    /// Where the body was when its touches were found.
    FPVector2 foundAt(int slot) const { return shapes_[slot].centre; }

private:
    struct Candidate {
        Bounds bounds;
        LayerMask layer;
        LayerMask touches;
        int slot;
        bool isKinematic;
    };

    void placeBodies();
    void sortLeftToRight();
    void sortPairs();
    void pairCandidates();
    /// `touch` is one whose B is a collider.
    void touchStatics(const Candidate& body, const StaticIndex& statics, Touch& touch);
    void smoothSeams(const PlacedShape& body, size_t firstTouch);

    const DynamicScene& scene_;
    /// By slot.
    std::vector<PlacedShape> shapes_;
    std::vector<Candidate> candidates_;
    /// By slot: the candidate's index where the slot was one, and perhaps a stale index elsewhere.
    std::vector<int> candidateOf_;
    /// The left edge of each candidate, and its index.
    std::vector<std::pair<int64_t, size_t>> leftToRight_;
    /// Working memory of the sorts.
    std::vector<std::pair<int64_t, size_t>> sortingLeftToRight_;
    std::vector<char> listed_;
    /// The slots from left to right as the last step found them, where the sort of this one starts: bodies move
    /// little in a step. Only the time that the sort takes depends on it.
    std::vector<int> lastLeftToRight_;
    /// The lower slot first. While they are sorted, indexes of candidates.
    std::vector<std::pair<int, int>> pairs_;
    std::vector<std::pair<int, int>> sortingPairs_;
    /// Where the pairs of each candidate begin.
    std::vector<uint32_t> pairStarts_;
    std::vector<Touch> touches_;
};

} // namespace lockstep
