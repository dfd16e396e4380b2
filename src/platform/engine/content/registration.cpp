/*
 * Shortens a type's name to its last part, `kestrum::Door` to `Door`, ignoring colons inside
 * template arguments.
 */
#include "platform/engine/content/registration.h"

namespace kestrum {

std::string shortTypeName(const std::type_info& type) {
    const std::string name = typeName(type);
    return name.substr(name.find_last_of(":.", name.find('<')) + 1);
}

} // namespace kestrum
