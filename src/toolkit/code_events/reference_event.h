#pragma once

#include "core/collections/dictionary.h"
#include "core/collections/hash_set.h"
#include "toolkit/code_events/code_event.h"

namespace vrk {

/// Events that `DoReferenceEvent`s reach by an identifier, while this component is enabled on an active node.
class ReferenceEvent final : public SceneComponent {
public:
    std::string ID;
    CodeEvents codeEvents;
    QEL_FIELDS(ID, codeEvents)

    using Set = HashSet<Handle<ReferenceEvent>>;

    /// The set of the identifier, made empty at the first request and kept for the life of the process. Good until
    /// the next request.
    static Set& eventsByID(const std::string& id);

    void triggerEvents() { CodeEventExts::invoke(codeEvents); }

private:
    void onEnable() override { eventsByID(ID).add(this); }
    void onDisable() override { eventsByID(ID).remove(this); }
};

/// Fires the events of every enabled `ReferenceEvent` of its identifier, in no promised order; warns when there is
/// none. The set is copied first, so that a fired event may enable or disable others.
class DoReferenceEvent final : public CodeEvent {
public:
    std::string ID;
    QEL_FIELDS(ID)

    void onEvent() override;
};

/// Fires its events when a watched health value passes a threshold; its owner calls `tryInvoke` at each change.
struct HealthEvent {
    enum class Operator : std::uint8_t { GreaterOrEqual = 0, LessOrEqual = 1 };
    QEL_NESTED_ENUM_NAMES(Operator, GreaterOrEqual, LessOrEqual)

    float health = 0;
    Operator operator_ = Operator::GreaterOrEqual;
    bool onlyOnce = false;
    CodeEvents codeEvents;
    bool wasInvoked = false;
    QEL_FIELDS(health, storedAs(operator_, "_operator"), onlyOnce, codeEvents)

    void tryInvoke(float currentHealth);
    /// Throws `ArgumentOutOfRangeException` for an operator outside the two.
    bool isValid(float value) const;
};

} // namespace vrk
