/*
 * Turns references and kinds into text and names into kinds, and keeps the message of a failed
 * cast out of the header's templates.
 */
#include "sim/state/entities/entity_ref.h"

namespace detrix {

std::string EntityRef::ToString() const { return format("[EntityRef Type:{0} Index:{1}]", type, index); }

void detail::failEntityRefCast(EntityTypes wanted, EntityTypes actual) {
    fail<InvalidCastException>("entity_ref can't be converted to EntityRef{0}, it has type {1}", wanted, actual);
}

EntityTypes EntityTypeSelection::SelectedType() const {
    return parseEnum<EntityTypes>(StringValue).getOrElse(EntityTypes{});
}

} // namespace detrix
