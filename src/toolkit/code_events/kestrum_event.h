#pragma once

#include <functional>
#include <typeinfo>

#include "platform/engine/scene/node.h"
#include "toolkit/base.h"

namespace vrk {

/// A list of calls that a file fills in, each an object and the name of an action defined for its class:
/// `kestrumEvent: [[Door:KestrumEventRunnable, runEvents], [Sparks, activate]]`. An unknown action is an error of the
/// file; a call whose object has gone is left out.
class KestrumEvent {
public:
    struct Call {
        Handle<Object> target;
        std::string action;
        QEL_FIELDS(target, action)

        /// Throws `ArgumentException` when the target's class has no such action.
        void afterRead() const;
    };

    std::vector<Call> calls;
    QEL_FIELDS(calls)

    /// Runs the calls in order; what one throws goes to the caller.
    void invoke() const;
};

/// The actions that engine event lists may name, by class.
namespace KestrumEventActions {

using Call = std::function<void(Object&)>;

/// `T` may be a base class or an interface; the last definition of a name for a class wins.
template <class T>
void define(std::string name, std::function<void(T&)> action) {
    defineFor(std::move(name), ObjectKind::of<T>(),
              [action = std::move(action)](Object& target) { action(dynamic_cast<T&>(target)); });
}
template <class T>
void define(std::string name, void (T::*method)()) {
    define<T>(std::move(name), std::function<void(T&)>([method](T& target) { (target.*method)(); }));
}

void defineFor(std::string name, ObjectKind kind, Call call);
/// The action of that name for the object's class, or null.
const Call* find(Object& target, std::string_view name);

} // namespace KestrumEventActions
} // namespace vrk
