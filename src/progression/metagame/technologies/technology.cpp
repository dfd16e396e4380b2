/*
 * Turns an asset's text into a typed technology and that technology into game values or display
 * text. The kind from the catalogue steers nearly every step: it decides how the value is parsed,
 * which field of `TechnologyValues` is set and how the number is written.
 */
#include "progression/metagame/technologies/technology.h"

#include "core/fields/codecs.h"
#include "progression/metagame/technologies/description_template.h"

namespace game {
namespace {

using Kind = Technology::Meta::Kind;

void readEffect(Technology& technology, const AssetNode& node) {
    const std::string& text = node.scalar();
    const size_t space = text.find(' ');
    if (space == text.npos) node.failExpected("a kind and a value, such as 'MoveSpeed 5%'");
    // The type must be read first, because `meta()` below looks up the kind by it. "MoveSpeed 5%"
    // splits into "MoveSpeed" and "5%".
    readInto(technology.type, node.withScalar(text.substr(0, space)));
    const AssetNode value = node.withScalar(text.substr(space + 1));
    switch (technology.meta().kind()) {
        case Kind::Percentage: return readInto(technology.percentageValue, value);
        case Kind::UShort: return readInto(technology.ushortValue, value);
        // A switch has no field of its own and is kept as 1 or 0 in `ushortValue`, where
        // `boolValue()` finds it.
        case Kind::Bool: technology.ushortValue = readAsset<bool>(value); return;
        case Kind::ThreeA: return readInto(technology.threeAValue, value);
    }
}

// The map form. Its `effect` stays a raw node, so `readEffect` parses it just like the short form.
struct LongForm {
    AssetNode effect;
    TechnologyIconTemplate iconTemplate;
    QEL_FIELDS(required(effect), iconTemplate)
};

} // namespace

std::int32_t Technology::percentageInt() const {
    // A fraction of 0.125 is 12.5 percent and rounds to 12, while 0.375 is 37.5 and rounds to 38.
    return saturatingCast<std::int32_t>(roundHalfEven((percentageValue.percentage * 100).asFloat()));
}

TechnologyValues Technology::values() const {
    TechnologyValues result;
    const auto& field = meta().field;
    switch (meta().kind()) {
        // The index given to `std::get` must match the place of the kind in `Meta::Field`;
        // otherwise it throws.
        case Kind::Percentage: result.*std::get<0>(field) = percentageValue; break;
        case Kind::UShort: result.*std::get<1>(field) = ushortValue; break;
        case Kind::Bool: result.*std::get<2>(field) = boolValue(); break;
        case Kind::ThreeA: result.*std::get<3>(field) = threeAValue; break;
    }
    return result;
}

Technology Technology::withAddedNumberValues(const Technology& other) const {
    // Type and icon come from this technology, not from `other`, and the variant goes back to A.
    // The sum of two shorts is an int, which the braces accept only with the cast.
    return {type, percentageValue + other.percentageValue, static_cast<std::uint16_t>(ushortValue + other.ushortValue),
            ThreeAType::A, iconTemplate};
}

Option<std::string> Technology::numberText() const {
    if (meta().isPercentage()) return some(format("{0}%", percentageInt()));
    if (meta().isUShort()) return some(toText(ushortValue));
    return None;
}

std::string Technology::editorNumberText() const {
    if (meta().isBool()) return toText(boolValue());
    // `get()` relies on switches and variants being handled before it, since those have no number
    // text.
    return meta().isThreeA() ? toText(threeAValue) : numberText().get();
}

std::string Technology::description(const DescriptionTemplate& descriptionTemplate) const {
    if (meta().isBool() || meta().isThreeA()) return descriptionTemplate.template_;
    // Everything but exactly 1 is plural, including 0 and -1.
    const bool plural = (meta().isUShort() ? ushortValue : percentageInt()) != 1;
    return descriptionTemplate.apply(numberText().getOrElse("?"), plural);
}

void Technology::readField(const AssetNode& node, const FieldContext& context) {
    // The short form leaves `iconTemplate` untouched.
    if (!node.isMap()) return readEffect(*this, node);
    const auto form = readAsset<LongForm>(node, context);
    readEffect(*this, form.effect);
    iconTemplate = form.iconTemplate;
}

} // namespace game
