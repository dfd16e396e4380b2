/*
 * Joins the texts of a list's items in brackets; an empty list gives "[]".
 */
#pragma once

#include "sim/base.h"

namespace detrix {

/// "[a, b, c]".
template <class List>
std::string listText(const List& list) {
    std::string text = "[";
    const char* separator = "";
    // The first item gets the empty separator, and the exchange leaves the comma for those after
    // it.
    for (const auto& item : list) text += std::exchange(separator, ", ") + toText(item);
    return text + ']';
}

} // namespace detrix
