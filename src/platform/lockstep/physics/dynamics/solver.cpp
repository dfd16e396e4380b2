#include "platform/lockstep/physics/dynamics/solver.h"

#include <algorithm>
#include <span>

#include "platform/lockstep/physics/dynamics/key_sort.h"

namespace lockstep {
namespace {

/// Slower impacts do not bounce; units per second.
constexpr FP slowestBounce = 1;
/// Bodies are left this deep in each other, so that a resting pair is not pushed to and fro.
constexpr FP restingDepth = 0.01_fp;
/// The part of a penetration that one step undoes, and the most that it does.
constexpr FP pushRate = 0.5_fp;
constexpr FP longestPush = 0.2_fp;
constexpr int pushIterations = 2;
/// A body lies on another where the normal is within 60 degrees of upright.
constexpr FP leastSupportSlope = 0.5_fp;

/// The product to the nearest raw unit. Rounding down would make resting bodies creep down and to the left.
constexpr FP times(FP a, FP b) { return FP::fromRaw((a.raw * b.raw + FP::rawOne / 2) >> FP::fractionBits); }

using Impulses = std::array<FP, 2>;

bool bothPress(const Impulses& impulses) { return impulses[0] > 0 && impulses[1] > 0; }

} // namespace

/// What the passes change of a body.
struct Solver::Moving {
    Motion velocity;
    Motion push;
    /// Count the changes of `velocity` and of `push`, from 1.
    uint32_t changes = 1;
    uint32_t pushChanges = 1;

    template <Motion Moving::*motion>
    uint32_t& changesOf() {
        if constexpr (motion == &Moving::velocity) return changes;
        return pushChanges;
    }
};

/// What only the pushes read of a contact, apart from what every pass reads.
struct Solver::Depths {
    std::array<FP, 2> separations;
    std::array<FP, 2> leastPushes;
    Impulses pushImpulses;
    /// The bodies' `pushChanges` when a push last found nothing to change; before that 0, or 1 where the first push
    /// would find nothing.
    uint32_t settledA = 0;
    uint32_t settledB = 0;
};

/// One contact. Its inverse masses are scaled to add up to 1, so that an impulse is about the change of velocity that
/// it causes and fixed point is as exact for heavy bodies as for light ones.
class Solver::Constraint {
public:
    /// `a` and `b` are the indexes of the bodies' copies in `bodies` and in `moving`.
    Constraint(int32_t a, int32_t b, std::span<const SolverBody> bodies, Moving* moving, const Manifold& manifold,
               FP friction, Depths& depths)
        : normal_(manifold.normal), friction_(friction), a_(moving + a), b_(moving + b), count_(manifold.count) {
        for (int i = 0; i < count_; ++i) {
            rows_[i] = rowAt(bodies[a], bodies[b], manifold.points[i].position, normal_);
            depths.separations[i] = manifold.points[i].separation;
        }
        slide_ = rowAt(bodies[a], bodies[b], manifold.points[0].position, tangent());
        weigh(bodies[a], bodies[b], true, true);
    }

    void chooseSpeeds(const SolverBody& a, const SolverBody& b, const Depths& depths, FP restitution,
                      FP stepsPerSecond) {
        for (int i = 0; i < count_; ++i) {
            leastSpeeds_[i] = -FPMath::max(0, depths.separations[i]) * stepsPerSecond;
            if (restitution == 0 || depths.separations[i] > touchingDistance) continue;
            const FP impact = -speedBetween(a.arrivalVelocity, b.arrivalVelocity, normal_, rows_[i]);
            if (impact > slowestBounce) leastSpeeds_[i] = impact * restitution;
        }
    }

    [[gnu::always_inline]] void solveVelocity() {
        // What changed nothing when it was last solved changes nothing again until one of the bodies does.
        if (settledA_ == a_->changes && settledB_ == b_->changes) return;
        const uint32_t before = a_->changes;
        separate<&Moving::velocity>(leastSpeeds_, impulses_);
        if (friction_ > 0) solveFriction();
        // Every change moves A.
        if (a_->changes == before) {
            settledA_ = before;
            settledB_ = b_->changes;
        }
    }

    /// If one body lies on the other and that one is supported, only the upper one yields from now on.
    void leanOnSupport(std::span<SolverBody> bodies, const Moving* moving, FPVector2 up) {
        const FP slope = dot(normal_, up);
        if (FPMath::abs(slope) < leastSupportSlope) return;
        const bool aIsUpper = slope > 0;
        SolverBody& a = bodies[a_ - moving];
        SolverBody& b = bodies[b_ - moving];
        SolverBody& upper = aIsUpper ? a : b;
        const SolverBody& lower = aIsUpper ? b : a;
        if (!lower.supported || upper.inverseMass == 0) return;
        upper.supported = true;
        if (lower.inverseMass == 0) return;

        const FP share = aIsUpper ? shareA_ : shareB();
        for (FP& impulse : impulses_) impulse *= share;
        slideImpulse_ *= share;
        weigh(a, b, aIsUpper, !aIsUpper);
        settledA_ = 0;
    }

    /// Call it when the velocities are final: what they will undo needs no push.
    void choosePushes(Depths& depths, FP deltaTime) const {
        for (int i = 0; i < count_; ++i) {
            const FP depth =
                -restingDepth - depths.separations[i] - speed<&Moving::velocity>(normal_, rows_[i]) * deltaTime;
            depths.leastPushes[i] = depth > 0 ? FPMath::min(depth * pushRate, longestPush) : depth;
        }
        // Before the first push, one that asks for none at each point finds nothing to change: it presses with
        // nothing, and its bodies have not been pushed while their `pushChanges` are 1.
        const bool asksNone = FPMath::max(depths.leastPushes[0], count_ == 1 ? 0 : depths.leastPushes[1]) <= 0;
        if (asksNone && (count_ == 2 || rows_[0].mass >= 0)) depths.settledA = depths.settledB = 1;
    }

    /// Skipped as `solveVelocity` is, where it pushed nothing and neither body has been pushed since.
    [[gnu::always_inline]] void solvePush(Depths& depths) {
        if (depths.settledA == a_->pushChanges && depths.settledB == b_->pushChanges) return;
        const uint32_t before = a_->pushChanges;
        separate<&Moving::push>(depths.leastPushes, depths.pushImpulses);
        if (a_->pushChanges == before) {
            depths.settledA = before;
            depths.settledB = b_->pushChanges;
        }
    }

private:
    /// One direction at one point.
    struct Row {
        FP leverA;
        FP leverB;
        /// The change of speed that a unit impulse causes, and its inverse.
        FP response;
        FP mass;
    };

    static Row rowAt(const SolverBody& a, const SolverBody& b, FPVector2 point, FPVector2 direction) {
        return {cross(point - a.position, direction), cross(point - b.position, direction)};
    }

    /// Of unit length, a quarter turn clockwise from the normal.
    FPVector2 tangent() const { return {normal_.y, -normal_.x}; }
    FP shareB() const { return 1 - shareA_; }

    /// The change of speed along `other` that comes from the turn which a unit impulse along `one` causes.
    FP turnBetween(const Row& one, const Row& other) const {
        return times(times(turnA_, one.leverA), other.leverA) + times(times(turnB_, one.leverB), other.leverB);
    }

    void weigh(const SolverBody& a, const SolverBody& b, bool aYields, bool bYields) {
        const FP inverseMassA = aYields ? a.inverseMass : 0;
        const FP inverseMassB = bYields ? b.inverseMass : 0;
        const FP sum = inverseMassA + inverseMassB;
        shareA_ = inverseMassB == 0 ? 1 : inverseMassA / sum;
        turnA_ = inverseMassA == 0 ? 0 : a.inverseInertia / sum;
        turnB_ = inverseMassB == 0 ? 0 : b.inverseInertia / sum;

        const auto weighRow = [this](Row& row) {
            row.response = 1 + turnBetween(row, row);
            row.mass = 1 / row.response;
        };
        weighRow(slide_);
        for (int i = 0; i < count_; ++i) weighRow(rows_[i]);
        if (count_ < 2) return;
        coupling_ = 1 + turnBetween(rows_[0], rows_[1]);
        const FP product = rows_[0].response * rows_[1].response;
        determinant_ = product - coupling_ * coupling_;
        // Points that act almost alike cannot be told apart in fixed point.
        if (determinant_ * 200 < product) determinant_ = 0;
        if (determinant_ != 0 && friction_ > 0) weighFlatSliding();
    }

    void weighFlatSliding() {
        const FP tilt0 = turnBetween(rows_[0], slide_);
        const FP tilt1 = turnBetween(rows_[1], slide_);
        loadShifts_ = {(coupling_ * tilt1 - rows_[1].response * tilt0) / determinant_,
                       (coupling_ * tilt0 - rows_[0].response * tilt1) / determinant_};
        flatSlideMass_ = 1 / FPMath::max(1, slide_.response + tilt0 * loadShifts_[0] + tilt1 * loadShifts_[1]);
    }

    /// Friction under a box tips it, and the load moves to one edge to keep it flat. Finding both at once saves the
    /// many passes in which they would undo each other.
    [[gnu::always_inline]] void solveFriction() {
        const FP slip = speed<&Moving::velocity>(tangent(), slide_);
        const FP limit = friction_ * (impulses_[0] + impulses_[1]);
        const auto changeFor = [&](FP mass) {
            return FPMath::clamp(slideImpulse_ - times(slip, mass), -limit, limit) - slideImpulse_;
        };
        FP change = 0;
        bool staysFlat = determinant_ != 0 && bothPress(impulses_);
        if (staysFlat) {
            change = changeFor(flatSlideMass_);
            const Impulses shifted{impulses_[0] + times(loadShifts_[0], change),
                                   impulses_[1] + times(loadShifts_[1], change)};
            staysFlat = bothPress(shifted);
            if (staysFlat) press<&Moving::velocity>(shifted, impulses_);
        }
        if (!staysFlat) change = changeFor(slide_.mass);
        if (change == 0) return;
        slideImpulse_ += change;
        apply<&Moving::velocity>(tangent(), change, times(change, slide_.leverA), times(change, slide_.leverB));
    }

    /// Along `direction`, A's motion relative to B's. The passes inline what they call, which is less work than
    /// the calls.
    template <Motion Moving::*motion>
    [[gnu::always_inline]] FP speed(FPVector2 direction, const Row& row) const {
        return speedBetween(a_->*motion, b_->*motion, direction, row);
    }
    [[gnu::always_inline]] static FP speedBetween(const Motion& a, const Motion& b, FPVector2 direction,
                                                  const Row& row) {
        const FPVector2 relative = a.linear - b.linear;
        const int64_t sum = relative.x.raw * direction.x.raw + relative.y.raw * direction.y.raw +
                            a.angular.raw * row.leverA.raw - b.angular.raw * row.leverB.raw;
        return FP::fromRaw((sum + FP::rawOne / 2) >> FP::fractionBits);
    }

    template <Motion Moving::*motion>
    [[gnu::always_inline]] void apply(FPVector2 direction, FP impulse, FP momentA, FP momentB) {
        const auto move = [direction](Motion& body, FP along, FP turn) {
            body.linear += {times(direction.x, along), times(direction.y, along)};
            body.angular += turn;
        };
        const int64_t alongA = impulse.raw * shareA_.raw;
        move(a_->*motion, FP::fromRaw((alongA + FP::rawOne / 2) >> FP::fractionBits), times(momentA, turnA_));
        ++a_->changesOf<motion>();
        if (shareA_ == 1) return;
        // times(impulse, shareB()) from A's product, with one product fewer: the two differ only where the impulse
        // reaches 2^31 units, far beyond what the speed limits let a step meet.
        const FP alongB = impulse + FP::fromRaw((FP::rawOne / 2 - alongA) >> FP::fractionBits);
        move(b_->*motion, -alongB, -times(momentB, turnB_));
        ++b_->changesOf<motion>();
    }

    /// The impulses, none of them pulling, that make up the two shortfalls of speed. Solving both points at once
    /// keeps a box from rocking.
    Impulses solveBothPoints(FP shortfall0, FP shortfall1) const {
        if (shortfall0 <= 0 && shortfall1 <= 0) return {};
        if (determinant_ != 0) {
            const int64_t both0 = rows_[1].response.raw * shortfall0.raw - coupling_.raw * shortfall1.raw;
            const int64_t both1 = rows_[0].response.raw * shortfall1.raw - coupling_.raw * shortfall0.raw;
            if (both0 >= 0 && both1 >= 0) {
                return {FP::fromRaw(both0 / determinant_.raw), FP::fromRaw(both1 / determinant_.raw)};
            }
            if (shortfall0 > 0 && both1 < 0) return {times(shortfall0, rows_[0].mass), 0};
        } else if (shortfall0 >= shortfall1) {
            return {times(shortfall0, rows_[0].mass), 0};
        }
        return {0, FPMath::max(0, times(shortfall1, rows_[1].mass))};
    }

    /// Raises the motion along the normal to `least` at each point; `total` holds the impulses of earlier passes.
    template <Motion Moving::*motion>
    [[gnu::always_inline]] void separate(const std::array<FP, 2>& least, Impulses& total) {
        const FP shortfall = least[0] - speed<motion>(normal_, rows_[0]);
        Impulses next;
        if (count_ == 1) {
            next[0] = FPMath::max(0, total[0] + times(shortfall, rows_[0].mass));
        } else {
            next = solveBothPoints(shortfall + times(rows_[0].response, total[0]) + times(coupling_, total[1]),
                                   least[1] - speed<motion>(normal_, rows_[1]) + times(coupling_, total[0]) +
                                       times(rows_[1].response, total[1]));
        }
        press<motion>(next, total);
    }

    template <Motion Moving::*motion>
    [[gnu::always_inline]] void press(const Impulses& next, Impulses& total) {
        if (next == total) return;
        const FP change0 = next[0] - total[0];
        const FP change1 = next[1] - total[1];
        total = next;
        apply<motion>(normal_, change0 + change1, times(change0, rows_[0].leverA) + times(change1, rows_[1].leverA),
                      times(change0, rows_[0].leverB) + times(change1, rows_[1].leverB));
    }

    // What every pass reads comes first; the tangent and B's share follow from the normal and A's share.
    FPVector2 normal_;
    FP friction_;
    /// The scaled inverse mass of A, and the scaled inverse inertias.
    FP shareA_;
    FP turnA_;
    FP turnB_;
    std::array<Row, 2> rows_;
    /// Both points lie on one tangent, so one row holds the friction of both.
    Row slide_;
    FP coupling_;
    /// Of the two points' responses; 0 where they are not solved together.
    FP determinant_;
    /// While both points press: their impulses' change per unit of friction, and the mass that friction then meets.
    std::array<FP, 2> loadShifts_;
    FP flatSlideMass_;
    std::array<FP, 2> leastSpeeds_;
    Impulses impulses_;
    FP slideImpulse_;
    Moving* a_;
    Moving* b_;
    int32_t count_;
    /// The bodies' `changes` when a pass last found nothing to change; 0 before that.
    uint32_t settledA_ = 0;
    uint32_t settledB_ = 0;
};

Solver::Solver(size_t expectedContacts) {
    pending_.reserve(expectedContacts);
    order_.reserve(expectedContacts);
    sorting_.reserve(expectedContacts);
    constraints_.reserve(expectedContacts);
    depths_.reserve(expectedContacts);
    bodies_.reserve(2 * expectedContacts);
    moving_.reserve(2 * expectedContacts);
    origins_.reserve(2 * expectedContacts);
}

Solver::~Solver() = default;

void Solver::begin(FP deltaTime, FPVector2 gravity) {
    deltaTime_ = deltaTime;
    stepsPerSecond_ = 1 / deltaTime;
    up_ = -gravity.normalized();
    pending_.clear();
    order_.clear();
}

void Solver::add(SolverBody& a, SolverBody& b, const Manifold& manifold, FP friction, FP restitution) {
    order_.emplace_back(dot(manifold.points[0].position, up_).raw, pending_.size());
    pending_.push_back({&a, &b, &manifold, friction, restitution});
}

// Twice for each contact: inlined, it costs less than the call.
[[gnu::always_inline]] inline int32_t Solver::copyOf(SolverBody* body) {
    const auto index = static_cast<size_t>(body->solverIndex);
    if (index < origins_.size() && origins_[index] == body) return static_cast<int32_t>(index);
    body->solverIndex = static_cast<int32_t>(origins_.size());
    origins_.push_back(body);
    bodies_.push_back(*body);
    moving_.push_back({body->velocity, body->push});
    return body->solverIndex;
}

void Solver::solve(int iterations) {
    // The passes go from the ground up. The constraints are laid out in that order, and the bodies in the order in
    // which the passes first meet them, so that each pass reads memory mostly in order.
    // Added in the order of their index, so that ties keep it.
    sortByKey(order_, sorting_, [](const auto& entry) { return orderedKey(entry.first); });
    constraints_.clear();
    depths_.clear();
    bodies_.clear();
    moving_.clear();
    origins_.clear();
    // The constraints point into it.
    moving_.reserve(2 * order_.size());
    for (const auto& [height, index] : order_) {
        const Pending& contact = pending_[index];
        const int32_t a = copyOf(contact.a);
        const int32_t b = copyOf(contact.b);
        Depths& depths = depths_.emplace_back();
        constraints_.emplace_back(a, b, bodies_, moving_.data(), *contact.manifold, contact.friction, depths)
            .chooseSpeeds(bodies_[a], bodies_[b], depths, contact.restitution, stepsPerSecond_);
    }

    for (int pass = 0; pass < iterations; ++pass) {
        for (Constraint& constraint : constraints_) constraint.solveVelocity();
    }
    for (Constraint& constraint : constraints_) constraint.leanOnSupport(bodies_, moving_.data(), up_);
    for (int pass = 0; pass < iterations; ++pass) {
        for (Constraint& constraint : constraints_) constraint.solveVelocity();
    }
    for (size_t i = 0; i < constraints_.size(); ++i) constraints_[i].choosePushes(depths_[i], deltaTime_);
    for (int pass = 0; pass < pushIterations; ++pass) {
        for (size_t i = 0; i < constraints_.size(); ++i) constraints_[i].solvePush(depths_[i]);
    }
    for (size_t i = 0; i < origins_.size(); ++i) {
        SolverBody& origin = *origins_[i];
        origin.velocity = moving_[i].velocity;
        origin.push = moving_[i].push;
        origin.supported = bodies_[i].supported;
    }
}

} // namespace lockstep
