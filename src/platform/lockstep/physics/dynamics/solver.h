#pragma once

#include <span>
#include <vector>

#include "platform/lockstep/physics/collision/manifold.h"

namespace lockstep {

/// A velocity, or a displacement.
struct Motion {
    FPVector2 linear;
    FP angular;
};

/// A body as the solver sees it; the map is one with no inverse mass.
struct SolverBody {
    Motion velocity;
    /// What the solver adds to this step's movement to get the body out of others; it leaves no velocity behind.
    /// Zero when the body is added.
    Motion push;
    /// Before this step's forces, so that gravity alone never makes a body bounce.
    Motion arrivalVelocity;
    FPVector2 position;
    FP inverseMass;
    FP inverseInertia;
    /// It is immovable, or lies on something that is, directly or through other bodies.
    bool supported = false;
    /// The solver's own: where it keeps its copy during `solve`.
    int32_t solverIndex = -1;
};

/// Resolves contacts with sequential impulses, starting from nothing in every step.
///
/// A few passes from nothing cannot carry the weight of a stack, so as many again go from the ground up and treat each
/// supported body as immovable for those that lie on it. Penetration is undone in the same order.
class Solver {
public:
    explicit Solver(size_t expectedContacts);
    ~Solver();

    void begin(FP deltaTime, FPVector2 gravity);
    /// One of the bodies must be movable; they and the manifold must stay where they are until `solve` returns.
    void add(SolverBody& a, SolverBody& b, const Manifold& manifold, FP friction, FP restitution);
    /// Changes the `velocity` and `push` of the bodies.
    void solve(int iterations);

private:
    class Constraint;
    struct Depths;
    struct Moving;

    /// A contact as `add` hears of it.
    struct Pending {
        SolverBody* a;
        SolverBody* b;
        const Manifold* manifold;
        FP friction;
        FP restitution;
    };

    /// The index of the body's copy, made when the passes first meet it.
    int32_t copyOf(SolverBody* body);

    FP deltaTime_;
    FP stepsPerSecond_;
    FPVector2 up_;
    /// In the order of `add`.
    std::vector<Pending> pending_;
    /// The height of each pending contact, and its index.
    std::vector<std::pair<int64_t, size_t>> order_;
    /// Working memory of the sort.
    std::vector<std::pair<int64_t, size_t>> sorting_;
    /// From the lowest up, the order of every pass, so that the passes read them in the order of memory.
    std::vector<Constraint> constraints_;
    /// One for each constraint.
    std::vector<Depths> depths_;
    /// Copies of the bodies in the order in which the passes first meet them, and where each came from. The passes
    /// change only the motions, which lie apart so that a pass reads little besides its constraints.
    std::vector<SolverBody> bodies_;
    std::vector<Moving> moving_;
    std::vector<SolverBody*> origins_;
};

} // namespace lockstep
