#pragma once

#include "core/data/forward.h"
#include "platform/lockstep/stream/bytes.h"
#include "sim/values/links.h"
#include "sim/values/qguid.h"

// Numbers and ids of a match description, each with a type of its own so that they cannot be mixed up.

namespace detrix {

/// A player's level, counted from 0.
struct Level {
    std::uint32_t level = 0;

    constexpr Level() = default;
    constexpr explicit Level(std::uint32_t level) : level(level) {}
    /// At most the largest signed number.
    constexpr operator std::int32_t() const { return level > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(level); }

    constexpr std::uint32_t oneBased() const { return level + 1; }
    /// Compares the signed numbers; `other` wins a tie.
    constexpr Level min(Level other) const { return std::int32_t{*this} < std::int32_t{other} ? *this : other; }

    static const ConfigParser<Level>& parser();
    static const ISerializedRW<Level>& rw();

    auto operator<=>(const Level&) const = default;
    std::int32_t GetHashCode() const { return hashOf(level); }
    std::string ToString() const { return format("Level({0})", level); }
};

/// A matchmaking rating.
struct MMR {
    std::int32_t mmr = 0;

    /// 1250 to 1749, for participants without a rating. Not deterministic: never for use inside a step.
    static MMR random();

    std::string asString() const { return toText(mmr); }

    static const ConfigParser<MMR>& parser();
    static const ISerializedRW<MMR>& rw();

    bool operator==(const MMR&) const = default;
    std::int32_t GetHashCode() const { return mmr; }
    std::string ToString() const { return format("MMR({0})", mmr); }
};

/// An index into a `BotDifficultyData`, clamped where it is used.
struct BotDifficulty {
    std::uint16_t botDifficulty = 0;

    constexpr BotDifficulty() = default;
    constexpr explicit BotDifficulty(std::uint16_t botDifficulty) : botDifficulty(botDifficulty) {}
    constexpr operator std::int32_t() const { return botDifficulty; }

    static const ConfigParser<BotDifficulty>& parser();
    static const ISerializedRW<BotDifficulty>& rw();

    auto operator<=>(const BotDifficulty&) const = default;
    std::int32_t GetHashCode() const { return botDifficulty; }
    std::string ToString() const { return format("BotDifficulty({0})", botDifficulty); }
};

struct RngSeed {
    std::int32_t seed = 0;

    /// Always positive.
    static RngSeed random(const Rng& rng);
    static const ConfigParser<RngSeed>& parser();

    bool operator==(const RngSeed&) const = default;
    std::int32_t GetHashCode() const { return seed; }
    std::string ToString() const { return format("RngSeed({0})", seed); }
};

/// Random bytes by which a joining client shows that it is the user whom the match expects.
struct Nonce {
    Bytes bytes;

    /// For a local match.
    static Nonce random();

    /// The SHA-256 digest, which is all that a match description holds.
    Bytes hash() const;
    void Serialize(BitStream& stream);

    bool operator==(const Nonce&) const = default;
    std::string ToString() const;
};

/// The id of a character or a ranged weapon in a player's inventory.
class UpgradableGuid {
public:
    UpgradableGuid() : UpgradableGuid(QGuid()) {}
    explicit UpgradableGuid(QGuid guid) : guid_(guid), asString_(guid.asString()) {}
    UpgradableGuid(const CharacterDataLink& character) : UpgradableGuid(fromString(character.guid)) {}
    UpgradableGuid(const RangedWeaponDataLink& weapon) : UpgradableGuid(fromString(weapon.guid)) {}

    /// Throws for a text that is no guid.
    static UpgradableGuid fromString(std::string_view text);

    QGuid guid() const { return guid_; }
    const std::string& asString() const { return asString_; }

    bool operator==(const UpgradableGuid& other) const { return guid_ == other.guid_; }
    std::int32_t GetHashCode() const { return guid_.GetHashCode(); }
    std::string ToString() const { return asString_; }

private:
    QGuid guid_;
    std::string asString_;
};

/// A character and the skin items it wears.
struct SkinData {
    CharacterDataLink character;
    std::vector<QGuid> skinItems;

    bool operator==(const SkinData&) const = default;
    std::string ToString() const;
};

} // namespace detrix
