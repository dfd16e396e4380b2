/*
 * Gives typed reads and writes over the raw bytes that a character keeps in the frame. A value is
 * looked up by its key and its type tag together; tryGet and set copy it in or out, at the place
 * that find or create returns. Reading an empty or unwritten key gives None, and the IfValidKey
 * setters skip an empty key.
 */
#pragma once

#include <cstring>
#include <string_view>

#include "sim/state/frame.h"

namespace detrix {

// The number of the type is written into the entry and must match on lookup, so a key stored as
// Byte is not found as Boolean. Changing the order here changes what stored entries mean.
enum class AIBlackboardValueType : uint8_t { Boolean, Byte, Integer, FP, Vector2, Vector3, EntityRef };

// Kept on the board as a byte: None is 0, Position is 1 and Entity is 2.
enum class BlackboardTargetType : uint8_t { None, Position, Entity };
QEL_ENUM_NAMES(BlackboardTargetType, None, Position, Entity)

/// The tag under which values of type `A` are stored.
template <class A>
struct AIBlackboardValueKey {
    AIBlackboardValueType type;
};

namespace AIBlackboardValueKeys {
// The underscore is needed because bool is a keyword, as is int below.
inline constexpr AIBlackboardValueKey<bool> bool_{AIBlackboardValueType::Boolean};
inline constexpr AIBlackboardValueKey<uint8_t> byte_{AIBlackboardValueType::Byte};
inline constexpr AIBlackboardValueKey<int32_t> int_{AIBlackboardValueType::Integer};
inline constexpr AIBlackboardValueKey<FP> fp{AIBlackboardValueType::FP};
inline constexpr AIBlackboardValueKey<FPVector2> vector2{AIBlackboardValueType::Vector2};
inline constexpr AIBlackboardValueKey<FPVector3> vector3{AIBlackboardValueType::Vector3};
inline constexpr AIBlackboardValueKey<EntityRef> entityRef{AIBlackboardValueType::EntityRef};
} // namespace AIBlackboardValueKeys

/// An empty key switches its read or write off.
constexpr bool isValidKey(std::string_view key) { return !key.empty(); }
/// How log lines name a key.
inline std::string keyText(const std::string& key) { return "AIBlackboardValueKey(" + key + ")"; }

/// A view of the named values that one character keeps in the frame. A name holds one value of each type.
class Blackboard {
public:
    // Holds references into the frame's data, so a view must not outlive the frame or the owner.
    // They are also what lets the const methods write.
    Blackboard(Frame& f, Character& owner) : component_(owner.blackboard), memory_(f.blackboardMemory(owner)) {}

    template <class A>
    Option<A> tryGet(AIBlackboardValueKey<A> kind, std::string_view key) const {
        const std::byte* stored = isValidKey(key) ? find(kind.type, key) : nullptr;
        if (!stored) return None;
        A value;
        // Copied and not read through a cast pointer, because values are packed without padding:
        // an int32_t stored after a single bool starts at offset 1.
        std::memcpy(&value, stored, sizeof value);
        return some(value);
    }

    template <class A>
    A getOrElse(AIBlackboardValueKey<A> kind, std::string_view key, A orElse) const {
        return tryGet(kind, key).getOrElse(orElse);
    }

    /// Takes any key. Throws when the board is full.
    template <class A>
    void set(AIBlackboardValueKey<A> kind, std::string_view key, A value) const {
        std::byte* stored = find(kind.type, key);
        // An overwrite reuses the old bytes and takes no new room. Calling create only when find
        // fails keeps one entry for each pair of key and type.
        std::memcpy(stored ? stored : create(kind.type, key, sizeof value), &value, sizeof value);
    }

    Option<EntityRef> tryEntityRef(std::string_view key) const { return tryGet(AIBlackboardValueKeys::entityRef, key); }
    Option<FPVector2> tryVector2(std::string_view key) const { return tryGet(AIBlackboardValueKeys::vector2, key); }
    Option<uint8_t> tryByte(std::string_view key) const { return tryGet(AIBlackboardValueKeys::byte_, key); }
    Option<bool> tryBool(std::string_view key) const { return tryGet(AIBlackboardValueKeys::bool_, key); }
    // The fallback serves an empty key and a missing value alike, while a stored false is returned
    // as false.
    bool getBoolOrElse(std::string_view key, bool orElse) const {
        return getOrElse(AIBlackboardValueKeys::bool_, key, orElse);
    }

    template <class Enum>
    Option<Enum> tryByteEnum(std::string_view key) const {
        // The cast takes any byte, so callers have to handle numbers outside the enum.
        return tryByte(key).map([](uint8_t value) { return static_cast<Enum>(value); });
    }
    Option<BlackboardTargetType> tryBlackboardTargetType(std::string_view key) const {
        return tryByteEnum<BlackboardTargetType>(key);
    }

    bool setBoolIfValidKey(std::string_view key, bool value) const {
        return setIfValidKey(AIBlackboardValueKeys::bool_, key, value);
    }
    bool setEntityRefIfValidKey(std::string_view key, EntityRef value) const {
        return setIfValidKey(AIBlackboardValueKeys::entityRef, key, value);
    }

private:
    template <class A>
    bool setIfValidKey(AIBlackboardValueKey<A> kind, std::string_view key, A value) const {
        if (isValidKey(key)) set(kind, key, value);
        // Tells whether the key was usable, not whether the value changed. A full board does not
        // return false but throws from set.
        return isValidKey(key);
    }

    std::byte* find(AIBlackboardValueType type, std::string_view key) const;
    std::byte* create(AIBlackboardValueType type, std::string_view key, size_t size) const;

    AIBlackboardComponent& component_;
    BlackboardMemory& memory_;
};

} // namespace detrix
