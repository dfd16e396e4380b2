#pragma once

#include <variant>

#include "progression/data/deferred.h"
#include "progression/data/view_fwd.h"
#include "progression/metagame/technologies/technology_type.h"
#include "sim/data/match/technology_values.h"

namespace game {

using TechnologyIconTemplate = Deferred<TechnologyIcon>;
struct DescriptionTemplate;

/// One node of a skill tree: one change of one kind. Only the value that fits the kind has a meaning.
struct Technology {
    /// What the catalogue knows of a kind.
    struct Meta {
        enum class Kind : std::uint8_t { Percentage, UShort, Bool, ThreeA };
        QEL_NESTED_ENUM_NAMES(Kind, Percentage, UShort, Bool, ThreeA)
        /// In the order of `Kind`.
        using Field = std::variant<detrix::Percentage TechnologyValues::*, std::uint16_t TechnologyValues::*,
                                   bool TechnologyValues::*, ThreeAType TechnologyValues::*>;

        /// The one value that a technology of this kind sets.
        Field field;
        /// The entry of `TechnologyIcons`; empty when each technology brings its own icon.
        std::string iconName;

        Kind kind() const { return static_cast<Kind>(field.index()); }
        bool isPercentage() const { return kind() == Kind::Percentage; }
        bool isUShort() const { return kind() == Kind::UShort; }
        bool isBool() const { return kind() == Kind::Bool; }
        bool isThreeA() const { return kind() == Kind::ThreeA; }
    };

    TechnologyType type = TechnologyType::ProjectileSpeed;
    detrix::Percentage percentageValue;
    /// A switch is on unless this is 0.
    std::uint16_t ushortValue = 0;
    ThreeAType threeAValue = ThreeAType::A;
    TechnologyIconTemplate iconTemplate;

    /// Throws `KeyNotFoundException` for `UNUSED`, as does everything below that depends on the kind.
    static const Meta& metaFor(TechnologyType type);
    const Meta& meta() const { return metaFor(type); }

    bool boolValue() const { return ushortValue != 0; }
    /// Whole percent, halves to even.
    std::int32_t percentageInt() const;

    /// The empty values with this technology's one field set.
    TechnologyValues values() const;
    /// The total of two technologies of one kind.
    Technology withAddedNumberValues(const Technology& other) const;

    /// "15%" or "20"; none for a switch or a variant.
    Option<std::string> numberText() const;
    /// The value of any kind.
    std::string editorNumberText() const;
    /// A number kind fills the template with its number text ("?" without one), plural unless the number is 1; a
    /// switch or a variant gives the template as it stands.
    std::string description(const DescriptionTemplate& descriptionTemplate) const;

    /// `MoveSpeed 5%`, `MaxHealth 10`, `HomingEffect true`, `RangedWeaponImpact B`; or a map with that text under
    /// `effect` and an `iconTemplate`.
    void readField(const AssetNode& node, const FieldContext& context);
};

} // namespace game
