#pragma once

#include "platform/lockstep/physics/dynamics/contact_finder.h"
#include "platform/lockstep/physics/dynamics/solver.h"

namespace lockstep {

/// Runs the steps of one scene. Its members are working memory: each step writes them before it reads them.
class Stepper {
public:
    explicit Stepper(const DynamicScene& scene);

    void step(FP deltaTime, ContactListener& listener);

private:
    /// A solid kinematic body, such as a door or a lift.
    struct Barrier {
        int slot;
        FP broadRadius;
    };

    void reportContacts(ContactListener& listener);
    void applyForces(FP deltaTime);
    void resolveContacts(FP deltaTime);
    void moveBodies(FP deltaTime);

    bool bothActive(const Touch& touch) const;
    bool stayedInPlace(int slot) const;
    bool pushes(size_t contact) const;
    const PhysicsMaterial& materialOrDefault(const PhysicsMaterial* own) const;
    bool isIgnored(int slot, const StaticColliderData* collider) const;
    bool isIgnored(int slot, const Barrier& barrier) const;
    FPVector2 stopAtWalls(int slot, FPVector2 movement) const;

    const DynamicScene& scene_;
    ContactFinder finder_;
    Solver solver_;
    /// One for each touch of the finder.
    std::vector<Contact> contacts_;
    /// By slot.
    std::vector<SolverBody> bodies_;
    std::vector<const PhysicsMaterial*> materials_;
    /// The slots of the dynamic bodies that take part in this step.
    std::vector<int> moving_;
    std::vector<Barrier> barriers_;
    const PhysicsMaterial* defaultMaterial_ = nullptr;
};

} // namespace lockstep
