/*
 * Works out what the transform and animator events apply: the vector to set, the new parent, and
 * the parameter names an editor may offer.
 */
#include "toolkit/code_events/transform_actions.h"

namespace vrk {

Vector3 TransformSetterBase::getValue(Vector3 start, Vector3 (TransformValue::*getter)() const) const {
    // `start` counts only for a relative vector: from (1, 2, 3), a relative (0, 5, 0) gives (1, 7,
    // 3). Another transform's value replaces it outright.
    if (value.isA()) return (value.value().leftValue().get().*getter)();
    const Vector3Value given = value.value().rightValue().get();
    return given.isRelative() ? given.value() + start : given.value();
}

Handle<Transform> SetTransformParent::getParent() const {
    switch (type) {
        case Type::Transform: return parent;
        case Type::MoveUpParent: {
            const auto up = target->parent();
            // A target at the top, or directly below a root, gets null and so ends at the top.
            return up ? up->parent() : nullptr;
        }
        case Type::NoParent: return nullptr;
    }
    throw ArgumentOutOfRangeException("unknown type", "type", toText(static_cast<int>(type)));
}

std::vector<ErrorMsg> SetTransformParent::onObjectValidate(Handle<SceneComponent> containingComponent) const {
    if (type != Type::Transform || parent) return {};
    return {ErrorMsg("Parent transform is null", LogContext::of(containingComponent), true)};
}

std::vector<std::string> ChangeAnimatorParameterBase::restrict() const {
    std::vector<std::string> names;
    // Without an animator there is nothing to choose from, so the list is empty.
    if (!animator) return names;
    for (const auto& parameter : animator->parameters) {
        if (parameter.kind == type()) names.push_back(parameter.name);
    }
    return names;
}

} // namespace vrk
