/*
 * Turns the mangled name of a type into a dotted one with type arguments counted and bracketed.
 * `typeName` demangles, shortens known spellings while the text is still C++, then lets `rewrite`
 * translate it recursively; `shortTypeName` strips the result down to the last name.
 */
#include "core/text/type_name.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <cxxabi.h>

namespace qel::lib {
namespace {

std::string demangle(const std::type_info& type) {
    // The demangler allocates with `malloc`, hence `free`; it gives null on failure, and then the
    // mangled name stands.
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr),
                                                           &std::free);
    return name ? name.get() : type.name();
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool take(std::string_view& rest, std::string_view prefix) {
    if (!rest.starts_with(prefix)) return false;
    rest.remove_prefix(prefix.size());
    return true;
}

/// Rewrites one type from the front of `rest`, up to the `,` or `>` that ends it.
std::string rewrite(std::string_view& rest) {
    std::string name;
    bool inClass = false;
    while (!rest.empty() && rest.front() != ',' && rest.front() != '>') {
        if (take(rest, "::")) {
            name += inClass ? '+' : '.';
        } else if (take(rest, "<")) {
            std::string arguments;
            int count = 0;
            // `rewrite` stops before ',' or '>' without taking it, so this loop must.
            // `Either<string, int>` ends as "Either`2[string,int]".
            for (; !rest.empty() && !take(rest, ">"); take(rest, ", ") || take(rest, ",")) {
                arguments += (count++ > 0 ? "," : "") + rewrite(rest);
            }
            name += '`' + std::to_string(count) + '[' + arguments + ']';
            inClass = true;
        } else {
            // The search starts at 1 so that each pass takes at least one character and the outer
            // loop ends.
            const auto length = std::min(rest.find_first_of(":<>,", 1), rest.size());
            // Namespaces are lower case and classes are not.
            inClass = rest.front() >= 'A' && rest.front() <= 'Z';
            name += rest.substr(0, length);
            rest.remove_prefix(length);
        }
    }
    return name;
}

} // namespace

std::string typeName(const std::type_info& type) {
    // Never destroyed, so type names still work while static objects are torn down.
    static const std::string& text = *new std::string(demangle(typeid(std::string)));
    std::string name = demangle(type);
    replaceAll(name, text, "string");
    replaceAll(name, "(anonymous namespace)::", "");
    replaceAll(name, " >", ">");
    std::string_view rest = name;
    std::string rewritten = rewrite(rest);
    return rewritten.append(rest);
}

std::string shortTypeName(const std::type_info& type) {
    std::string name;
    int depth = 0;
    for (const char c : typeName(type)) {
        depth += (c == '[') - (c == ']');
        // Skips the closing bracket too, since `depth` is already 0 at the outermost one.
        if (depth > 0 || c == ']') continue;
        name += c;
        if (c == '.' || c == '+') name.clear();
    }
    return name.substr(0, name.find('`'));
}

} // namespace qel::lib
