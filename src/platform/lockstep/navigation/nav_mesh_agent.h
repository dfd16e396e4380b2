#pragma once

#include "platform/lockstep/math/fp_vector.h"

namespace lockstep {

/// An entity's walker on the navigation mesh: where it is sent and how fast it may go there. This build runs no agent
/// system: the rules hear of agents only through the signals that such a system raises.
struct NavMeshAgent {
    FPVector2 target;
    /// Units per second.
    FP speed;
    bool hasTarget = false;
};

/// The velocity that an agent's path asks for in one step. A receiver that moves the entity itself says so.
struct NavMeshSteeringData {
    FPVector2 desiredVelocity;
    bool ignoreDefault = false;
};

/// How two agents that come too close turn aside, each by its own velocity. A receiver may change either.
struct NavMeshAvoidanceData {
    FPVector2 velocityA;
    FPVector2 velocityB;
    bool ignoreDefault = false;
};

} // namespace lockstep
