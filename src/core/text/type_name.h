#pragma once

#include <string>
#include <typeinfo>

namespace qel::lib {

/// The full name of a type as texts show it: "qel.lib.functional.Either`2[string,game.Offer+Price]".
std::string typeName(const std::type_info& type);
/// The name without namespaces, enclosing classes or type arguments: "Either".
std::string shortTypeName(const std::type_info& type);

template <class T>
std::string typeName() {
    return typeName(typeid(T));
}

template <class T>
std::string shortTypeName() {
    return shortTypeName(typeid(T));
}

} // namespace qel::lib
