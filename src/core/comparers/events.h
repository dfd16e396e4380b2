/*
 * Names the kinds of comparer and the events of the comparer registry, and gives each kind a
 * readable text for use in messages.
 */
#pragma once

#include <string_view>

#include "core/text/to_text.h"

namespace qel::lib {

enum class ComparerType { None, Comparer, EqComparer };
QEL_ENUM_NAMES(ComparerType, None, Comparer, EqComparer)

/// What the comparer registry did.
enum class EventType {
    None,
    Registered,
    AlreadyRegistered,
    FindRegistered,
    FindUnregistered,
    EfficientDefault,
    InefficientDefault,
    InvalidDefault,
    CustomJit,
    FactoryJit,
};
QEL_ENUM_NAMES(EventType, None, Registered, AlreadyRegistered, FindRegistered, FindUnregistered, EfficientDefault,
               InefficientDefault, InvalidDefault, CustomJit, FactoryJit)

namespace EventExtensions {

// The texts are literals, so the returned view stays valid for good. None, like a value outside
// the enumeration, gives "Unknown".
constexpr std::string_view ToStringCached(ComparerType comparerType) {
    switch (comparerType) {
        case ComparerType::Comparer: return "Sort Order Comparer";
        case ComparerType::EqComparer: return "Equality Comparer";
        default: return "Unknown";
    }
}

} // namespace EventExtensions

} // namespace qel::lib
