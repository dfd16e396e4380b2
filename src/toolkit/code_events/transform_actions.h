#pragma once

#include "platform/engine/animation/animator.h"
#include "reactive/log/error_msg.h"
#include "toolkit/code_events/code_event.h"
#include "toolkit/references/kestrum_option.h"

namespace vrk {

/// Another transform's placement, local or in the world.
struct TransformValue {
    Handle<Transform> target;
    bool isLocal = false;
    QEL_FIELDS(target, isLocal)

    Vector3 getPosition() const { return isLocal ? target->localPosition() : target->position(); }
    /// Euler angles in degrees.
    Vector3 getRotation() const { return isLocal ? target->localEulerAngles() : target->eulerAngles(); }
    /// The world scale is the product down from the root.
    Vector3 getScale() const { return isLocal ? target->localScale() : target->lossyScale(); }
};

/// A vector given outright, or added to the value that the target has.
struct Vector3Value {
    Vector3 _value;
    bool _isRelative = false;
    QEL_FIELDS(_value, _isRelative)

    Vector3 value() const { return _value; }
    bool isRelative() const { return _isRelative; }
};

using KestrumEitherTransformValueVector3Value = KestrumEither<TransformValue, Vector3Value>;

/// Sets one part of `target`'s placement from another transform or from a vector.
class TransformSetterBase : public CodeEvent {
public:
    Handle<Transform> target;
    KestrumEitherTransformValueVector3Value value;
    QEL_FIELDS(target, value)

    Vector3 getValue(Vector3 start, Vector3 (TransformValue::*getter)() const) const;
};

class TransformSetLocalPosition final : public TransformSetterBase {
public:
    void onEvent() override {
        target->setLocalPosition(getValue(target->localPosition(), &TransformValue::getPosition));
    }
};

class TransformSetLocalRotation final : public TransformSetterBase {
public:
    void onEvent() override {
        target->setLocalEulerAngles(getValue(target->localEulerAngles(), &TransformValue::getRotation));
    }
};

class TransformSetScale final : public TransformSetterBase {
public:
    void onEvent() override { target->setLocalScale(getValue(target->localScale(), &TransformValue::getScale)); }
};

class TransformSetWorldPosition final : public TransformSetterBase {
public:
    void onEvent() override { target->setPosition(getValue(target->position(), &TransformValue::getPosition)); }
};

class TransformSetWorldRotation final : public TransformSetterBase {
public:
    void onEvent() override { target->setEulerAngles(getValue(target->eulerAngles(), &TransformValue::getRotation)); }
};

/// Re-parents `target`, keeping its world placement: under `parent`, one level up, or to the scene's top.
class SetTransformParent final : public CodeEvent {
public:
    enum class Type : std::uint8_t { Transform = 0, MoveUpParent = 1, NoParent = 2 };
    QEL_NESTED_ENUM_NAMES(Type, Transform, MoveUpParent, NoParent)

    Handle<kestrum::Transform> target;
    Type type = Type::Transform;
    Handle<kestrum::Transform> parent;
    QEL_FIELDS(target, type, parent)

    bool isTrasformType() const { return type == Type::Transform; }
    /// Throws `ArgumentOutOfRangeException` for a type outside the three.
    Handle<kestrum::Transform> getParent() const;
    /// For validation tools: "Parent transform is null" when `Transform` is chosen without a parent.
    std::vector<ErrorMsg> onObjectValidate(Handle<SceneComponent> containingComponent) const;
    std::vector<ErrorMsg> onObjectValidate() const { return onObjectValidate(const_cast<SetTransformParent*>(this)); }

    void onEvent() override { target->setParent(getParent()); }
};

/// Moves `target` to the scene's top; with the flag, its node also goes when this component does.
class CodeEventSetNullParent final : public CodeEvent {
public:
    Handle<Transform> target;
    bool destroyTargetWhenThisGetsDestroyed = false;
    QEL_FIELDS(target, destroyTargetWhenThisGetsDestroyed)

    void onEvent() override { target->setParent(nullptr); }

private:
    void onDestroy() override {
        if (destroyTargetWhenThisGetsDestroyed && target) destroy(&target->node());
    }
};

/// Re-parents `childToReparent` under the given node, keeping its world placement.
class CodeEventSetParentSceneNode final : public CodeEventSceneNode {
public:
    Handle<Transform> childToReparent;
    QEL_FIELDS(childToReparent)

    void onEvent(Handle<SceneNode> sceneNode) override { childToReparent->setParent(&sceneNode->transform()); }
};

/// Changes one parameter of an animator.
class ChangeAnimatorParameterBase : public CodeEvent {
public:
    Handle<Animator> animator;
    std::string parameterName;
    QEL_FIELDS(animator, parameterName)

    virtual AnimatorParameterType type() const = 0;
    /// For editing tools: the names of the animator's parameters of this kind, in its order.
    std::vector<std::string> restrict() const;
};

class ChangeAnimatorBoolParameter final : public ChangeAnimatorParameterBase {
public:
    bool value = false;
    QEL_DERIVED_FIELDS(ChangeAnimatorParameterBase, value)

    void onEvent() override { animator->setBool(parameterName, value); }
    AnimatorParameterType type() const override { return AnimatorParameterType::Bool; }
};

class ChangeAnimatorFloatParameter final : public ChangeAnimatorParameterBase {
public:
    float value = 0;
    bool isRelative = false;
    QEL_DERIVED_FIELDS(ChangeAnimatorParameterBase, value, isRelative)

    void onEvent() override {
        animator->setFloat(parameterName, isRelative ? animator->getFloat(parameterName) + value : value);
    }
    AnimatorParameterType type() const override { return AnimatorParameterType::Float; }
};

class ChangeAnimatorIntParameter final : public ChangeAnimatorParameterBase {
public:
    std::int32_t value = 0;
    bool isRelative = false;
    QEL_DERIVED_FIELDS(ChangeAnimatorParameterBase, value, isRelative)

    void onEvent() override {
        animator->setInteger(parameterName, isRelative ? animator->getInteger(parameterName) + value : value);
    }
    AnimatorParameterType type() const override { return AnimatorParameterType::Int; }
};

class ChangeAnimatorTriggerParameter final : public ChangeAnimatorParameterBase {
public:
    void onEvent() override { animator->setTrigger(parameterName); }
    AnimatorParameterType type() const override { return AnimatorParameterType::Trigger; }
};

} // namespace vrk
