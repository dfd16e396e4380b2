#pragma once

#include "platform/lockstep/physics/transform.h"
#include "sim/state/entities/entity_ref.h"
#include "sim/state/fwd.h"

namespace detrix {

struct TurretData;

/// Something that can be aimed at. Only the pointers of its `type` are set; a turret also has its carrying body.
struct Targetable {
    enum class Type : std::uint8_t { Character, Turret, Mob, AnchorableBody };

    const Frame* f = nullptr;
    Type type{};
    const Character* character = nullptr;
    const Turret* turret = nullptr;
    const TurretData* turretData = nullptr;
    const Mob* mob = nullptr;
    const AnchorableBody* ab = nullptr;

    const Transform2D& transform2D() const;
    bool canBeTargeted() const;
    EntityRef entityRef() const;
    /// What a ray would hit: for a turret, the body that carries it.
    EntityRef bodyEntityRef() const;
    bool isEnemyWith(const Character& other) const;
};

/// Walks characters, turrets, mobs and bodies, in that order and each by slot; hostile or not, targetable or not.
/// Turrets without a carrying body are left out.
///
///     for (TargetableIterator walk(f, {.characters = true, .mobs = true}); walk.Next();) use(walk.Current());
class TargetableIterator {
public:
    struct Kinds {
        bool characters = false;
        bool turrets = false;
        bool mobs = false;
        bool anchorableBodies = false;
    };

    TargetableIterator(const Frame& f, Kinds kinds) : f_(f), kinds_(kinds) {}

    /// False at the end, and from then on.
    bool Next();
    const Targetable& Current() const { return current_; }

private:
    template <class Slots>
    auto* nextLive(Targetable::Type type, bool wanted, const Slots& slots);

    const Frame& f_;
    Kinds kinds_;
    Targetable::Type stage_{};
    std::int32_t nextSlot_ = 0;
    Targetable current_;
};

} // namespace detrix
