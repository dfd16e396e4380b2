/*
 * Implements the shared JSON value and its object type. Texts, lists and objects sit in counted
 * boxes, on the heap or in a document's arena, and the last sharer to let go destroys the box. An
 * object keeps its members in insertion order in `members_`; past a small size, `slots_` adds a
 * hash index holding each member's position plus one, with 0 for a free slot. Both ways of filling
 * an object keep keys unique, which lookup and comparison rely on.
 */
#include "core/json/json_node.h"

#include <algorithm>
#include <bit>

#include "core/json/json.h"
#include "core/json/token_masking.h"

namespace qel::lib {
namespace {

// Up to eight members are searched one by one; the ninth brings in the index.
constexpr std::size_t maxUnindexedMembers = 8;

bool sameMembers(const JsonObject& a, const JsonObject& b) {
    // Keys are unique, so equal sizes and a match for each member of `a` prove equality in any
    // order. A member holding null does not equal a missing one.
    return a.size() == b.size() && std::ranges::all_of(a, [&](const JsonMember& member) {
               const auto* other = b.find(member.Key);
               return other && *other == member.Value;
           });
}

} // namespace

JsonNode::JsonNode(std::string text) : JsonNode(Kind::Text, std::move(text)) {}

JsonNode::JsonNode(JsonList list) : JsonNode(Kind::List, std::move(list)) {}

JsonNode::JsonNode(JsonObject object) : JsonNode(Kind::Object, std::move(object)) {}

template <class T>
JsonNode::JsonNode(Kind kind, T&& value, JsonArena& arena) : kind_(kind) {
    auto* box = new (arena.allocate(sizeof(Box<T>), alignof(Box<T>))) Box<T>(std::move(value));
    box->arena = &arena;
    // Each box in the arena counts as one holder, paid back by the `release` in `destroy`.
    arena.hold();
    payload_.box = box;
}

JsonNode::JsonNode(std::string text, JsonArena& arena) : JsonNode(Kind::Text, std::move(text), arena) {}

JsonNode::JsonNode(JsonList list, JsonArena& arena) : JsonNode(Kind::List, std::move(list), arena) {}

JsonNode::JsonNode(JsonObject object, JsonArena& arena) : JsonNode(Kind::Object, std::move(object), arena) {}

JsonNode::JsonNode(JsonListPtr list) : JsonNode(std::move(list.node_)) {}

JsonNode::JsonNode(JsonObjectPtr object) : JsonNode(std::move(object.node_)) {}

// Shares the box instead of copying the list; a node of another kind gives a null pointer.
JsonListPtr JsonNode::sharedList() const { return JsonListPtr(asList() ? *this : JsonNode()); }

JsonObjectPtr JsonNode::sharedObject() const { return JsonObjectPtr(asObject() ? *this : JsonNode()); }

void JsonNode::release() noexcept {
    // Valid just for a text, list or object, as other kinds have no box. Acquire-release order
    // lets the last sharer see what the others did before it destroys the value.
    if (payload_.box->sharers.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    switch (kind_) {
        case Kind::Text: return destroy<std::string>();
        case Kind::List: return destroy<JsonList>();
        default: return destroy<JsonObject>();
    }
}

template <class T>
void JsonNode::destroy() noexcept {
    auto* box = static_cast<Box<T>*>(payload_.box);
    if (auto* arena = box->arena) {
        // The box lies in the arena's memory, so its destructor must run before `release`, which
        // may free that memory. For the same reason `arena` is read out first.
        box->~Box<T>();
        arena->release();
    } else {
        delete box;
    }
}

bool JsonNode::operator==(const JsonNode& other) const {
    // Numbers of different kinds differ, so an unsigned 1 is not equal to a double 1.0.
    if (kind_ != other.kind_) return false;
    switch (kind_) {
        case Kind::Double:
        case Kind::Float: return equals(payload_.real, other.payload_.real);
        case Kind::Text: return *asText() == *other.asText();
        case Kind::List: return *asList() == *other.asList();
        case Kind::Object: return sameMembers(*asObject(), *other.asObject());
        default: return payload_.bits == other.payload_.bits;
    }
}

int JsonNode::GetHashCode() const {
    switch (kind_) {
        case Kind::Double:
        case Kind::Float: return hashOf(payload_.real);
        case Kind::Text: return hashOf(*asText());
        // Size alone is a cheap hash that agrees with equality: `[1,2]` and `[3,4]` collide and
        // are told apart by `==`. For objects it also ignores member order, as `==` does.
        case Kind::List: return hashOf(asList()->size());
        case Kind::Object: return hashOf(asObject()->size());
        default: return hashOf(payload_.bits);
    }
}

std::string JsonNode::ToString() const {
    if (isNull()) return {};
    // A text comes back bare, without the quotes and escapes of JSON.
    if (kind_ == Kind::Text) return *asText();
    if (kind_ == Kind::Bool) return toText(payload_.bits != 0);
    return maskTokens(Json::Serialize(*this));
}

std::string JsonNode::typeName() const {
    switch (kind_) {
        case Kind::Null: return "null";
        // The `lib::` is needed because this method's own name hides the function template.
        case Kind::Bool: return lib::typeName<bool>();
        case Kind::Unsigned: return lib::typeName<std::uint64_t>();
        case Kind::Signed: return lib::typeName<std::int64_t>();
        case Kind::Double: return lib::typeName<double>();
        case Kind::Float: return lib::typeName<float>();
        case Kind::Text: return lib::typeName<std::string>();
        case Kind::List: return lib::typeName<JsonList>();
        case Kind::Object: return lib::typeName<JsonObject>();
    }
    throwUnreachable();
}

std::string JsonMember::ToString() const {
    return format("[{0}, {1}]", Key, isTokenName(Key) ? std::string(tokenMask) : Value.ToString());
}

JsonObject::JsonObject(std::initializer_list<JsonMember> members) {
    // A repeated key keeps its first position and takes the last value.
    for (const auto& member : members) set(member.Key, member.Value);
}

JsonObject::JsonObject(std::span<JsonMember> members, JsonArena& arena) : JsonObject(arena) {
    // Room for all is taken at once, since an arena does not take back the storage that a growing
    // vector leaves behind.
    members_.reserve(members.size());
    // Sized once for them all, at the least size that `set` keeps.
    if (members.size() > maxUnindexedMembers) slots_.assign(std::bit_ceil(members.size() * 2), 0);
    for (auto& member : members) {
        if (slots_.empty()) {
            const auto known = std::ranges::find(members_, member.Key, &JsonMember::Key);
            if (known == members_.end()) {
                members_.push_back(std::move(member));
            } else {
                known->Value = std::move(member.Value);
            }
            continue;
        }
        // Refers into `slots_`, so it stays valid while `members_` grows. It is written after the
        // push, when the size equals the new position plus one.
        auto& slot = slots_[slotOf(member.Key)];
        if (slot == 0) {
            members_.push_back(std::move(member));
            slot = static_cast<std::uint32_t>(members_.size());
        } else {
            members_[slot - 1].Value = std::move(member.Value);
        }
    }
    // Repeated keys may leave no more than `set` looks through, and `set` indexes only past that.
    if (members_.size() <= maxUnindexedMembers) slots_ = {};
}

JsonObject& JsonObject::set(std::string key, JsonNode value) {
    if (const auto* known = find(key)) {
        // The object itself is not const here, so the cast is allowed. Position and index stay as
        // they are.
        const_cast<JsonNode&>(*known) = std::move(value);
        return *this;
    }
    if (members_.capacity() == 0) members_.reserve(maxUnindexedMembers / 2);
    // May move the members, so pointers from an earlier `find` must not be kept across `set`.
    members_.push_back({std::move(key), std::move(value)});
    if (members_.size() > maxUnindexedMembers) indexLastMember();
    return *this;
}

const JsonNode* JsonObject::find(std::string_view key) const {
    if (slots_.empty()) {
        const auto found = std::ranges::find(members_, key, &JsonMember::Key);
        return found == members_.end() ? nullptr : &found->Value;
    }
    // Null means no such key; a key whose value is null still gives a pointer.
    const auto position = slots_[slotOf(key)];
    return position == 0 ? nullptr : &members_[position - 1].Value;
}

std::size_t JsonObject::slotOf(std::string_view key) const {
    // The slot count is a power of two, so the mask replaces a division: with 32 slots it is 31,
    // and a probe past slot 31 wraps to 0. The search ends at the key or at a free slot, and at
    // least half the slots are kept free.
    const auto mask = slots_.size() - 1;
    auto slot = std::hash<std::string_view>()(key) & mask;
    while (slots_[slot] != 0 && members_[slots_[slot] - 1].Key != key) slot = (slot + 1) & mask;
    return slot;
}

void JsonObject::indexLastMember() {
    auto first = members_.size() - 1;
    // The ninth member finds no slots, so bit_ceil(36) makes 64; the next rebuild comes at 33
    // members, with 256. A new size changes the mask and voids old slots, so indexing restarts
    // from the first member.
    if (members_.size() * 2 > slots_.size()) {
        slots_.assign(std::bit_ceil(members_.size() * 4), 0);
        first = 0;
    }
    for (auto i = first; i < members_.size(); ++i) slots_[slotOf(members_[i].Key)] = static_cast<std::uint32_t>(i + 1);
}

} // namespace qel::lib
