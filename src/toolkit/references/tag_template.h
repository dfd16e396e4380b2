#pragma once

#include "core/functional/lazy.h"
#include "platform/engine/scene/node.h"
#include "toolkit/base.h"

namespace kestrum {
class ParticleSystem;
class RectTransform;
} // namespace kestrum

namespace vrk {

/// A template that is there to be cloned, named by its node or by one of its components. Files write it as a handle.
template <class A = void>
class TagTemplate {
    Handle<A> source_;

public:
    QEL_FIELDS(storedAs(source_, "template"))

    TagTemplate() = default;
    explicit TagTemplate(Handle<A> source) : source_(source) {}

    Handle<A> template_() const { return source_; }
    explicit operator bool() const { return source_.exists(); }

    Handle<A> instantiate(Handle<Transform> parent = nullptr) const {
        return kestrum::instantiate(source_, parent ? &parent->node() : nullptr);
    }
    /// What `mapper` makes of a new clone.
    template <class F>
    auto instantiate(Handle<Transform> parent, F&& mapper) const {
        return mapper(instantiate(parent));
    }
    /// The same, put off until the value is first read.
    template <class F>
    auto lazyMap(Handle<Transform> parent, F mapper) const {
        return Lazy::a([self = *this, parent, mapper] { return self.instantiate(parent, mapper); });
    }
    template <class Base>
    TagTemplate<Base> upcastTemplate() const {
        return TagTemplate<Base>(source_);
    }

    bool operator==(const TagTemplate&) const = default;
    std::int32_t GetHashCode() const { return source_ ? source_.GetHashCode() : 0; }
    std::string ToString() const { return "TagTemplate(_template: " + source_.ToString() + ")"; }

    void readField(const AssetNode& node, const FieldContext& context) { source_.readField(node, context); }
};

template <>
class TagTemplate<> {
public:
    template <class A>
    static TagTemplate<A> a(Handle<A> source) {
        return TagTemplate<A>(source);
    }
};

using SceneNodeTemplate = TagTemplate<SceneNode>;
using TransformTemplate = TagTemplate<Transform>;
using RectTransformTemplate = TagTemplate<RectTransform>;
using ParticleSystemTemplate = TagTemplate<ParticleSystem>;

} // namespace vrk
