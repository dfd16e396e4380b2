#pragma once

#include "reactive/base.h"

namespace vrk {

/// The items' texts between brackets, each on an indented line of its own.
template <class Items>
std::string indentedList(const Items& items) {
    std::string text = "[\n  ";
    const char* separator = "";
    for (const auto& item : items) text += std::exchange(separator, ",\n  ") + toText(item);
    return text + "\n]";
}

} // namespace vrk
