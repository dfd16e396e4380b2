#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/values/option.h"

namespace qel::lib {

class JsonNode;
class JsonObject;
using JsonList = std::vector<JsonNode>;
using JsonListPtr = std::shared_ptr<const JsonList>;
using JsonObjectPtr = std::shared_ptr<const JsonObject>;

/// An immutable JSON value. Copies share texts, lists and objects.
class JsonNode {
public:
    /// The reader makes `Signed` only of numbers with a minus sign, and never `Float`.
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Double, Float, Text, List, Object };

    JsonNode() = default;
    JsonNode(std::nullptr_t) {}
    JsonNode(std::string text);
    JsonNode(std::string_view text) : JsonNode(std::string(text)) {}
    JsonNode(const char* text) : JsonNode(std::string(text)) {}
    JsonNode(JsonList list);
    JsonNode(JsonObject object);
    JsonNode(JsonListPtr list);
    JsonNode(JsonObjectPtr object);

    template <class T>
    requires std::is_arithmetic_v<T> JsonNode(T value) {
        if constexpr (std::is_same_v<T, char>) {
            *this = std::string(1, value);
        } else if constexpr (std::is_floating_point_v<T>) {
            kind_ = std::is_same_v<T, float> ? Kind::Float : Kind::Double;
            real_ = value;
        } else {
            kind_ = std::is_same_v<T, bool> ? Kind::Bool : std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned;
            bits_ = static_cast<std::uint64_t>(value);
        }
    }

    /// Any value: an empty `Option` is null, a sequence of pairs an object, another sequence a list, and what has no
    /// JSON form its text.
    template <class T>
    static JsonNode from(const T& value);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }

    // Each is empty or null for a node of another kind.
    Option<bool> asBool() const { return kind_ == Kind::Bool ? some(bits_ != 0) : None; }
    Option<std::uint64_t> asUnsigned() const { return kind_ == Kind::Unsigned ? some(bits_) : None; }
    Option<std::int64_t> asSigned() const { return kind_ == Kind::Signed ? some(std::int64_t(bits_)) : None; }
    Option<double> asReal() const { return kind_ == Kind::Double || kind_ == Kind::Float ? some(real_) : None; }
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

private:
    template <class T>
    const T* held(Kind kind) const {
        return kind_ == kind ? static_cast<const T*>(shared_.get()) : nullptr;
    }

    Kind kind_ = Kind::Null;
    union {
        std::uint64_t bits_ = 0;
        double real_;
    };
    std::shared_ptr<const void> shared_;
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

    /// A known key keeps its place.
    JsonObject& set(std::string key, JsonNode value);
    const JsonNode* find(std::string_view key) const;

    std::size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }
    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

private:
    std::size_t slotOf(std::string_view key) const;
    void indexLastMember();

    std::vector<JsonMember> members_;
    /// Open addressing: a member's position plus one, or 0. Small objects go without.
    std::vector<std::uint32_t> slots_;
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
