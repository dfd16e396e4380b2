/*
 * Gives every object a slot that handles refer to by index and generation, and carries out
 * destruction in stages. `doom` only marks and queues; `dismantle` runs the object's own teardown,
 * which ends in `retire`. Retiring invalidates the handles at once but leaves the memory to
 * `collect`, so code still running inside the object can finish.
 */
#include "platform/engine/scene/object.h"

#include "core/text/format.h"

namespace kestrum {

struct ObjectTable::State {
    std::vector<ObjectId::Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<ObjectId> doomed;
    std::vector<Object*> retired;
};

std::string ObjectId::ToString() const { return exists() ? object()->ToString() : "null"; }

void ObjectId::failAccess(const std::type_info& type) const {
    if (isNull()) fail<NullReferenceException>("The reference to a {0} is not set.", typeName(type));
    fail<NullReferenceException>("The {0} has been destroyed but is still being used.", typeName(type));
}

Object::Object() : id_(ObjectTable::acquire(*this)) {}

Object::~Object() {
    // Retired objects have given up their slot already, and it may belong to another by now. The
    // release is for those deleted directly, as when a derived constructor throws.
    if (id_.object() == this) ObjectTable::release(id_);
}

std::string Object::ToString() const { return format("{0} ({1})", name(), typeName(typeid(*this))); }

void Object::dismantle() { ObjectTable::retire(*this); }

void destroy(Handle<Object> object) {
    if (object) ObjectTable::doom(*object);
}

void destroyImmediate(Handle<Object> object) {
    if (object) ObjectTable::dismantle(*object);
}

ObjectTable::State& ObjectTable::state() {
    static auto& instance = *new State;
    return instance;
}

ObjectId ObjectTable::acquire(Object& object) {
    auto& table = state();
    if (table.freeSlots.empty()) {
        table.freeSlots.push_back(static_cast<uint32_t>(table.slots.size()));
        table.slots.push_back({nullptr, 1});
        // The vector may have moved its storage.
        ObjectId::slots_ = table.slots.data();
    }
    ObjectId handle;
    handle.index_ = table.freeSlots.back();
    handle.generation_ = table.slots[handle.index_].generation;
    table.freeSlots.pop_back();
    table.slots[handle.index_].object = &object;
    return handle;
}

void ObjectTable::release(ObjectId handle) {
    auto& slot = state().slots[handle.index_];
    slot.object = nullptr;
    // A slot whose generations have run out is never used again.
    if (++slot.generation != 0) state().freeSlots.push_back(handle.index_);
}

std::vector<ObjectId> ObjectTable::all() {
    std::vector<ObjectId> handles;
    for (const auto& slot : state().slots) {
        if (slot.object) handles.push_back(slot.object->id_);
    }
    return handles;
}

void ObjectTable::doom(Object& object) {
    // Components of a doomed node are marked too, so destroying one separately adds nothing to the
    // queue.
    if (object.doomed_) return;
    object.markDoomed();
    state().doomed.push_back(object.id_);
}

void ObjectTable::dismantle(Object& object) {
    if (object.dismantling_) return;
    object.markDoomed();
    // Set before the teardown, whose callbacks may destroy the same object again.
    object.dismantling_ = true;
    object.dismantle();
}

void ObjectTable::retire(Object& object) {
    // A second call finds the handle dead, which prevents a double delete.
    if (object.id_.object() != &object) return;
    release(object.id_);
    state().retired.push_back(&object);
}

void ObjectTable::replace(Object& old, Object& replacement) {
    // Existing handles to `old` now lead to the replacement. Those made to the replacement
    // beforehand die with `old`.
    std::swap(old.id_, replacement.id_);
    state().slots[old.id_.index_].object = &old;
    state().slots[replacement.id_.index_].object = &replacement;
    retire(old);
}

void ObjectTable::collect() {
    auto& table = state();
    // Callbacks and destructors may destroy further objects.
    while (!table.doomed.empty() || !table.retired.empty()) {
        // By index, since dismantling may doom more objects and reallocate the queue.
        for (size_t i = 0; i < table.doomed.size(); ++i) {
            if (auto* object = table.doomed[i].object()) dismantle(*object);
        }
        table.doomed.clear();
        for (size_t i = 0; i < table.retired.size(); ++i) delete table.retired[i];
        table.retired.clear();
    }
}

} // namespace kestrum
