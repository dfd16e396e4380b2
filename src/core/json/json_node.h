#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/json_arena.h"
#include "core/values/option.h"

namespace qel::lib {

class JsonNode;
class JsonObject;
using JsonList = std::vector<JsonNode>;
template <class T>
class JsonShared;
using JsonListPtr = JsonShared<JsonList>;
using JsonObjectPtr = JsonShared<JsonObject>;

/// An immutable JSON value in 16 bytes. Copies share texts, lists and objects, each counted once in the box that holds
/// it, so that a document costs one allocation for each of them and none for its numbers.
class JsonNode {
public:
    /// The reader makes `Signed` only of numbers with a minus sign, and never `Float`.
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Double, Float, Text, List, Object };

    JsonNode() = default;
    JsonNode(std::nullptr_t) {}
    JsonNode(const JsonNode& other) noexcept : kind_(other.kind_), payload_(other.payload_) { share(); }
    JsonNode(JsonNode&& other) noexcept : kind_(std::exchange(other.kind_, Kind::Null)), payload_(other.payload_) {
        other.payload_.bits = 0;
    }
    JsonNode& operator=(const JsonNode& other) noexcept {
        JsonNode(other).swap(*this);
        return *this;
    }
    JsonNode& operator=(JsonNode&& other) noexcept {
        JsonNode(std::move(other)).swap(*this);
        return *this;
    }
    ~JsonNode() {
        if (kind_ >= Kind::Text) release();
    }
    JsonNode(std::string text);
    JsonNode(std::string_view text) : JsonNode(std::string(text)) {}
    JsonNode(const char* text) : JsonNode(std::string(text)) {}
    JsonNode(JsonList list);
    JsonNode(JsonObject object);
    /// Boxed in `arena`, for a reader that makes a whole document's nodes at once.
    JsonNode(std::string text, JsonArena& arena);
    JsonNode(JsonList list, JsonArena& arena);
    JsonNode(JsonObject object, JsonArena& arena);
    JsonNode(JsonListPtr list);
    JsonNode(JsonObjectPtr object);

    template <class T>
    requires std::is_arithmetic_v<T> JsonNode(T value) {
        if constexpr (std::is_same_v<T, char>) {
            *this = std::string(1, value);
        } else if constexpr (std::is_floating_point_v<T>) {
            kind_ = std::is_same_v<T, float> ? Kind::Float : Kind::Double;
            payload_.real = value;
        } else {
            kind_ = std::is_same_v<T, bool> ? Kind::Bool : std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned;
            payload_.bits = static_cast<std::uint64_t>(value);
        }
    }

    /// Any value: an empty `Option` is null, a sequence of pairs an object, another sequence a list, and what has no
    /// JSON form its text.
    template <class T>
    static JsonNode from(const T& value);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }

    // Each is empty or null for a node of another kind.
    Option<bool> asBool() const { return kind_ == Kind::Bool ? some(payload_.bits != 0) : None; }
    Option<std::uint64_t> asUnsigned() const { return kind_ == Kind::Unsigned ? some(payload_.bits) : None; }
    Option<std::int64_t> asSigned() const { return kind_ == Kind::Signed ? some(std::int64_t(payload_.bits)) : None; }
    Option<double> asReal() const { return kind_ == Kind::Double || kind_ == Kind::Float ? some(payload_.real) : None; }
    const std::string* asText() const { return held<std::string>(Kind::Text); }
    const JsonList* asList() const { return held<JsonList>(Kind::List); }
    const JsonObject* asObject() const { return held<JsonObject>(Kind::Object); }
    JsonListPtr sharedList() const;
    JsonObjectPtr sharedObject() const;

    /// Numbers are equal only within one kind; the order of an object's members does not count.
    bool operator==(const JsonNode& other) const;
    int GetHashCode() const;
    /// A text as it is; lists and objects as JSON with tokens masked.
    std::string ToString() const;
    /// The name of what it holds, for error texts.
    std::string typeName() const;

    void swap(JsonNode& other) noexcept {
        std::swap(kind_, other.kind_);
        std::swap(payload_, other.payload_);
    }

private:
    struct Counted {
        std::atomic<std::uint32_t> sharers{1};
        JsonArena* arena = nullptr;
    };
    template <class T>
    struct Box : Counted {
        explicit Box(T&& value) : value(std::move(value)) {}
        T value;
    };

    template <class T>
    JsonNode(Kind kind, T&& value) : kind_(kind), payload_{.box = new Box<T>(std::move(value))} {}
    template <class T>
    JsonNode(Kind kind, T&& value, JsonArena& arena);
    template <class T>
    void destroy() noexcept;

    template <class T>
    const T* held(Kind kind) const {
        return kind_ == kind ? &static_cast<const Box<T>*>(payload_.box)->value : nullptr;
    }

    void share() const {
        if (kind_ >= Kind::Text) payload_.box->sharers.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept;

    union Payload {
        std::uint64_t bits;
        double real;
        Counted* box;
    };

    Kind kind_ = Kind::Null;
    Payload payload_{.bits = 0};
};

struct JsonMember {
    std::string Key;
    JsonNode Value;

    /// `[key, value]`, with tokens masked.
    std::string ToString() const;
};

/// Members in the order in which they were first set.
class JsonObject {
public:
    JsonObject() = default;
    JsonObject(std::initializer_list<JsonMember> members);
    /// Its members live in `arena`: only for an object boxed there.
    explicit JsonObject(JsonArena& arena) : members_(JsonArenaAllocator<JsonMember>(&arena)) {}
    /// Takes `members` in their order, made at their count in `arena`, as `set` would one by one: of a key given twice,
    /// the last value in the first one's place.
    JsonObject(std::span<JsonMember> members, JsonArena& arena);

    /// A known key keeps its place.
    JsonObject& set(std::string key, JsonNode value);
    void reserve(std::size_t members) { members_.reserve(members); }
    const JsonNode* find(std::string_view key) const;

    std::size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }
    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

private:
    std::size_t slotOf(std::string_view key) const;
    void indexLastMember();

    std::vector<JsonMember, JsonArenaAllocator<JsonMember>> members_;
    /// Open addressing: a member's position plus one, or 0. Small objects go without.
    std::vector<std::uint32_t> slots_;
};

/// A node's list or object, shared as the node shares it; empty for a node of another kind.
template <class T>
class JsonShared {
public:
    JsonShared() = default;

    const T* get() const {
        if constexpr (std::is_same_v<T, JsonList>) {
            return node_.asList();
        } else {
            return node_.asObject();
        }
    }
    const T& operator*() const { return *get(); }
    const T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    friend class JsonNode;
    explicit JsonShared(JsonNode node) : node_(std::move(node)) {}

    JsonNode node_;
};

template <class T>
JsonNode JsonNode::from(const T& value) {
    if constexpr (std::is_convertible_v<const T&, JsonNode>) {
        return value;
    } else if constexpr (isOption<T>) {
        return value ? from(value.unsafeGet()) : JsonNode();
    } else if constexpr (
        requires { (*value.begin()).Key; } || requires { typename T::mapped_type; }) {
        JsonObject object;
        for (const auto& [key, member] : value) object.set(toText(key), from(member));
        return object;
    } else if constexpr (requires { value.begin(); }) {
        JsonList list;
        for (const auto& item : value) list.push_back(from(item));
        return list;
    } else if constexpr (requires { value.toDouble(); }) {
        return value.toDouble();
    } else {
        return toText(value);
    }
}

} // namespace qel::lib
