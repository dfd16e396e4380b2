#pragma once

#include <utility>
#include <vector>

#include "core/fields/fields.h"
#include "platform/engine/scene/handle.h"

namespace kestrum {

/// The base of nodes, components, scenes and assets. The engine owns them; everyone else holds a `Handle`.
/// Main thread only.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectId id() const { return id_; }
    /// `destroy` was called; it may still exist until the end of the frame.
    bool isDoomed() const { return doomed_; }

    virtual const std::string& name() const { return name_; }
    virtual void setName(std::string name) { name_ = std::move(name); }
    /// "name (Type)".
    virtual std::string ToString() const;

    /// Runs once the fields were read from a file or copied from an original, before any other callback.
    /// Templates get it too, so it should only derive values from the fields.
    virtual void onLoaded() {}

protected:
    Object();

private:
    friend class ObjectTable;
    /// Runs the last callbacks, then hands the object and all it owns to `ObjectTable::retire`.
    virtual void dismantle();
    virtual void markDoomed() { doomed_ = true; }

    ObjectId id_;
    std::string name_;
    bool doomed_ = false;
    bool dismantling_ = false;
};

/// Makes an asset (not a node or component) that lives until it is destroyed. See `Owned` for a scoped one.
template <std::derived_from<Object> T, class... Args>
Handle<T> create(Args&&... args) {
    return new T(std::forward<Args>(args)...);
}

/// Destroys the object at the end of the frame; until then it gets no frame callbacks. Ignores what does not exist.
void destroy(Handle<Object> object);
/// Destroys it inside the call. Its memory stays until the end of the frame, so a component may destroy itself.
void destroyImmediate(Handle<Object> object);

/// A reference that destroys its object when it goes or is replaced.
template <class T>
class Owned : public Handle<T> {
public:
    Owned() = default;
    Owned(Handle<T> object) : Handle<T>(object) {}
    Owned(Owned&& other) noexcept : Handle<T>(other.release()) {}
    Owned& operator=(Owned other) noexcept {
        std::swap<ObjectId>(*this, other);
        return *this;
    }
    ~Owned() { destroy(Handle<Object>::unchecked(*this)); }

    Handle<T> release() { return std::exchange<Handle<T>>(*this, nullptr); }
};

/// The slots behind handles, and the queues of destruction. For the engine's own use.
class ObjectTable {
public:
    static std::vector<ObjectId> all();
    static void doom(Object& object);
    static void markDoomed(Object& object) { object.markDoomed(); }
    static void setDoomed(Object& object) { object.doomed_ = true; }
    static void dismantle(Object& object);
    /// Kills the object's handles and frees it at the next `collect`.
    static void retire(Object& object);
    /// Retires `old`, whose handles then name `replacement`.
    static void replace(Object& old, Object& replacement);
    /// Dismantles the doomed and frees the retired.
    static void collect();

private:
    friend class Object;
    struct State;
    static State& state();
    static ObjectId acquire(Object& object);
    static void release(ObjectId handle);
};

/// Every existing `T`, templates and assets included. It walks all objects.
template <class T>
std::vector<Handle<T>> findAllObjects() {
    std::vector<Handle<T>> found;
    for (const ObjectId handle : ObjectTable::all()) {
        if (dynamic_cast<T*>(handle.object())) found.push_back(Handle<T>::unchecked(handle));
    }
    return found;
}

} // namespace kestrum
