#include "platform/lockstep/physics/dynamics/solver.h"

#include <algorithm>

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

/// One contact. Its inverse masses are scaled to add up to 1, so that an impulse is about the change of velocity that
/// it causes and fixed point is as exact for heavy bodies as for light ones.
class Solver::Constraint {
public:
    Constraint(SolverBody& a, SolverBody& b, const Manifold& manifold, FP friction)
        : a_(&a),
          b_(&b),
          normal_(manifold.normal),
          tangent_(normal_.y, -normal_.x),
          friction_(friction),
          count_(manifold.count) {
        for (int i = 0; i < count_; ++i) {
            rows_[i] = rowAt(manifold.points[i].position, normal_);
            separations_[i] = manifold.points[i].separation;
        }
        slide_ = rowAt(manifold.points[0].position, tangent_);
        weigh(true, true);
    }

    void chooseSpeeds(FP restitution, FP stepsPerSecond) {
        for (int i = 0; i < count_; ++i) {
            leastSpeeds_[i] = -FPMath::max(0, separations_[i]) * stepsPerSecond;
            if (restitution == 0 || separations_[i] > touchingDistance) continue;
            const FP impact = -speed<&SolverBody::arrivalVelocity>(normal_, rows_[i]);
            if (impact > slowestBounce) leastSpeeds_[i] = impact * restitution;
        }
    }

    void solveVelocity() {
        separate<&SolverBody::velocity>(leastSpeeds_, impulses_);
        if (friction_ > 0) solveFriction();
    }

    /// If one body lies on the other and that one is supported, only the upper one yields from now on.
    void leanOnSupport(FPVector2 up) {
        const FP slope = dot(normal_, up);
        if (FPMath::abs(slope) < leastSupportSlope) return;
        const bool aIsUpper = slope > 0;
        SolverBody& upper = aIsUpper ? *a_ : *b_;
        const SolverBody& lower = aIsUpper ? *b_ : *a_;
        if (!lower.supported || upper.inverseMass == 0) return;
        upper.supported = true;
        if (lower.inverseMass == 0) return;

        const FP share = aIsUpper ? shareA_ : shareB_;
        for (FP& impulse : impulses_) impulse *= share;
        slideImpulse_ *= share;
        weigh(aIsUpper, !aIsUpper);
    }

    /// Call it when the velocities are final: what they will undo needs no push.
    void choosePushes(FP deltaTime) {
        for (int i = 0; i < count_; ++i) {
            const FP depth =
                -restingDepth - separations_[i] - speed<&SolverBody::velocity>(normal_, rows_[i]) * deltaTime;
            leastPushes_[i] = depth > 0 ? FPMath::min(depth * pushRate, longestPush) : depth;
        }
    }

    void solvePush() { separate<&SolverBody::push>(leastPushes_, pushImpulses_); }

private:
    /// One direction at one point.
    struct Row {
        FP leverA;
        FP leverB;
        /// The change of speed that a unit impulse causes, and its inverse.
        FP response;
        FP mass;
    };

    Row rowAt(FPVector2 point, FPVector2 direction) const {
        return {cross(point - a_->position, direction), cross(point - b_->position, direction)};
    }

    /// The change of speed along `other` that comes from the turn which a unit impulse along `one` causes.
    FP turnBetween(const Row& one, const Row& other) const {
        return times(times(turnA_, one.leverA), other.leverA) + times(times(turnB_, one.leverB), other.leverB);
    }

    void weigh(bool aYields, bool bYields) {
        const FP inverseMassA = aYields ? a_->inverseMass : 0;
        const FP inverseMassB = bYields ? b_->inverseMass : 0;
        const FP sum = inverseMassA + inverseMassB;
        shareA_ = inverseMassB == 0 ? 1 : inverseMassA / sum;
        shareB_ = 1 - shareA_;
        turnA_ = inverseMassA == 0 ? 0 : a_->inverseInertia / sum;
        turnB_ = inverseMassB == 0 ? 0 : b_->inverseInertia / sum;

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
    void solveFriction() {
        const FP slip = speed<&SolverBody::velocity>(tangent_, slide_);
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
            if (staysFlat) press<&SolverBody::velocity>(shifted, impulses_);
        }
        if (!staysFlat) change = changeFor(slide_.mass);
        if (change == 0) return;
        slideImpulse_ += change;
        apply<&SolverBody::velocity>(tangent_, change, times(change, slide_.leverA), times(change, slide_.leverB));
    }

    template <Motion SolverBody::*motion>
    FP speed(FPVector2 direction, const Row& row) const {
        const Motion& a = a_->*motion;
        const Motion& b = b_->*motion;
        const FPVector2 relative = a.linear - b.linear;
        const int64_t sum = relative.x.raw * direction.x.raw + relative.y.raw * direction.y.raw +
                            a.angular.raw * row.leverA.raw - b.angular.raw * row.leverB.raw;
        return FP::fromRaw((sum + FP::rawOne / 2) >> FP::fractionBits);
    }

    template <Motion SolverBody::*motion>
    void apply(FPVector2 direction, FP impulse, FP momentA, FP momentB) {
        const auto move = [direction](Motion& body, FP along, FP turn) {
            body.linear += {times(direction.x, along), times(direction.y, along)};
            body.angular += turn;
        };
        move(a_->*motion, times(impulse, shareA_), times(momentA, turnA_));
        if (shareB_ != 0) move(b_->*motion, -times(impulse, shareB_), -times(momentB, turnB_));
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
    template <Motion SolverBody::*motion>
    void separate(const std::array<FP, 2>& least, Impulses& total) {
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

    template <Motion SolverBody::*motion>
    void press(const Impulses& next, Impulses& total) {
        if (next == total) return;
        const FP change0 = next[0] - total[0];
        const FP change1 = next[1] - total[1];
        total = next;
        apply<motion>(normal_, change0 + change1, times(change0, rows_[0].leverA) + times(change1, rows_[1].leverA),
                      times(change0, rows_[0].leverB) + times(change1, rows_[1].leverB));
    }

    SolverBody* a_;
    SolverBody* b_;
    FPVector2 normal_;
    FPVector2 tangent_;
    FP friction_;
    int count_;
    /// The scaled inverse masses and inverse inertias.
    FP shareA_;
    FP shareB_;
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
    std::array<FP, 2> separations_;
    std::array<FP, 2> leastSpeeds_;
    std::array<FP, 2> leastPushes_;
    Impulses impulses_;
    Impulses pushImpulses_;
    FP slideImpulse_;
};

Solver::Solver(size_t expectedContacts) {
    pending_.reserve(expectedContacts);
    order_.reserve(expectedContacts);
    sorting_.reserve(expectedContacts);
    constraints_.reserve(expectedContacts);
    bodies_.reserve(2 * expectedContacts);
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

void Solver::solve(int iterations) {
    // The passes go from the ground up. The constraints are laid out in that order, and the bodies in the order in
    // which the passes first meet them, so that each pass reads memory mostly in order.
    // Added in the order of their index, so that ties keep it.
    sortByKey(order_, sorting_, [](const auto& entry) { return orderedKey(entry.first); });
    constraints_.clear();
    bodies_.clear();
    origins_.clear();
    bodies_.reserve(2 * order_.size());
    const auto copyOf = [this](SolverBody* body) -> SolverBody& {
        const auto index = static_cast<size_t>(body->solverIndex);
        if (index < origins_.size() && origins_[index] == body) return bodies_[index];
        body->solverIndex = static_cast<int32_t>(origins_.size());
        origins_.push_back(body);
        return bodies_.emplace_back(*body);
    };
    for (const auto& [height, index] : order_) {
        const Pending& contact = pending_[index];
        SolverBody& a = copyOf(contact.a);
        SolverBody& b = copyOf(contact.b);
        constraints_.emplace_back(a, b, *contact.manifold, contact.friction)
            .chooseSpeeds(contact.restitution, stepsPerSecond_);
    }

    for (int pass = 0; pass < iterations; ++pass) {
        for (Constraint& constraint : constraints_) constraint.solveVelocity();
    }
    for (Constraint& constraint : constraints_) constraint.leanOnSupport(up_);
    for (int pass = 0; pass < iterations; ++pass) {
        for (Constraint& constraint : constraints_) constraint.solveVelocity();
    }
    for (Constraint& constraint : constraints_) constraint.choosePushes(deltaTime_);
    for (int pass = 0; pass < pushIterations; ++pass) {
        for (Constraint& constraint : constraints_) constraint.solvePush();
    }
    for (size_t i = 0; i < bodies_.size(); ++i) *origins_[i] = bodies_[i];
}

} // namespace lockstep
