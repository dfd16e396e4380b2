/*
 * Spells out an exception: an `Exception` through its `ToString`, others as dynamic type name and
 * message.
 */
#include "core/text/to_text.h"

namespace qel::lib {

std::string detail::thrownText(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const Exception*>(&error)) return ours->ToString();
    return typeName(typeid(error)) + ": " + error.what();
}

} // namespace qel::lib
