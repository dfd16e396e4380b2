/*
 * Lets an engine object be released through the general disposal interface, by code that need not
 * know what it holds.
 */
#pragma once

#include "core/lifetime/disposable_interface.h"
#include "platform/engine/scene/object.h"
#include "toolkit/base.h"

namespace vrk {

/// Destroys an engine object when disposed.
class KestrumObjectDisposable final : public IDisposable<> {
public:
    explicit KestrumObjectDisposable(Handle<Object> object) : object_(object) {}

    void Dispose() override { destroy(object_); }

private:
    Handle<Object> object_;
};

// Dropping the returned pointer leaves the object alone; it takes a call of `Dispose` to destroy
// it.
inline DisposablePtr asDisposable(Handle<Object> object) { return std::make_shared<KestrumObjectDisposable>(object); }

} // namespace vrk
