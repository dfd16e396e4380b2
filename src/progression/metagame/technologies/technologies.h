#pragma once

#include <array>
#include <functional>

#include "progression/metagame/technologies/editor_tools.h"
#include "progression/metagame/technologies/technology.h"
#include "sim/values/qguid.h"

namespace game {

/// The index of a row of a skill tree, from 0.
struct TechFloor {
    std::uint32_t floor = 0;
    QEL_RECORD(TechFloor, floor)

    auto operator<=>(const TechFloor& other) const { return floor <=> other.floor; }
    /// At most the largest signed number.
    std::int32_t asInt() const { return static_cast<std::int32_t>(std::min<std::uint32_t>(floor, INT32_MAX)); }
    std::string asString() const { return toText(floor); }
};

/// A number of technologies.
struct TechNo {
    std::uint32_t no = 0;
    QEL_RECORD(TechNo, no)

    TechNo operator+(std::uint32_t more) const { return {no + more}; }
};

/// A slot's place in its row.
enum class TechRow : std::uint8_t { _0, _1, _2 };
QEL_ENUM_NAMES(TechRow, _0, _1, _2)

struct TechnologySlot {
    /// The key under which a player's state records the slot.
    QGuid guid;
    bool forceUnlockFirst = false;
    Technology technology;

    /// A technology, whose map may also hold `guid` and `forceUnlockFirst`.
    void readField(const AssetNode& node, const FieldContext& context);
};

/// One floor of a skill tree. The first slot is the default; the others are bought with research tokens.
struct TechnologySlots {
    TechnologySlot slot1, slot2, slot3;
    /// Its unlocked technologies may act together.
    bool canBeAdditive = true;
    QEL_FIELDS(required(slot1), required(slot2), required(slot3), canBeAdditive)

    const TechnologySlot& operator[](TechRow row) const;
    std::array<const TechnologySlot*, 3> slots() const { return {&slot1, &slot2, &slot3}; }
    /// 0 to 2: the first slot is never counted.
    std::uint32_t unlockedCount(const std::function<bool(QGuid)>& isUnlocked) const;
};

struct TechnologiesSelected {
    /// In the order of their selection, which decides between variants.
    std::vector<Technology> technologies;

    TechnologyValues values() const;
};

namespace data {

/// The skill tree of a character or a ranged weapon.
struct Technologies {
    using EditorTools = TechnologiesEditorTools;

    std::vector<TechnologySlots> levels;
    EditorTools::TypeDistribution editor__distribution;

    /// The first slot of each row.
    TechnologiesSelected defaultTechs() const;
    /// Gives each slot without a guid the one that stands for its place in the tree of `ownerGuid`.
    void deriveMissingGuids(std::string_view ownerGuid);

    /// A list of rows, or `{levels: [rows], editor__distribution: {Damage: {...}}}`.
    void readField(const AssetNode& node, const FieldContext& context);
};

} // namespace data
} // namespace game
