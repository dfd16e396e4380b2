#pragma once

#include <mutex>

#include "core/collections/hash_set.h"
#include "core/comparers/events.h"
#include "core/comparers/type_id.h"
#include "platform/engine/scene/node.h"
#include "toolkit/base.h"

namespace vrk {

/// Notes the value types whose comparers are looked up without a registration, and logs them when it is destroyed.
class LogUnregisteredOnDestroy : public SceneComponent {
public:
    bool destroyOnLoad = false;
    QEL_FIELDS(destroyOnLoad)

    /// On the thread of the lookup.
    virtual void HandleFinderEvent(ComparerType comparerType, EventType eventType, TypeId type);

private:
    void awake() override;
    void onDestroy() override;
    std::string report();

    std::mutex lock_;
    HashSet<TypeId> comparers_, eqComparers_;
};

} // namespace vrk
