#pragma once

#include "core/fields/asset_node.h"
#include "core/fields/fields.h"
#include "platform/engine/scene/handle.h"
#include "progression/base.h"

namespace game {

/// The untyped part of `Deferred`.
class DeferredObject {
public:
    /// Whether it names anything. This loads nothing.
    explicit operator bool() const { return !source_.isNull() || loaded_.exists(); }
    /// Whether it has been loaded, and is still there.
    bool isLoaded() const { return loaded_.exists(); }

    /// A path, which must exist, or an asset or template written in place.
    void readField(const AssetNode& node, const FieldContext& context);

protected:
    static const FieldContext& context();

    AssetNode source_;
    mutable ObjectId loaded_;
};

/// A template or an asset that is loaded when it is first used, so that data may name every view and sound in the game
/// and still load at once. `T` may be incomplete until then.
template <class T>
class Deferred : public DeferredObject {
public:
    Deferred() = default;
    Deferred(Handle<T> loaded) { loaded_ = loaded; }

    /// Null when it names nothing. Throws `AssetException` for a broken file or one of another class.
    Handle<T> get() const {
        if (!loaded_.exists() && !source_.isNull()) {
            Handle<T> handle;
            handle.readField(source_, context());
            loaded_ = handle;
        }
        return Handle<T>::unchecked(loaded_);
    }
    operator Handle<T>() const { return get(); }
    T* operator->() const { return get().operator->(); }
    T& operator*() const { return *get(); }
};

} // namespace game
