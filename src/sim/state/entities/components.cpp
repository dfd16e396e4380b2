/*
 * Finds a component in an entity record by comparing the type of each listed part with the wanted
 * one. A lookup that starts from a bare header goes through `visitEntity` to reach the typed
 * record, while a list walks the frame's slots, whose types are already known. The templates are
 * instantiated by the macro near the end, so a component without a line there fails to link.
 */
#include "sim/state/entities/components.h"

#include "sim/data/map/body_data.h"
#include "sim/state/frame.h"

namespace detrix {
namespace {

template <class Component, class Record>
ConstLike<Component, Record>* componentIn(Record& record) {
    ConstLike<Component, Record>* found = nullptr;
    const auto consider = [&]<class Part>(Part& part) {
        if constexpr (std::same_as<const Part, const Component>) found = &part;
    };
    record.visitFields([&](auto&... parts) { (consider(parts), ...); });
    return found;
}

} // namespace

template <class Component>
const Component* detail::findComponent(const Entity* entity) {
    const Component* found = nullptr;
    // A header without a kind never calls the lambda, so `found` stays null.
    if (entity) visitEntity(*entity, [&](const auto& record) { found = componentIn<Component>(record); });
    return found;
}

template <class Component>
ComponentList<Component>::ComponentList(Frame& f, bool excludeCulled) {
    const EntityFilter filter(excludeCulled);
    f.Entities().forEachSlot([&](auto& slot) {
        Component* component = componentIn<Component>(slot);
        // Free slots hold the component too, so the filter has to reject them. `entries_` has room
        // for every slot and needs no bounds check.
        if (component && filter.passes(slot)) entries_[size_++] = {&slot, component};
    });
}

#define DETRIX_COMPONENT(Component)                                 \
    template const Component* detail::findComponent(const Entity*); \
    template class ComponentList<Component>;

DETRIX_COMPONENT(Entity)
DETRIX_COMPONENT(Transform2D)
DETRIX_COMPONENT(DynamicBody)
DETRIX_COMPONENT(Health)
DETRIX_COMPONENT(IncarnationNumber)
DETRIX_COMPONENT(DoorState)
DETRIX_COMPONENT(ShotData)
DETRIX_COMPONENT(ColdEffectData)
DETRIX_COMPONENT(FireEffectData)
DETRIX_COMPONENT(ShockEffectData)
DETRIX_COMPONENT(AIBlackboardComponent)

bool isInvulnerableBody(const Entity* entity, const Frame& f) {
    const AnchorableBody* body = CastToAnchorableBody(entity);
    return body && body->staticData(f).invulnerable;
}

AnchorableBody* castToTurretAndGetBody(Frame& f, Entity* entity) {
    // `getParent` destroys a dynamic turret whose body is gone, so this lookup can change the
    // frame.
    Turret* turret = CastToTurret(entity);
    return turret ? turret->getParent(f).unsafeGet().body : nullptr;
}

} // namespace detrix
